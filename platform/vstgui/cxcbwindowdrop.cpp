/*
 * Turns the messages of another program's drag into the frame's enter, move, leave and drop calls.
 * handleDrag asks for the data as soon as a drag enters, and receiveDropData gets it later, so
 * positions and even the drop may come before the items. The flags in state->drop record what has
 * happened so far, and whichever side comes last makes the calls still owed. finishDrop reports
 * the outcome to the source, and endDrag clears the state for the next drag.
 */
#include "cxcbwindowstate.h"

#include "cdragcontainer.h"
#include "cframe.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

// The XDND target: files or text other programs drop on the window.

namespace VSTGUI
{
using namespace xcbwindow;

namespace
{
// Text of a file URI list: one path per "file:" line, percent escapes decoded.
std::vector<std::string> pathsOfUriList(const std::string& list)
{
    // Yields -1 for anything but a hex digit, which the caller needs to tell a bad escape from the
    // digit 0.
    auto hex = [](char c)
    {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < list.size())
    {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        // Lines of a URI list end in CRLF, and the carriage return would otherwise become part of
        // the path.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("file:", 0) != 0)
            continue;
        std::string rest = line.substr(5);
        // "file:///path" or "file://host/path": the path starts at the third slash.
        if (rest.rfind("//", 0) == 0)
        {
            // Searching from index 2 passes the two leading slashes: "//host/a" gives 6 and leaves
            // "/a", "///a" gives 2. With no third slash there is no path.
            const size_t slash = rest.find('/', 2);
            if (slash == std::string::npos)
                continue;
            rest = rest.substr(slash);
        }
        std::string path;
        for (size_t i = 0; i < rest.size(); ++i)
        {
            // "%20" becomes 2 * 16 + 0 = 32, a space; an incomplete or malformed escape is copied
            // as it stands.
            if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0)
            {
                path += char(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
                i += 2;
            }
            else
                path += rest[i];
        }
        // A decoded %00 would cut the path short wherever it is used as a C string.
        if (!path.empty() && path.find('\0') == std::string::npos)
            paths.push_back(path);
    }
    return paths;
}
} // namespace

void CXcbWindow::sendToSource(uint32_t type, uint32_t data1, uint32_t data4)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = state->drop.source;
    message.type = type;
    message.data.data32[0] = state->window;
    // Slots 2 and 3 stay zero. In a status answer that is an empty rectangle, which asks the
    // source to go on sending positions.
    message.data.data32[1] = data1;
    message.data.data32[4] = data4;
    xcb_send_event(state->connection, 0, state->drop.source, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(state->connection);
}

void CXcbWindow::requestDropData(uint32_t target)
{
    // Only asks: the answer comes later as a selection event, and receiveDropData then reads the
    // property it names.
    xcb_convert_selection(state->connection, state->window, state->atoms[kXdndSelection], target,
                          state->atoms[kDropProperty], XCB_CURRENT_TIME);
    xcb_flush(state->connection);
}

void CXcbWindow::handleDrag(void* clientMessage)
{
    auto* e = static_cast<xcb_client_message_event_t*>(clientMessage);
    const xcb_atom_t* atoms = state->atoms;
    Drop& drop = state->drop;
    CFrame* frame = state->frame;
    const uint32_t* data = e->data.data32;
    // Only an enter may name a new source; other messages must come from the source already
    // recorded.
    if (e->format != 32 || (e->type != atoms[kXdndEnter] && data[0] != drop.source))
        return;
    // The source has the pointer: the modifiers held now (Alt for a copy) are read from the
    // server, as a move of our own would carry them.
    if (e->type == atoms[kXdndPosition] || e->type == atoms[kXdndDrop])
        if (auto* pointer = xcb_query_pointer_reply(state->connection,
                                                    xcb_query_pointer(state->connection, state->window), nullptr))
        {
            frame->setCurrentMouseButtons(modifiersOf(pointer->mask));
            std::free(pointer);
        }
    if (e->type == atoms[kXdndEnter])
    {
        endDrag();
        drop.source = data[0];
        requestDropData(atoms[kUriList]);
    }
    else if (e->type == atoms[kXdndPosition])
    {
        // x is in the high half and y in the low, both signed: 0x0064fff6 is (100, -10).
        const CPoint screen(int16_t(data[2] >> 16), int16_t(data[2] & 0xffff));
        drop.where = screen - getScreenPosition();
        drop.positioned = true;
        // Until the items arrive only the place is kept, and receiveDropData makes up for the
        // missed enter.
        if (drop.items)
        {
            if (!drop.entered)
                frame->onDragEnter(drop.items, drop.where);
            drop.entered = true;
            frame->onDragMove(drop.items, drop.where);
        }
        sendToSource(atoms[kXdndStatus], 1, atoms[kXdndActionCopy]);
    }
    else if (e->type == atoms[kXdndLeave])
    {
        if (drop.entered)
            frame->onDragLeave(drop.items, drop.where);
        endDrag();
    }
    else if (e->type == atoms[kXdndDrop])
    {
        // The drop can outrun the data; receiveDropData then finishes it.
        drop.dropPending = true;
        if (drop.items)
            finishDrop();
    }
}

void CXcbWindow::receiveDropData(void* selectionNotify)
{
    auto* e = static_cast<xcb_selection_notify_event_t*>(selectionNotify);
    Drop& drop = state->drop;
    if (!drop.source || drop.items || e->selection != state->atoms[kXdndSelection])
        return;
    std::string bytes;
    if (e->property != XCB_NONE)
    {
        // At most 4 MiB; a longer offer is cut, never read past.
        auto* reply =
            xcb_get_property_reply(state->connection,
                                   xcb_get_property(state->connection, 1, state->window, e->property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                                   nullptr);
        if (reply)
        {
            const int length = xcb_get_property_value_length(reply);
            bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         size_t(std::max(0, length)));
            std::free(reply);
        }
    }
    else if (!drop.triedText)
    {
        // No file list on offer: the drag may carry text.
        drop.triedText = true;
        // triedText limits this to one retry; a second refusal goes on with no bytes.
        requestDropData(state->atoms[kUtf8String]);
        return;
    }
    // Created even when nothing usable came, since a non-null pointer marks the request as
    // answered. finishDrop looks at the count.
    drop.items = new CDragContainer;
    if (e->target == state->atoms[kUriList])
        for (const std::string& path : pathsOfUriList(bytes))
            drop.items->addItem(CDragContainer::kFile, path);
    else if (!bytes.empty())
        drop.items->addItem(CDragContainer::kText, bytes);
    if (drop.positioned)
    {
        state->frame->onDragEnter(drop.items, drop.where);
        drop.entered = true;
    }
    if (drop.dropPending)
        finishDrop();
}

void CXcbWindow::finishDrop()
{
    Drop& drop = state->drop;
    bool taken = false;
    if (drop.items && drop.items->getCount() > 0)
    {
        // A drop may come without any position before it; the frame still gets its enter first.
        if (!drop.entered)
            state->frame->onDragEnter(drop.items, drop.where);
        taken = state->frame->onDrop(drop.items, drop.where);
    }
    else if (drop.entered)
        state->frame->onDragLeave(drop.items, drop.where);
    drop.entered = false;
    sendToSource(state->atoms[kXdndFinished], taken ? 1 : 0,
                 taken ? state->atoms[kXdndActionCopy] : XCB_NONE);
    // Comes last, because sendToSource reads the source window from the state cleared here.
    endDrag();
}

void CXcbWindow::endDrag()
{
    Drop& drop = state->drop;
    // Releases the container made in receiveDropData; resetting the record also clears the
    // pointer, so a second call releases nothing.
    if (drop.items)
        drop.items->forget();
    drop = Drop();
}
} // namespace VSTGUI
