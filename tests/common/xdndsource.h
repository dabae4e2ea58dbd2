#pragma once
// Another program dragging onto a window: the source side of XDND (version 5), offering a
// file list, as a file manager runs it.
#include "hostwindow.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace gui_test
{
// An XDND message of `type` from the window `from` to the window `to`.
inline void sendXdnd(xcb_connection_t* c, xcb_window_t from, xcb_window_t to, const char* type, uint32_t d1,
                     uint32_t d2, uint32_t d4)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = to;
    message.type = atom(c, type);
    message.data.data32[0] = from;
    message.data.data32[1] = d1;
    message.data.data32[2] = d2;
    message.data.data32[4] = d4;
    xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

class XdndSource
{
public:
    // A window of the source's own under `root`, owning the drag selection, for a drag onto
    // `target`.
    XdndSource(xcb_connection_t* c, xcb_window_t root, xcb_window_t target) : c(c), target(target)
    {
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(c, window, atom(c, "XdndSelection"), XCB_CURRENT_TIME);
    }
    ~XdndSource() { xcb_destroy_window(c, window); }
    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    void enter() { send("XdndEnter", 5u << 24, atom(c, "text/uri-list"), 0); }
    // The pointer at (x, y) on the screen, asking for a copy.
    void position(uint32_t x, uint32_t y)
    {
        send("XdndPosition", 0, (x << 16) | y, atom(c, "XdndActionCopy"));
    }
    void drop() { send("XdndDrop", 0, XCB_CURRENT_TIME, 0); }

    // Idles the target and answers its requests for the items with `offered` (a URI list)
    // until it says it finished, or 500 rounds pass; `onStatus` hears the count of the
    // target's status answers so far, each time one comes. True when it finished.
    bool exchange(const std::string& offered, const std::function<void()>& idle,
                  const std::function<void(int statuses)>& onStatus)
    {
        int statuses = 0;
        finished = accepted = false;
        for (int i = 0; i < 500 && !finished; ++i)
        {
            idle();
            while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            {
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_SELECTION_REQUEST)
                    answerSelection(c, *reinterpret_cast<xcb_selection_request_event_t*>(event), offered);
                else if (type == XCB_CLIENT_MESSAGE)
                {
                    auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    if (message->type == atom(c, "XdndStatus"))
                        onStatus(++statuses);
                    if (message->type == atom(c, "XdndFinished"))
                    {
                        finished = true;
                        accepted = message->data.data32[1] & 1;
                    }
                }
                std::free(event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return finished;
    }
    // Whether the target, once finished, said it took the items.
    bool wasAccepted() const { return accepted; }

private:
    void send(const char* type, uint32_t d1, uint32_t d2, uint32_t d4)
    {
        sendXdnd(c, window, target, type, d1, d2, d4);
    }

    xcb_connection_t* c;
    xcb_window_t target;
    xcb_window_t window = 0;
    bool finished = false;
    bool accepted = false;
};
} // namespace gui_test
