/*
 * Serves and reads the X clipboard. As owner, takeClipboard claims the selection,
 * answerSelectionRequest writes the wanted form into the requestor's property, and
 * continueTransfer supplies large data piece by piece as the property is deleted. As reader,
 * readClipboard asks for the list of forms and then for the data, each through convertClipboard,
 * which waits for the answer and collects it with readProperty. waitFor carries all waiting:
 * events it does not want go to State's queue, where processEvents finds them, so no input is lost
 * during a read. The drag selection is answered by the same code.
 */
#include "cxcbwindowstate.h"

#include "csystemclipboard.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <poll.h>
#include <map>
#include <string>
#include <vector>

// The CLIPBOARD selection (ICCCM).

namespace VSTGUI
{
using namespace xcbwindow;

namespace
{
// Pieces of this size at most; a smaller answer goes in one property.
constexpr size_t kIncrChunk = 64 * 1024;
} // namespace

// Returns the first accepted event, which the caller must free and which handle will not see, or
// null on timeout or a lost connection. The test is shown every event, errors included, so it has
// to check the type before it trusts other fields.
void* CXcbWindow::waitFor(const std::function<bool(void*)>& wanted, int timeoutMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    xcb_connection_t* c = state->connection;
    xcb_flush(c);
    for (;;)
    {
        // The queue is emptied before the clock is looked at, so even a timeout of 0 finds an
        // event that has already arrived.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
        {
            if (wanted(event))
                return event;
            // Appended in order of arrival, so processEvents later handles them as if no wait had
            // taken place.
            state->queued.push_back(event);
        }
        if (xcb_connection_has_error(c))
            return nullptr;
        // Computed again in each round, since poll also wakes for events nobody wants here. Whole
        // milliseconds only: 0.4 ms left counts as 0 and ends the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return nullptr;
        pollfd watch{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&watch, 1, int(left));
    }
}

// Adds zero bytes to a property, which changes no content but still causes a PropertyNotify with a
// timestamp. That needs the property-change bit create sets in the event mask. Without an answer
// within a second the result is XCB_CURRENT_TIME.
uint32_t CXcbWindow::serverTime()
{
    // A property change on our own window answers with the server's time.
    xcb_change_property(state->connection, XCB_PROP_MODE_APPEND, state->window, state->atoms[kTimeProperty],
                        XCB_ATOM_STRING, 8, 0, nullptr);
    // The notice has to match both window and property, because other property changes, such as
    // clipboard pieces, cause the same kind of event.
    const xcb_atom_t property = state->atoms[kTimeProperty];
    const xcb_window_t window = state->window;
    void* found = waitFor(
        [&](void* event)
        {
            auto* e = static_cast<xcb_property_notify_event_t*>(event);
            return (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && e->window == window && e->atom == property;
        },
        1000);
    if (!found)
        return XCB_CURRENT_TIME;
    const uint32_t time = static_cast<xcb_property_notify_event_t*>(found)->time;
    std::free(found);
    return time;
}

// Claims the selection with a real server time, which is kept: it answers TIMESTAMP requests and
// tells which requests are older than this ownership.
bool CXcbWindow::takeClipboard()
{
    xcb_connection_t* c = state->connection;
    const xcb_timestamp_t time = serverTime();
    xcb_set_selection_owner(c, state->window, state->atoms[kClipboard], time);
    // Setting the owner gives no reply, and the server ignores a claim older than the current one,
    // so success is known only by asking who the owner is.
    auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, state->atoms[kClipboard]), nullptr);
    const bool owned = reply && reply->owner == state->window;
    std::free(reply);
    // Kept only on success, so a failed claim does not disturb the time of an earlier one.
    if (owned)
        state->clipboardTime = time;
    return owned;
}

// Finds the offer, writes it in the wanted form to the requestor's property and then sends the
// notify. The order matters: the requestor reads the property as soon as the notify arrives.
void CXcbWindow::answerSelectionRequest(void* request)
{
    auto* e = static_cast<xcb_selection_request_event_t*>(request);
    const xcb_atom_t* atoms = state->atoms;
    xcb_connection_t* c = state->connection;
    xcb_selection_notify_event_t answer{};
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.time = e->time;
    answer.requestor = e->requestor;
    answer.selection = e->selection;
    answer.target = e->target;
    // NONE means refused. It is replaced only in the branches that write a property, so whatever
    // falls through them is answered with a refusal and the requestor does not wait in vain.
    answer.property = XCB_NONE;
    // Old clients name no property; the target stands in for it.
    const xcb_atom_t property = e->property != XCB_NONE ? e->property : e->target;
    // The CLIPBOARD answers with the process's offer, the drag selection with the drag's items.
    const bool dragged = e->selection == atoms[kXdndSelection] && state->outgoing.ownsSelection;
    const ClipboardData& offer = dragged ? state->outgoing.items : SystemClipboard::getOffer();
    auto text = offer.find(SystemClipboard::kText);
    auto uris = offer.find(SystemClipboard::kUriList);
    // A clipboard request counts only if this window is the owner it was sent to, there is an
    // offer, and it is not older than the ownership: with clipboardTime 5000, a request of time
    // 4990 was meant for the previous owner. A request without a time is accepted.
    const bool ours = dragged || (e->selection == atoms[kClipboard] && e->owner == state->window &&
                                  SystemClipboard::getCurrentSerial() != 0 &&
                                  (e->time == XCB_CURRENT_TIME || e->time >= state->clipboardTime));
    const std::string* data = nullptr;
    std::string latin1;
    xcb_atom_t type = e->target;
    // Nothing to do: data stays null and the property NONE, so this becomes a refusal.
    if (!ours)
        ;
    else if (e->target == atoms[kTargets])
    {
        // The list has to agree with the branches below, since readers ask only for what it names.
        // With text alone it has six entries, the first two and the four names for text.
        std::vector<xcb_atom_t> targets = {atoms[kTargets], atoms[kTimestamp]};
        if (text != offer.end())
            targets.insert(targets.end(),
                           {atoms[kUtf8String], atoms[kTextPlainUtf8], atoms[kTextAtom], XCB_ATOM_STRING});
        if (uris != offer.end())
            targets.push_back(atoms[kUriList]);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, e->requestor, property, XCB_ATOM_ATOM, 32,
                            uint32_t(targets.size()), targets.data());
        answer.property = property;
    }
    else if (e->target == atoms[kTimestamp])
    {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, e->requestor, property, XCB_ATOM_INTEGER, 32, 1,
                            &state->clipboardTime);
        answer.property = property;
    }
    else if (text != offer.end() && (e->target == atoms[kUtf8String] || e->target == atoms[kTextPlainUtf8] ||
                                     e->target == atoms[kTextAtom] || e->target == XCB_ATOM_STRING))
    {
        data = &text->second;
        // TEXT leaves the encoding to the owner, so the property's type must name the one chosen,
        // UTF-8.
        if (e->target == atoms[kTextAtom])
            type = atoms[kUtf8String];
        else if (e->target == XCB_ATOM_STRING)
        {
            // STRING is Latin-1: what it cannot carry becomes a question mark.
            const std::string& utf8 = text->second;
            for (size_t i = 0; i < utf8.size(); ++i)
            {
                const unsigned char c = utf8[i];
                // The bytes c3 a9 (é) give (3 << 6) | 0x29 = 0xe9. The bytes e2 82 ac (€) give one
                // question mark, and the inner loop skips the two that follow. A c3 at the very
                // end also becomes a question mark, and a stray continuation byte matches no
                // branch and is dropped.
                if (c < 0x80)
                    latin1 += char(c);
                else if ((c == 0xc2 || c == 0xc3) && i + 1 < utf8.size())
                    latin1 += char(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3f));
                else if ((c & 0xc0) == 0xc0)
                {
                    latin1 += '?';
                    while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xc0) == 0x80)
                        ++i;
                }
            }
            data = &latin1;
        }
    }
    else if (uris != offer.end() && e->target == atoms[kUriList])
        data = &uris->second;

    if (data)
    {
        // Exactly 65536 bytes still go in one property; one byte more starts a transfer in pieces.
        if (data->size() <= kIncrChunk)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, e->requestor, property, type, 8,
                                uint32_t(data->size()), data->data());
        else
        {
            // Too large for one request: announced, then written a piece each time the
            // requestor deletes the property.
            const uint32_t length = uint32_t(std::min<size_t>(data->size(), UINT32_MAX));
            // Without this mask on the requestor's window its deletions would not be reported to
            // this connection, and continueTransfer would never run. Event masks are kept per
            // client, so another program's own choice on that window stays as it is.
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, e->requestor, XCB_CW_EVENT_MASK, &mask);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, e->requestor, property, atoms[kIncr], 32, 1, &length);
            Transfer transfer;
            transfer.requestor = e->requestor;
            transfer.property = property;
            transfer.type = type;
            // The transfer has its own copy, as the offer may be replaced before the last piece is
            // fetched, and the Latin-1 text lives only in this call.
            transfer.data = *data;
            // A repeated request to the same property replaces the unfinished one;
            // continueTransfer serves the first match and would otherwise go on with the old data.
            std::erase_if(state->transfers, [&](const Transfer& t)
                          { return t.requestor == e->requestor && t.property == property; });
            state->transfers.push_back(std::move(transfer));
        }
        answer.property = property;
    }
    xcb_send_event(c, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&answer));
    xcb_flush(c);
}

void CXcbWindow::continueTransfer(void* propertyNotify)
{
    auto* e = static_cast<xcb_property_notify_event_t*>(propertyNotify);
    // Writing a piece also causes a notice, with state NEW_VALUE. Only a deletion says the
    // requestor has read the last piece; the first deletion is that of the INCR announcement.
    if (e->state != XCB_PROPERTY_DELETE)
        return;
    for (auto it = state->transfers.begin(); it != state->transfers.end(); ++it)
    {
        if (it->requestor != e->window || it->property != e->atom)
            continue;
        // For 150000 bytes the pieces are 65536, 65536, 18928 and then 0. Data that is an exact
        // multiple of the chunk gets its empty piece as well.
        const size_t piece = std::min(kIncrChunk, it->data.size() - it->sent);
        // The last, empty piece ends the transfer.
        xcb_change_property(state->connection, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8,
                            uint32_t(piece), it->data.data() + it->sent);
        it->sent += piece;
        // The erase invalidates the iterator, which is why the loop is left right after it.
        if (piece == 0)
            state->transfers.erase(it);
        xcb_flush(state->connection);
        return;
    }
}

// Collects a property of this window into bytes and deletes it. For a transfer in pieces the
// deletion is also the signal for the owner to write the next one. A property that does not exist
// reads as empty with type 0 and still returns true.
bool CXcbWindow::readProperty(uint32_t property, std::string& bytes, uint32_t& type)
{
    xcb_connection_t* c = state->connection;
    bytes.clear();
    for (uint32_t offset = 0;;)
    {
        // Read in pieces of 1 MiB (in 32-bit units) and deleted once read whole.
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, state->window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, 1 << 18),
            nullptr);
        if (!reply)
            return false;
        type = reply->type;
        const int length = std::max(0, xcb_get_property_value_length(reply));
        const uint32_t after = reply->bytes_after;
        // Checked before the append, so bytes never grows past the limit. The value is deleted
        // here as well, so that it does not stay on the server.
        if (bytes.size() + size_t(length) > SystemClipboard::kReadLimit)
        {
            std::free(reply);
            xcb_delete_property(c, state->window, property);
            return false;
        }
        bytes.append(static_cast<const char*>(xcb_get_property_value(reply)), size_t(length));
        std::free(reply);
        // The offset counts units of 4 bytes. Every part but the last is full, so the division is
        // exact where it matters: a property of 1.5 MiB is read at offsets 0 and 262144.
        offset += uint32_t(length) / 4;
        if (after == 0)
            break;
    }
    xcb_delete_property(c, state->window, property);
    xcb_flush(c);
    return true;
}

namespace
{
// What is left of the timeout before the deadline; 0 once it has passed.
int untilDeadline(int timeoutMilliseconds, CXcbWindow::Deadline deadline)
{
    // With a timeout of 500 ms and 200 ms left the result is 200, and past the deadline it is 0.
    // The clamp needs a timeout that is not negative, and it also makes the result fit an int.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    return int(std::clamp<long long>(left, 0, timeoutMilliseconds));
}
} // namespace

// Asks the owner for one form of the clipboard and leaves it in bytes. False means refused, too
// late, too large or a lost connection, and bytes may then hold something partial, so callers use
// it only after true.
bool CXcbWindow::convertClipboard(uint32_t target, std::string& bytes, int timeoutMilliseconds,
                                  Deadline deadline)
{
    xcb_connection_t* c = state->connection;
    const xcb_atom_t* atoms = state->atoms;
    const xcb_window_t window = state->window;
    const xcb_atom_t property = atoms[kClipboardProperty];
    // A value left by an earlier read that ran out of time must not be taken for this answer.
    xcb_delete_property(c, window, property);
    xcb_convert_selection(c, window, atoms[kClipboard], target, property, serverTime());
    void* found = waitFor(
        [&](void* event)
        {
            auto* e = static_cast<xcb_selection_notify_event_t*>(event);
            return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY && e->requestor == window &&
                   e->selection == atoms[kClipboard];
        },
        untilDeadline(timeoutMilliseconds, deadline));
    if (!found)
        return false;
    // The owner refuses by naming no property.
    const bool refused = static_cast<xcb_selection_notify_event_t*>(found)->property == XCB_NONE;
    std::free(found);
    if (refused)
        return false;
    uint32_t type = 0;
    if (!readProperty(property, bytes, type))
        return false;
    // Any other type is the data itself. With INCR, bytes holds only the announced size, and
    // readProperty's deletion has already told the owner to start.
    if (type != atoms[kIncr])
        return true;
    // Pieces follow, each announced by a new value of the property; an empty one ends them.
    // An owner that sends them slowly cannot hold the window's thread past the deadline.
    std::string whole;
    for (;;)
    {
        // Every piece gets the full timeout again, but never more than what is left of the
        // deadline.
        const int wait = untilDeadline(timeoutMilliseconds, deadline);
        if (wait <= 0)
            return false;
        void* next = waitFor(
            [&](void* event)
            {
                // readProperty's own deletions cause notices on this window too, so only new
                // values count. The notice of the INCR value itself came ahead of the selection's
                // answer and was set aside then, so it is not mistaken for a piece.
                auto* e = static_cast<xcb_property_notify_event_t*>(event);
                return (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && e->window == window &&
                       e->atom == property && e->state == XCB_PROPERTY_NEW_VALUE;
            },
            wait);
        if (!next)
            return false;
        std::free(next);
        std::string piece;
        if (!readProperty(property, piece, type))
            return false;
        if (piece.empty())
            break;
        // readProperty limits a single piece; this limits their sum.
        if (whole.size() + piece.size() > SystemClipboard::kReadLimit)
            return false;
        whole += piece;
    }
    bytes = std::move(whole);
    return true;
}

// Takes the list of targets first, then the file list and the text where offered. data is left
// untouched when the connection is lost or nobody owns the clipboard, and is emptied before
// anything is read.
bool CXcbWindow::readClipboard(std::map<std::string, std::string>& data, int timeoutMilliseconds,
                               Deadline deadline)
{
    xcb_connection_t* c = state->connection;
    if (xcb_connection_has_error(c))
        return false;
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, state->atoms[kClipboard]), nullptr);
    const bool someone = owner && owner->owner != XCB_NONE;
    std::free(owner);
    if (!someone)
        return false;
    data.clear();
    // Only what the owner lists among its targets is asked for; without a list, text.
    std::string bytes;
    std::vector<xcb_atom_t> targets;
    if (convertClipboard(state->atoms[kTargets], bytes, timeoutMilliseconds, deadline))
        for (size_t at = 0; at + sizeof(xcb_atom_t) <= bytes.size(); at += sizeof(xcb_atom_t))
        {
            xcb_atom_t target = 0;
            // Atoms are 4 bytes each and are copied out because a string's bytes need not be
            // aligned for them. Leftover bytes are ignored: 10 bytes give two atoms.
            std::memcpy(&target, bytes.data() + at, sizeof target);
            targets.push_back(target);
        }
    // An empty list means the owner gave none, and then every form counts as offered. The file
    // list below asks for a filled list as well, so such an owner is asked only for text.
    auto offered = [&](xcb_atom_t target)
    { return targets.empty() || std::find(targets.begin(), targets.end(), target) != targets.end(); };
    if (!targets.empty() && offered(state->atoms[kUriList]) &&
        convertClipboard(state->atoms[kUriList], bytes, timeoutMilliseconds, deadline) && !bytes.empty())
        data[SystemClipboard::kUriList] = bytes;
    // UTF-8 is preferred; STRING is tried when UTF-8 is not offered or its conversion fails.
    // Unlike an empty file list, an empty text is stored.
    if (offered(state->atoms[kUtf8String]) &&
        convertClipboard(state->atoms[kUtf8String], bytes, timeoutMilliseconds, deadline))
        data[SystemClipboard::kText] = bytes;
    else if (offered(XCB_ATOM_STRING) &&
             convertClipboard(XCB_ATOM_STRING, bytes, timeoutMilliseconds, deadline))
    {
        // STRING is Latin-1.
        std::string text;
        // Codes from 0x80 on become two bytes: 0xe9 (é) gives 0xc0 | 3 = 0xc3 and 0x80 | 0x29 =
        // 0xa9, the reverse of what answerSelectionRequest does.
        for (unsigned char c : bytes)
            if (c < 0x80)
                text += char(c);
            else
            {
                text += char(0xc0 | (c >> 6));
                text += char(0x80 | (c & 0x3f));
            }
        data[SystemClipboard::kText] = text;
    }
    // File list and text are both present when the owner gave both; the caller chooses between
    // them.
    return !data.empty();
}
} // namespace VSTGUI
