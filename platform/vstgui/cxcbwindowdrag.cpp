/*
 * Speaks the source side of XDND over the window's xcb connection and keeps the progress of the
 * drag in state->outgoing. dragTo comes first: it claims the drag selection, looks up the window
 * under the pointer and tells it of enter, position and leave. handleOutgoing records the target's
 * replies as flags, and dropHere waits on those flags through pumpOutgoing, once before the drop
 * message and once after it. cancelDrag releases the selection and clears the record.
 */
#include "cxcbwindowstate.h"

#include "csystemclipboard.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <poll.h>
#include <map>
#include <string>

// The XDND source: a drag of this process's items over other programs' windows.

namespace VSTGUI
{
using namespace xcbwindow;

void CXcbWindow::sendXdnd(uint32_t to, uint32_t type, uint32_t data1, uint32_t data2, uint32_t data3,
                          uint32_t data4)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = to;
    message.type = type;
    message.data.data32[0] = state->window;
    message.data.data32[1] = data1;
    message.data.data32[2] = data2;
    message.data.data32[3] = data3;
    message.data.data32[4] = data4;
    xcb_send_event(state->connection, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(state->connection);
}

uint32_t CXcbWindow::awareWindowAt(const CPoint& screen)
{
    xcb_connection_t* c = state->connection;
    const xcb_window_t root = state->screen->root;
    xcb_window_t window = root;
    // Down the stack of windows under the point to the first that takes drops.
    for (int depth = 0; depth < 32; ++depth)
    {
        // The child reported is the one under the point inside `window`, so each round goes one
        // level deeper; a failed reply counts as no child.
        auto* reply = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, root, window, int16_t(screen.x), int16_t(screen.y)), nullptr);
        const xcb_window_t child = reply ? reply->child : XCB_NONE;
        std::free(reply);
        if (child == XCB_NONE)
            return 0;
        window = child;
        const auto& own = ownWindows();
        if (std::find(own.begin(), own.end(), window) != own.end())
            return 0;
        auto* aware = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, state->atoms[kXdndAware], XCB_ATOM_ATOM, 0, 1), nullptr);
        // The property holds the protocol version the window supports; the length check keeps an
        // empty or missing property from being read.
        const bool takes = aware && xcb_get_property_value_length(aware) >= 4 &&
                           *static_cast<const uint32_t*>(xcb_get_property_value(aware)) >= 3;
        std::free(aware);
        if (takes)
            return window;
    }
    return 0;
}

void CXcbWindow::dragTo(const CPoint& screen, const std::map<std::string, std::string>& items)
{
    Outgoing& out = state->outgoing;
    const xcb_atom_t* atoms = state->atoms;
    if (!out.ownsSelection)
    {
        // Runs once per drag: ownsSelection stays set until cancelDrag, and the time taken here is
        // reused for the positions, the drop and the release.
        out.items = items;
        out.time = serverTime();
        xcb_set_selection_owner(state->connection, state->window, atoms[kXdndSelection], out.time);
        out.ownsSelection = true;
    }
    const xcb_window_t target = awareWindowAt(screen);
    if (target != out.target)
    {
        // The old target must hear the leave before out.target is overwritten, and a yes it gave
        // must not count for the next one.
        if (out.target)
            sendXdnd(out.target, atoms[kXdndLeave], 0, 0, 0, 0);
        out.target = target;
        out.accepted = false;
        if (target)
        {
            const bool files = items.count(SystemClipboard::kUriList) != 0;
            const bool text = items.count(SystemClipboard::kText) != 0;
            sendXdnd(target, atoms[kXdndEnter], 5u << 24, files ? atoms[kUriList] : atoms[kUtf8String],
                     files && text ? atoms[kUtf8String] : XCB_NONE, XCB_NONE);
        }
    }
    out.awaitingStatus = target != 0;
    // Both coordinates share one value, x in the high half and y in the low: (100, 50) becomes
    // 0x00640032. The cast through uint16_t keeps a negative y from spilling its sign bits into x.
    if (target)
        sendXdnd(target, atoms[kXdndPosition], 0,
                 (uint32_t(uint16_t(int16_t(screen.x))) << 16) | uint16_t(int16_t(screen.y)), out.time,
                 atoms[kXdndActionCopy]);
}

void CXcbWindow::handleOutgoing(void* clientMessage)
{
    auto* e = static_cast<xcb_client_message_event_t*>(clientMessage);
    Outgoing& out = state->outgoing;
    // Replies from a window the drag has already left are dropped, or a late yes would be taken as
    // the current target's.
    if (e->format != 32 || !out.target || e->data.data32[0] != out.target)
        return;
    if (e->type == state->atoms[kXdndStatus])
    {
        out.accepted = e->data.data32[1] & 1;
        out.awaitingStatus = false;
    }
    else
    {
        out.finished = true;
        out.taken = e->data.data32[1] & 1;
    }
}

bool CXcbWindow::dropHere(int timeoutMilliseconds)
{
    Outgoing& out = state->outgoing;
    if (!out.target)
        return false;
    // The answer to the last position decides.
    pumpOutgoing([&] { return !out.awaitingStatus; }, timeoutMilliseconds);
    // A target that has not said yes hears a leave.
    if (!out.accepted)
    {
        cancelDrag();
        return false;
    }
    sendXdnd(out.target, state->atoms[kXdndDrop], 0, out.time, 0, 0);
    out.finished = false;
    // The target asks for the items and then says it is done.
    pumpOutgoing([&] { return out.finished; }, timeoutMilliseconds);
    const bool taken = out.finished && out.taken;
    // The selection stays answerable until the drag is over.
    out.target = 0;
    // With the target already zeroed this sends no leave after the drop; it only gives up the
    // selection and resets the record.
    cancelDrag();
    return taken;
}

// Answers the drag's messages and requests until `done`; other events wait for processEvents.
void CXcbWindow::pumpOutgoing(const std::function<bool()>& done, int timeoutMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    xcb_connection_t* c = state->connection;
    xcb_flush(c);
    while (!done() && !xcb_connection_has_error(c))
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
        {
            // The top bit only marks events sent by another client, as XDND messages are, so it is
            // masked off before comparing.
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST)
                answerSelectionRequest(event);
            else if (type == XCB_CLIENT_MESSAGE)
                handle(event);
            else
            {
                // The queue takes over the event, so `continue` skips the free below.
                state->queued.push_back(event);
                continue;
            }
            std::free(event);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        // Tested again before sleeping: the events just read may have met the condition, and poll
        // would otherwise wait for more.
        if (done() || left <= 0)
            break;
        pollfd watch{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&watch, 1, int(left));
    }
}

void CXcbWindow::cancelDrag()
{
    Outgoing& out = state->outgoing;
    if (out.target)
        sendXdnd(out.target, state->atoms[kXdndLeave], 0, 0, 0, 0);
    if (out.ownsSelection)
    {
        // The server ignores a change older than the selection's last one, so the time of the
        // claim cannot take it from a program that has claimed it later.
        xcb_set_selection_owner(state->connection, XCB_NONE, state->atoms[kXdndSelection], out.time);
        xcb_flush(state->connection);
    }
    out = Outgoing();
}
} // namespace VSTGUI
