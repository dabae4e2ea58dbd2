#pragma once
// A host's top-level window for the editor tests that run on a real X server.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace gui_test
{
// A top-level window of the "host" at the screen's origin, so window and screen coordinates agree.
class HostWindow
{
public:
    HostWindow(uint16_t width, uint16_t height)
    {
        connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection, window);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    ~HostWindow()
    {
        xcb_destroy_window(connection, window);
        xcb_disconnect(connection);
    }
    void* handle() const { return reinterpret_cast<void*>(uintptr_t(window)); }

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
} // namespace gui_test
