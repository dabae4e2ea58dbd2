#pragma once
// A host's top-level window for the tests that open editors on a real X server.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace gui_test
{
// A top-level window of the "host" on the screen's top edge, by default at its origin, so
// window and screen coordinates agree.
class HostWindow
{
public:
    HostWindow(uint16_t width, uint16_t height, int16_t x = 0)
    {
        connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, x, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection, window);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    ~HostWindow()
    {
        xcb_destroy_window(connection, window);
        xcb_disconnect(connection);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    void* handle() const { return reinterpret_cast<void*>(uintptr_t(window)); }

    // What the screen shows in a rectangle from (x, y), 0xRRGGBB; zeros where it cannot be read.
    std::vector<uint32_t> capture(int width, int height, int x = 0, int y = 0) const
    {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        auto* reply =
            xcb_get_image_reply(connection,
                                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(x),
                                              int16_t(y), uint16_t(width), uint16_t(height), ~0u),
                                nullptr);
        if (reply && xcb_get_image_data_length(reply) >= int(pixels.size() * 4))
        {
            const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = data[i] & 0xffffff;
        }
        std::free(reply);
        return pixels;
    }
    uint32_t pixel(int x, int y) const { return capture(1, 1, x, y)[0]; }

    xcb_connection_t* connection;
    xcb_window_t window;
};

inline xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// Answers a selection request with `data` in the requested target, as a drag source or a
// clipboard owner does.
inline void answerSelection(xcb_connection_t* c, const xcb_selection_request_event_t& request, const std::string& data)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target, 8,
                        uint32_t(data.size()), data.data());
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = request.property;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
}
} // namespace gui_test
