/*
 * Runs the toolkit's frames against a real X server. A host window on a connection of its own
 * becomes the parent of a CFrame, and the tests then act on the frame's child window from outside
 * with sent button and key events or an XDND exchange. The frame handles such input when its idle
 * runs, so the tests repeat idle in bounded loops until the expected result shows and then compare
 * what the listener or view recorded. One test hands over an id that names no window. Frames are
 * released with forget while the host window still exists.
 */
#include "hostwindow.h"
#include "printers.h"
#include "toolkitharness.h"
#include "xdndsource.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::harness;

// A window of the "host" on its own connection, as a host would give the editor.
class HostWindow
{
public:
    // The host is 120 by 80, larger than the 100 by 60 frames put into it, so no part of a frame
    // is clipped.
    HostWindow()
    {
        connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        root = screen->root;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 120, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection, window);
        // The window exists for other clients once the server answered.
        sync();
    }
    // Destroying a window also destroys its children, so a frame must be released before its host
    // goes.
    ~HostWindow()
    {
        xcb_destroy_window(connection, window);
        xcb_disconnect(connection);
    }

    // The children of the host window, as the server sees them.
    std::vector<xcb_window_t> children()
    {
        std::vector<xcb_window_t> result;
        // The child list lies inside the reply, so it is copied out before the reply is freed. A
        // failed query gives an empty result.
        if (auto* reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr))
        {
            const xcb_window_t* list = xcb_query_tree_children(reply);
            result.assign(list, list + xcb_query_tree_children_length(reply));
            std::free(reply);
        }
        return result;
    }

    // One pixel of a window as shown on the screen, as 0xRRGGBB.
    uint32_t pixel(xcb_window_t of, int16_t x, int16_t y)
    {
        // The server refuses to read a window that is not viewable yet, so early calls return
        // 0xdeadbeef. That can't be mistaken for a colour, because real values are masked to 24
        // bits: 0xff0000ff becomes 0x0000ff.
        auto* reply = xcb_get_image_reply(
            connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, of, x, y, 1, 1, ~0u), nullptr);
        if (!reply)
            return 0xdeadbeef;
        uint32_t value = 0;
        if (xcb_get_image_data_length(reply) >= 4)
            value = *reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply)) & 0xffffff;
        std::free(reply);
        return value;
    }

    // Sends a press or release of button 1 to `to`, with x and y in that window's own coordinates.
    // The real pointer does not move.
    void sendButton(xcb_window_t to, uint8_t type, int16_t x, int16_t y)
    {
        xcb_button_press_event_t event{};
        event.response_type = type;
        event.detail = 1;
        event.event = to;
        event.root = root;
        event.event_x = x;
        event.event_y = y;
        event.same_screen = 1;
        // X reports the button state from before the event, so a release carries button 1 as held
        // and a press carries nothing.
        event.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
        xcb_send_event(connection, 0, to, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
    }

    // Waits for the answer to a harmless request. The server handles one connection's requests in
    // order, so whatever was sent before on it is done by then.
    void sync()
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    xcb_connection_t* connection;
    xcb_window_t root;
    xcb_window_t window;
};

TEST(WindowTest, AFrameInTheHostsWindowDrawsTakesAClickAndCloses)
{
    XServer server;
    if (!server.available())
        GTEST_SKIP() << "no X server: " << server.reason();
    // Taken outside the inner block, so that the host, the listener and the frame are gone when
    // the count is compared.
    const int32 liveObjects = CBaseObject::getLiveObjectCount();
    {
        HostWindow host;
        RecordingListener listener;
        auto* frame =
            new CFrame(CRect(0, 0, 100, 60), reinterpret_cast<void*>(uintptr_t(host.window)), nullptr);
        ASSERT_FALSE(frame->isHeadless());
        frame->setBackgroundColor(CColor{0, 0, 255, 255});
        auto* button = new CMovieButton(CRect(10, 10, 30, 30), &listener, 4, nullptr);
        frame->addView(button);
        // The frame's window must be at the server already, before the first idle.
        EXPECT_EQ(host.children(), (std::vector<xcb_window_t>{frame->getPlatformWindowID()}));
        frame->setCursor(kCursorHand);

        // The server may take a moment to map the window and deliver the events.
        uint32_t shown = 0;
        // Waits about a second at most. The point 50,50 lies outside the button, which covers 10
        // to 30, so it shows the plain background.
        for (int i = 0; i < 100 && shown != 0x0000ff; ++i)
        {
            frame->idle();
            host.sync();
            shown = host.pixel(frame->getPlatformWindowID(), 50, 50);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(shown, 0x0000ffu) << "the frame's background did not reach the window";

        host.sendButton(frame->getPlatformWindowID(), XCB_BUTTON_PRESS, 15, 15);
        host.sendButton(frame->getPlatformWindowID(), XCB_BUTTON_RELEASE, 15, 15);
        // One click makes three log entries, so the third marks its end.
        for (int i = 0; i < 100 && listener.log.size() < 3; ++i)
        {
            frame->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(listener.log, (Log{"begin 4", "valueChanged 4 1", "end 4"}));
        EXPECT_EQ(button->getValue(), 1.f);

        frame->forget();
        host.sync();
        EXPECT_TRUE(host.children().empty()) << "the frame's window outlived it";
    }
    // The button was handed to the frame and is not released here, so an equal count shows that
    // the frame freed it too.
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), liveObjects);
}

using gui_test::atom;

// Accepts a drop and keeps each item as its type and text, such as "0 /tmp/b.fxb".
class DropTarget : public CView
{
public:
    using CView::CView;
    bool onDrop(CDragContainer* drag, const CPoint& where) override
    {
        for (int32 i = 0; i < drag->getCount(); ++i)
        {
            int32 size = 0, type = 0;
            const void* data = drag->getData(i, size, type);
            // The text is read up to its terminating zero, not by `size`.
            items.push_back(std::to_string(type) + " " + static_cast<const char*>(data));
        }
        // The point is in the frame's coordinates: the test expects 20,30 although the view itself
        // starts at 10,10.
        at = where;
        return true;
    }
    Log items;
    CPoint at;
};

// Another program drags a file list onto the editor: the XDND exchange as a file manager runs it.
TEST(WindowTest, FilesDroppedByAnotherProgramReachTheViewUnderThePointer)
{
    XServer server;
    if (!server.available())
        GTEST_SKIP() << "no X server: " << server.reason();
    HostWindow host;
    xcb_connection_t* c = host.connection;
    auto* frame = new CFrame(CRect(0, 0, 100, 60), reinterpret_cast<void*>(uintptr_t(host.window)), nullptr);
    ASSERT_FALSE(frame->isHeadless());
    auto* target = new DropTarget(CRect(10, 10, 50, 50));
    frame->addView(target);
    const xcb_window_t editorWindow = frame->getPlatformWindowID();

    gui_test::XdndSource source(c, host.root, editorWindow);
    for (int i = 0; i < 50; ++i)
        frame->idle();
    source.enter();
    source.position(20, 30);

    // Two of the four lines are files. The comment and the http address must be left out, %20 must
    // become a space, and the host name in the second file address must be dropped.
    const std::string offered =
        "# a comment\r\nfile:///tmp/My%20Sound.fxp\r\nfile://host/tmp/b.fxb\r\nhttp://x/y\r\n";
    // This thread plays both programs, so the exchange has to idle the frame to get its answers.
    // The drop follows the first status, and comparing with 1 keeps it from being sent again.
    const bool finished = source.exchange(
        offered, [&] { frame->idle(); },
        [&](int statuses)
        {
            if (statuses == 1)
                source.drop();
        });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(source.wasAccepted());
    EXPECT_EQ(target->items, (Log{"0 /tmp/My Sound.fxp", "0 /tmp/b.fxb"}));
    EXPECT_EQ(target->at, CPoint(20, 30));
    frame->forget();
}

// The keycode the server's keyboard map gives a key symbol, or 0.
xcb_keycode_t keycodeOf(xcb_connection_t* c, xcb_keysym_t wanted)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    // With keycodes from 8 to 255 this gives 248, which fits the byte the request takes.
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    auto* mapping =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
    if (!mapping)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
    xcb_keycode_t found = 0;
    // The table is flat, with a fixed number of symbols for each keycode. With a lowest keycode of
    // 8 and 7 symbols each, index 210 belongs to keycode 8 + 30 = 38. The search stops at the
    // first match, whatever modifier level it stands on.
    for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(mapping) && !found; ++i)
        if (syms[i] == wanted)
            found = xcb_keycode_t(setup->min_keycode + i / mapping->keysyms_per_keycode);
    std::free(mapping);
    return found;
}

TEST(WindowTest, KeysFromTheServerReachTheFocusedTextEdit)
{
    XServer server;
    if (!server.available())
        GTEST_SKIP() << "no X server: " << server.reason();
    HostWindow host;
    auto* frame = new CFrame(CRect(0, 0, 100, 60), reinterpret_cast<void*>(uintptr_t(host.window)), nullptr);
    ASSERT_FALSE(frame->isHeadless());
    RecordingListener listener;
    auto* edit = new CTextEdit(CRect(0, 0, 100, 20), &listener, 3, "");
    frame->addView(edit);
    const xcb_window_t window = frame->getPlatformWindowID();
    // The click gives the edit the focus. It is still queued when the keys are sent, and the
    // server keeps one connection's events in order, so the edit meets the click first.
    host.sendButton(window, XCB_BUTTON_PRESS, 10, 10);
    host.sendButton(window, XCB_BUTTON_RELEASE, 10, 10);
    auto sendKey = [&](xcb_keycode_t code, uint16_t state)
    {
        for (uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)})
        {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = code;
            event.event = window;
            event.root = host.root;
            // The modifier travels in the event itself; no Shift key is pressed for the capital
            // letter.
            event.state = state;
            event.same_screen = 1;
            xcb_send_event(host.connection, 0, window, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&event));
        }
        xcb_flush(host.connection);
    };
    // Latin letters have keysyms equal to their character codes, so 'a' can be looked up directly.
    const xcb_keycode_t a = keycodeOf(host.connection, 'a'), ret = keycodeOf(host.connection, 0xff0d);
    ASSERT_NE(a, 0);
    ASSERT_NE(ret, 0);
    sendKey(a, 0);
    sendKey(a, XCB_MOD_MASK_SHIFT);
    sendKey(ret, 0);
    for (int i = 0; i < 100 && listener.log.size() < 3; ++i)
    {
        frame->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_STREQ(edit->getText(), "aA");
    EXPECT_EQ(listener.log.size(), 3u);
    frame->forget();
}

// The constructor has to notice that the parent is missing and fall back to a headless frame with
// window id 0, which still takes idle and forget.
TEST(WindowTest, AFrameForAWindowThatDoesNotExistRunsWithoutOne)
{
    XServer server;
    if (!server.available())
        GTEST_SKIP() << "no X server: " << server.reason();
    auto* frame = new CFrame(CRect(0, 0, 10, 10), reinterpret_cast<void*>(uintptr_t(0x7ffffff0)), nullptr);
    EXPECT_TRUE(frame->isHeadless());
    EXPECT_EQ(frame->getPlatformWindowID(), 0u);
    frame->idle();
    frame->forget();
}
} // namespace
