// The program table as a host shows it: the instrument's module from disk, built with a layout
// of this test's own that holds the table, its editor in a host's window on a real X server,
// worked with the pointer and the keyboard through XTest.

#include "vst2windowtestfixture.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace
{
class MorvaTableWindow : public gui_test::Vst2WindowTestFixture
{
protected:
    void SetUp() override
    {
        WindowTestFixture::SetUp();
        if (ready())
            loadInstrument(MORVA_TABLE_MODULE_PATH);
    }
    void click(int x, int y)
    {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        idle(4);
    }
};
} // namespace

TEST_F(MorvaTableWindow, ARenameInTheTableReachesTheHostsProgramList)
{
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 400);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 400, 540, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection, window);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(window))), 1);
    idle(10);

    const std::string before = host.getString(effGetProgramNameIndexed, 5);
    // Program 5's cell: the first column, the sixth row of 16 pixels under the search field.
    const int x = 60;
    const int y = 20 + 5 * 16 + 8;
    click(x, y);
    // Apart enough to be no double click: the second click on the selection renames.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    click(x, y);
    for (KeySym symbol : {XK_g, XK_l, XK_a, XK_s, XK_s, XK_space, XK_p, XK_a, XK_d})
        press(symbol, 1);
    press(XK_Return, 1);
    idle(5);
    EXPECT_EQ(host.getString(effGetProgramNameIndexed, 5), "glass pad") << "was \"" << before << "\"";
    EXPECT_NE(host.getString(effGetProgramNameIndexed, 6), "glass pad");

    host.dispatch(effEditClose);
    xcb_destroy_window(connection, window);
    xcb_disconnect(connection);
}
