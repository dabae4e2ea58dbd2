// Window tests driven as a user and other programs would: real pointer events through XTest,
// and the CLIPBOARD read and set by a separate X client (xclip).
#include "csystemclipboard.h"
#include "hostwindow.h"
#include "printers.h"
#include "systemclipboardlink.h"
#include "toolkitharness.h"
#include "xdndsource.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Handed to posix_spawnp so that started programs get this process's environment and so reach the
// same display. POSIX leaves this declaration to the program.
extern char** environ;

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::harness;

using gui_test::atom;
using gui_test::HostWindow;

// Pointer events as the X server makes them for a real mouse.
class Pointer
{
public:
    // Opens an Xlib connection of its own to the default display. It is null on failure, and the
    // methods that send input do not check it, so a test asks available() first.
    Pointer() : display(XOpenDisplay(nullptr)) {}
    ~Pointer()
    {
        if (display)
            XCloseDisplay(display);
    }
    bool available()
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return display && XTestQueryExtension(display, &event, &error, &major, &minor);
    }
    void click(CPoint where)
    {
        // Screen -1 means the one the pointer is on, and the coordinates count from that screen's
        // corner, not from a window. They match a frame's own coordinates just where its window
        // sits at the corner.
        XTestFakeMotionEvent(display, -1, int(where.x), int(where.y), 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        // Returns once the server has processed the events, so they are on their way to the
        // windows before the test goes on. False keeps events queued on this connection.
        XSync(display, False);
    }
    void move(CPoint where)
    {
        XTestFakeMotionEvent(display, -1, int(where.x), int(where.y), 0);
        XSync(display, False);
    }
    // Press and release are separate here, so that a test can move the pointer with the button
    // held.
    void button(bool down)
    {
        XTestFakeButtonEvent(display, 1, down ? True : False, 0);
        XSync(display, False);
    }
    void shift(bool down)
    {
        // Presses the real key, so the server itself adds Shift to the pointer events that follow.
        // The keycode is looked up because it depends on the server's keyboard map.
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L), down ? True : False, 0);
        XSync(display, False);
    }

private:
    Display* display;
};

// Runs idle until `done` or two seconds pass.
bool idleUntil(CFrame* frame, const std::function<bool()>& done)
{
    // 400 rounds of 5 ms make the two seconds. `done` is asked before each idle and once more
    // after the last, so a result of the final round still counts. It may do work of its own, as
    // Program::poll does.
    for (int i = 0; i < 400; ++i)
    {
        if (done())
            return true;
        frame->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// A program started here, its output collected while the frame goes on answering X.
class Program
{
public:
    // The arguments are taken by value because posix_spawnp wants writable strings. `input`
    // becomes the program's standard input.
    Program(std::vector<std::string> args, const std::string& input = {})
    {
        // The program writes to `out` and reads from `in`; index 0 is the reading end of a pipe
        // and 1 the writing end. If a pipe can't be made, pid stays -1 and started() is false.
        int out[2] = {-1, -1}, in[2] = {-1, -1};
        if (pipe(out) != 0 || pipe(in) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // Without this the program would hold the writing end of its own input and never see it
        // end.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // The pointers lead into `args`, which must stay unchanged until the program is started.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // An error comes back as the return value, and pid is then not to be relied on, so it is
        // set to -1.
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // The writing end must be closed here too, or reading the output would never report its
        // end.
        close(out[1]);
        if (!input.empty() && write(in[1], input.data(), input.size()) < 0)
            pid = pid;
        // Ends the program's input, so one that reads until the end can go on.
        close(in[1]);
        output = out[0];
        // Reading must not block. A clipboard reader waits for the frame to answer it, and if this
        // thread sat waiting for its output, neither would move.
        fcntl(output, F_SETFL, O_NONBLOCK);
    }
    // A program that is still running, such as one holding the CLIPBOARD, is ended and reaped. One
    // that has exited was reaped in poll(), and its pid may belong to another process by now.
    ~Program()
    {
        if (pid > 0 && !exited)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            close(output);
    }
    bool started() const { return pid > 0; }
    // Collects output; true once the program ended.
    bool poll()
    {
        char buffer[65536];
        // Stops when nothing more is there at the moment. Reading on each call also keeps the pipe
        // from filling up and holding the program back.
        for (ssize_t n; (n = read(output, buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        // WNOHANG makes waitpid return 0 while the program runs. A return of its pid means that it
        // has ended and been reaped.
        if (!exited && pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid)
            exited = true;
        // Collects what the program wrote between the first read and its end.
        if (exited)
            for (ssize_t n; (n = read(output, buffer, sizeof buffer)) > 0;)
                text.append(buffer, size_t(n));
        return exited;
    }

    // Complete once poll() has returned true.
    std::string text;

private:
    pid_t pid = -1;
    int output = -1;
    bool exited = false;
};

// Another program that owns the CLIPBOARD and hands over its text incrementally (INCR), a
// piece every `pause`, `pieces` pieces in all: a slow owner.
class SlowOwner
{
public:
    // Claims the CLIPBOARD before it starts the thread, so `owned` is settled when the constructor
    // returns. From then until the join, the thread alone uses the connection.
    SlowOwner(int pieces, std::chrono::milliseconds pause) : pieces(pieces), pause(pause)
    {
        c = xcb_connect(nullptr, nullptr);
        // xcb_connect returns an object even when it fails, so the error has to be asked for.
        // `owned` stays false and no thread starts.
        if (xcb_connection_has_error(c))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        // The window is never mapped. It serves as the identity of the owner and receives the
        // requests.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        clipboard = atom(c, "CLIPBOARD");
        targets = atom(c, "TARGETS");
        utf8 = atom(c, "UTF8_STRING");
        incr = atom(c, "INCR");
        xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
        // Setting the owner brings no answer, so the server is asked who owns the selection now.
        auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
        owned = owner && owner->owner == window;
        std::free(owner);
        if (owned)
            thread = std::thread([this] { serve(); });
    }
    // The thread uses the connection, so it has to be stopped and joined before the disconnect.
    ~SlowOwner()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        if (c)
            xcb_disconnect(c);
    }
    bool owned = false;
    // Counts the pieces written, the empty last one included, so a full transfer of 30 ends at 31.
    // Atomic because the test reads it while the thread writes.
    std::atomic<int> sent{0};

private:
    // Serves one transfer at a time. A text request is answered with INCR; after that, each time
    // the reader deletes the property, the next piece is written once the pause is over.
    // `requestor` is 0 when no transfer runs.
    void serve()
    {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0;
        auto last = std::chrono::steady_clock::now();
        bool waiting = false; // the reader deleted the property: the next piece is due
        while (!stop)
        {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            {
                // The top bit marks events sent by another client and is masked off to get the
                // plain type.
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_SELECTION_REQUEST)
                {
                    auto* e = reinterpret_cast<xcb_selection_request_event_t*>(event);
                    xcb_selection_notify_event_t answer = {};
                    answer.response_type = XCB_SELECTION_NOTIFY;
                    answer.time = e->time;
                    answer.requestor = e->requestor;
                    answer.selection = e->selection;
                    answer.target = e->target;
                    answer.property = e->property;
                    // A reader may first ask which formats there are; the answer is the list of
                    // the two targets served here.
                    if (e->target == targets)
                    {
                        const xcb_atom_t offered[] = {targets, utf8};
                        xcb_change_property(c, XCB_PROP_MODE_REPLACE, e->requestor, e->property,
                                            XCB_ATOM_ATOM, 32, 2, offered);
                    }
                    else if (e->target == utf8)
                    {
                        requestor = e->requestor;
                        property = e->property;
                        // Deletions have to be watched before INCR is announced, or the one that
                        // starts the transfer could be missed. Event masks belong to each client,
                        // so the reader's own choice on its window stays as it was.
                        const uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
                        xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, values);
                        // The INCR value tells the reader how much to expect: 30 pieces of 1000
                        // bytes announce 30000.
                        const uint32_t size = uint32_t(pieces) * 1000;
                        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, incr, 32, 1,
                                            &size);
                    }
                    else
                        answer.property = XCB_NONE;
                    // Sent after the property is written, because the reader looks at the property
                    // as soon as this arrives. For other targets it carries no property, which is
                    // a refusal.
                    xcb_send_event(c, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT,
                                   reinterpret_cast<const char*>(&answer));
                    xcb_flush(c);
                }
                else if (type == XCB_PROPERTY_NOTIFY)
                {
                    auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    // Writing a piece also raises a property event, but with the state for a new
                    // value. Just the deletion by the reader counts as the call for more.
                    if (e->window == requestor && e->atom == property && e->state == XCB_PROPERTY_DELETE)
                    {
                        waiting = true;
                        last = std::chrono::steady_clock::now();
                    }
                }
                std::free(event);
            }
            // The pause runs from the reader's deletion, not from the previous piece.
            if (waiting && std::chrono::steady_clock::now() - last >= pause)
            {
                // The last, empty piece ends the transfer.
                const std::string piece(sent < pieces ? 1000 : 0, 'x');
                // With 30 pieces, `sent` goes from 0 to 29 while full ones are written; at 30 the
                // string is empty.
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, utf8, 8,
                                    uint32_t(piece.size()), piece.data());
                xcb_flush(c);
                waiting = false;
                // After the empty piece the transfer is over, and clearing `requestor` makes later
                // deletions on that window count for nothing.
                if (++sent > pieces)
                    requestor = 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    int pieces;
    std::chrono::milliseconds pause;
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t clipboard = 0, targets = 0, utf8 = 0, incr = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// The shell looks for xclip on the PATH, and its exit status 0 means that it was found.
bool haveXclip()
{
    return system("command -v xclip >/dev/null 2>&1") == 0;
}

// Skips a test without an X server and checks after each that did run that no toolkit object is
// left over. A test must therefore release its frames and timers before its body ends.
class XInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.available())
            GTEST_SKIP() << "no X server: " << server.reason();
        live = CBaseObject::getLiveObjectCount();
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when `live` was never taken.
        if (server.available())
        {
            EXPECT_EQ(CBaseObject::getLiveObjectCount(), live);
        }
    }

    XServer server;
    int32 live = 0;
};

// A long menu opened in a window: the pointer scrolls it to its last entry and chooses it, and
// a press outside the window closes it without a choice, while the frame idles throughout.
TEST_F(XInputTest, ALongMenuScrollsToItsLastEntryAndAPressOutsideTheWindowClosesIt)
{
    Pointer pointer;
    if (!pointer.available())
        GTEST_SKIP() << "no XTest on the X server";
    // 128 entries have to find room below a menu that ends at y 28 in a frame 700 high, so the
    // last ones start out of sight.
    const CRect frameSize(0, 0, 400, 700), menuSize(10, 10, 110, 28);
    HostWindow host(400, 700);
    RecordingListener listener;
    auto* frame = new CFrame(frameSize, host.handle(), nullptr);
    ASSERT_FALSE(frame->isHeadless());
    auto* menu = new COptionMenu(menuSize, &listener, 7);
    for (int i = 0; i < 128; ++i)
        menu->addEntry(("Entry " + std::to_string(i)).c_str());
    frame->addView(menu);
    // The window is mapped and drawn before the pointer comes.
    for (int i = 0; i < 40; ++i)
    {
        frame->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // 50,20 lies on the menu, which spans 10 to 110 across and 10 to 28 down.
    pointer.click(CPoint(50, 20));
    ASSERT_TRUE(idleUntil(frame, [&] { return menu->isPopupOpen(); }));
    EXPECT_FALSE(frame->getViewSize().pointInside(menu->getPopupEntryRect(127).getTopLeft()))
        << "128 entries do not fit below the menu: the list scrolls";
    // The wheel, over the list, until the last entry shows.
    Display* wheel = XOpenDisplay(nullptr);
    ASSERT_NE(wheel, nullptr);
    // Rests the pointer on the open list, below the menu, so that the wheel events go there.
    XTestFakeMotionEvent(wheel, -1, 60, 300, 0);
    // The last entry counts as shown when its whole rectangle lies between the menu's lower edge
    // at 28 and the frame's at 700. An empty rectangle does not count.
    auto lastShown = [&]
    {
        const CRect last = menu->getPopupEntryRect(127);
        return !last.isEmpty() && last.bottom <= frameSize.bottom && last.top >= menuSize.bottom;
    };
    // Three entries a notch: enough notches to pass the end.
    for (int notch = 0; notch < 50; ++notch)
    {
        // X reports the wheel as buttons, and button 5 is one notch down. 50 notches of three
        // entries make 150, more than the list has, so scrolling has to stop at the end by itself.
        XTestFakeButtonEvent(wheel, 5, True, 0);
        XTestFakeButtonEvent(wheel, 5, False, 0);
    }
    // The notches must have reached the server before the connection closes. The frame has not
    // idled meanwhile and handles them in the wait below.
    XSync(wheel, False);
    XCloseDisplay(wheel);
    ASSERT_TRUE(idleUntil(frame, lastShown));
    // Asked for again because scrolling moved the entry. The click goes to its middle.
    const CRect last = menu->getPopupEntryRect(127);
    pointer.click(CPoint((last.left + last.right) / 2, (last.top + last.bottom) / 2));
    EXPECT_TRUE(idleUntil(frame, [&] { return !menu->isPopupOpen(); }));
    EXPECT_EQ(menu->getValue(), 127.f);
    EXPECT_EQ(listener.log, (Log{"begin 7", "valueChanged 7 127", "end 7"}));

    // Emptied so that the check below sees what the second opening reports, which must be nothing.
    listener.log.clear();
    pointer.click(CPoint(50, 20));
    ASSERT_TRUE(idleUntil(frame, [&] { return menu->isPopupOpen(); }));
    // The window is 400 wide, so x 900 is beside it.
    pointer.click(CPoint(900, 300));
    EXPECT_TRUE(idleUntil(frame, [&] { return !menu->isPopupOpen(); }))
        << "a press beside the window closes it";
    EXPECT_TRUE(listener.log.empty());
    // The menu is the one view left: closing the list leaves nothing behind in the frame.
    EXPECT_EQ(frame->getNbViews(), 1);
    frame->forget();
}

// Drags a file when moved with the button held.
class FileDragView : public CView
{
public:
    using CView::CView;
    // Takes the press but starts nothing; the drag begins with the first move.
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override { return kMouseEventHandled; }
    CMouseEventResult onMouseMoved(CPoint&, const CButtonState& buttons) override
    {
        // kDragError stands for "not started yet" here, so one view starts one drag.
        if (buttons.isLeftButton() && result == kDragError)
        {
            // 19 is the length of the path without its terminating zero.
            auto* source = new CDropSource("/tmp/Morva Bank.fxb", 19, CDropSource::kFilePath);
            // Set before the call so that a move arriving while doDrag runs can't start a second
            // drag. The tests accordingly read kDragRefused as still under way.
            result = kDragRefused;
            result = getFrame()->doDrag(source);
            // Gives up this view's own reference once the drag is over.
            source->forget();
        }
        return kMouseEventHandled;
    }
    // Holds the start value, the mark for a running drag and then the outcome.
    DragResult result = kDragError;
};

// Accepts a drop and keeps its first item, the point, and whether Shift was held.
class DropRecorder : public CView
{
public:
    using CView::CView;
    bool onDrop(CDragContainer* drag, const CPoint& where) override
    {
        int32 size = 0, type = 0;
        const void* data = drag->first(size, type);
        // The text is built with the size given, so the item needs no terminating zero.
        items.push_back(std::to_string(type) + " " + std::string(static_cast<const char*>(data), size));
        at = where;
        shifted = getFrame()->getCurrentMouseButtons() & kShift;
        return true;
    }
    Log items;
    CPoint at;
    bool shifted = false;
};

TEST_F(XInputTest, ADragBetweenTwoFramesOfTheProcessDeliversItsItems)
{
    Pointer pointer;
    if (!pointer.available())
        GTEST_SKIP() << "no XTest on the X server";
    // The windows stand at x 0 and x 200, each 100 wide, with a gap of 100 between them that the
    // drag has to cross.
    HostWindow left(100, 100, 0), right(100, 100, 200);
    auto* from = new CFrame(CRect(0, 0, 100, 100), left.handle(), nullptr);
    auto* to = new CFrame(CRect(0, 0, 100, 100), right.handle(), nullptr);
    ASSERT_FALSE(from->isHeadless());
    auto* source = new FileDragView(CRect(0, 0, 50, 50));
    from->addView(source);
    auto* target = new DropRecorder(CRect(10, 10, 90, 90));
    to->addView(target);
    // About 0.2 seconds for both windows to be mapped and drawn before the pointer comes.
    for (int i = 0; i < 40; ++i)
    {
        from->idle();
        to->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pointer.move(CPoint(20, 20));
    pointer.button(true);
    // Steps of 20 from 30 to 250: the pointer leaves the left window after 90 and is over the
    // right one from 210 on.
    for (int x = 30; x <= 250; x += 20)
        pointer.move(CPoint(x, 40));
    pointer.shift(true);
    pointer.move(CPoint(260, 50));
    pointer.button(false);
    // Shift is up again before either frame idles, so the drop has to take the modifier from the
    // events, not from the keyboard as it is by then.
    pointer.shift(false);
    // Idles the source frame alone; the drop must reach the other frame all the same.
    EXPECT_TRUE(
        idleUntil(from, [&] { return source->result != kDragError && source->result != kDragRefused; }));
    EXPECT_EQ(source->result, kDragCopied);
    EXPECT_EQ(target->items, (Log{"0 /tmp/Morva Bank.fxb"}));
    // 260,50 on the screen less the right window's x of 200. The point is in the frame's
    // coordinates, not counted from the view at 10,10.
    EXPECT_EQ(target->at, CPoint(60, 50));
    EXPECT_TRUE(target->shifted) << "the modifier held during the drag";
    // A count of 1 on both frames shows that the drag kept no reference to either.
    EXPECT_EQ(from->getNbReference(), 1);
    EXPECT_EQ(to->getNbReference(), 1);
    from->forget();
    to->forget();
}

// Counts the messages it gets, here from a timer.
class TimerCount : public CBaseObject
{
public:
    CMessageResult notify(CBaseObject*, const char*) override
    {
        ++fired;
        return kMessageNotified;
    }
    int fired = 0;
};

// A host's run loop: it watches the frame's descriptor for events and runs the rest on its timer.
TEST_F(XInputTest, AHostRunLoopWatchesTheDescriptorAndRunsTimersAndDrawingApart)
{
    Pointer pointer;
    if (!pointer.available())
        GTEST_SKIP() << "no XTest on the X server";
    // A frame without a window has no connection to watch, so its descriptor is -1.
    EXPECT_EQ(CFrame(CRect(0, 0, 10, 10), nullptr, nullptr).getEventFileDescriptor(), -1);
    HostWindow host(100, 60);
    RecordingListener listener;
    auto* frame = new CFrame(CRect(0, 0, 100, 60), host.handle(), nullptr);
    ASSERT_FALSE(frame->isHeadless());
    const int fd = frame->getEventFileDescriptor();
    ASSERT_GE(fd, 0);
    auto* button = new CMovieButton(CRect(10, 10, 30, 30), &listener, 4, nullptr);
    frame->addView(button);
    ManualClock clock;
    TimerCount ticks;
    auto* timer = new CVSTGUITimer(&ticks, 10);
    timer->start();
    // Lets the window be mapped and drawn first, so that later events come from the click.
    for (int i = 0; i < 20; ++i)
    {
        frame->runTimersAndDraw();
        frame->readEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Cleared after the warm-up, so the ticks counted from here come from the advance below.
    ticks.fired = 0;
    clock.advance(100);
    pointer.click(CPoint(15, 15));
    // The descriptor becomes readable; reading the events runs no timer.
    pollfd watch{fd, POLLIN, 0};
    bool clicked = false;
    for (int i = 0; i < 200 && !clicked; ++i)
    {
        // Events may have been taken off the socket already and wait in the connection's queue,
        // where poll can't see them. So every tenth round reads even when the descriptor is quiet.
        if (::poll(&watch, 1, 10) > 0 || i % 10 == 0)
        {
            EXPECT_TRUE(frame->readEvents());
        }
        clicked = listener.log.size() >= 3;
    }
    EXPECT_TRUE(clicked);
    // The timer has been due since the clock advanced, yet reading events must leave it alone.
    EXPECT_EQ(ticks.fired, 0);
    frame->runTimersAndDraw();
    // 100 on the clock covers ten intervals of 10, but a late timer fires once and does not make
    // up for the missed ones.
    EXPECT_EQ(ticks.fired, 1);
    EXPECT_TRUE(frame->getInvalidRects().empty()) << "drawn with the timers";
    timer->forget();
    frame->forget();
}

// Another program's window that takes XDND drops, served on a thread of its own as that
// program would; it accepts file lists and keeps what it was given.
class ForeignDropTarget
{
public:
    // Stands at `x` on the top edge of the screen, 100 by 100.
    explicit ForeignDropTarget(int16_t x)
    {
        c = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, x, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        // XdndAware tells drag sources that this window takes drops, and its value is the protocol
        // version. It is set before the window is mapped, so a source that finds the window finds
        // the property too.
        const uint32_t version = 5;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "XdndAware"), XCB_ATOM_ATOM, 32, 1,
                            &version);
        xcb_map_window(c, window);
        // Waits until the server has handled the requests above, and does so before the thread
        // starts to use the connection.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        server = std::thread([this] { serve(); });
    }
    ~ForeignDropTarget()
    {
        stop = true;
        // The thread leaves its loop on `stop` and must be joined before the window and connection
        // it uses go.
        server.join();
        xcb_destroy_window(c, window);
        xcb_disconnect(c);
    }
    // Read only once the thread has finished.
    std::string received() { return done ? data : std::string(); }
    // Set after `data` is filled, so a test that sees it true can read the text. It also ends the
    // thread's loop, which serves one drop.
    std::atomic<bool> done{false};

private:
    void reply(xcb_window_t to, const char* type, uint32_t d1, uint32_t d2)
    {
        gui_test::sendXdnd(c, window, to, type, d1, d2, d2);
    }
    // Runs the receiving side of XDND: accept each position, ask for the data on the drop, and
    // report the end once the data has come or was refused.
    void serve()
    {
        const xcb_atom_t position = atom(c, "XdndPosition"), drop = atom(c, "XdndDrop"),
                         copy = atom(c, "XdndActionCopy"), property = atom(c, "FOREIGN_DROP");
        xcb_window_t source = 0;
        while (!stop && !done)
        {
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CLIENT_MESSAGE)
            {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
                // XDND messages carry the source window in their first word, and the replies go
                // there.
                source = m->data.data32[0];
                // A source waits for this status before it counts on a drop being accepted, so
                // each position gets one. Enter and leave messages need no reply.
                if (m->type == position)
                    reply(source, "XdndStatus", 1, copy);
                else if (m->type == drop)
                {
                    // Asks for the file list in a property of this window. The time from the drop
                    // message goes along, as XDND asks, so that the request belongs to this drag.
                    // The result comes later as a SelectionNotify.
                    xcb_convert_selection(c, window, atom(c, "XdndSelection"), atom(c, "text/uri-list"),
                                          property, m->data.data32[2]);
                    xcb_flush(c);
                }
            }
            else if (type == XCB_SELECTION_NOTIFY)
            {
                auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                // No property means that the source refused, and `data` stays empty. Otherwise the
                // property is read and deleted in one request. The length counts 4-byte units, so
                // up to 256 KiB fit.
                if (n->property != XCB_NONE)
                    if (auto* value = xcb_get_property_reply(
                            c,
                            xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
                            nullptr))
                    {
                        data.assign(static_cast<const char*>(xcb_get_property_value(value)),
                                    size_t(xcb_get_property_value_length(value)));
                        std::free(value);
                    }
                // Tells the source that its data is no longer needed and whether the drop worked;
                // without it the source would keep waiting.
                reply(source, "XdndFinished", data.empty() ? 0 : 1, copy);
                done = true;
            }
            std::free(event);
        }
    }

    xcb_connection_t* c;
    xcb_window_t window;
    std::thread server;
    std::atomic<bool> stop{false};
    std::string data;
};

TEST_F(XInputTest, AFileDraggedOffTheEditorDropsOnAnotherProgramAsAFileList)
{
    Pointer pointer;
    if (!pointer.available())
        GTEST_SKIP() << "no XTest on the X server";
    HostWindow left(100, 100, 0);
    // Its window covers x 200 to 300, where the last moves of the drag end.
    ForeignDropTarget other(200);
    auto* from = new CFrame(CRect(0, 0, 100, 100), left.handle(), nullptr);
    ASSERT_FALSE(from->isHeadless());
    auto* source = new FileDragView(CRect(0, 0, 50, 50));
    from->addView(source);
    for (int i = 0; i < 40; ++i)
    {
        from->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pointer.move(CPoint(20, 20));
    pointer.button(true);
    for (int x = 30; x <= 250; x += 20)
        pointer.move(CPoint(x, 40));
    pointer.button(false);
    EXPECT_TRUE(
        idleUntil(from, [&] { return source->result != kDragError && source->result != kDragRefused; }));
    EXPECT_EQ(source->result, kDragCopied);
    // The other program finishes on its own thread, so its result is waited for, not just read.
    EXPECT_TRUE(idleUntil(from, [&] { return other.done.load(); }));
    // The path goes out as a file address with the space escaped, and the line ends with CR LF.
    EXPECT_EQ(other.received(), "file:///tmp/Morva%20Bank.fxb\r\n");
    from->forget();
}

TEST_F(XInputTest, TextCopiedInAnEditIsReadByAnotherProgramAndItsTextPastesIn)
{
    if (!haveXclip())
        GTEST_SKIP() << "xclip is not installed";
    HostWindow host(200, 100);
    RecordingListener listener;
    auto* frame = new CFrame(CRect(0, 0, 200, 100), host.handle(), nullptr);
    ASSERT_FALSE(frame->isHeadless());
    auto* edit = new CTextEdit(CRect(10, 10, 190, 30), &listener, 3, "Warm Pad");
    frame->addView(edit);
    click(frame, CPoint(50, 20));
    ASSERT_TRUE(edit->isEditing());
    // Control-A selects the whole text, since a copy takes what is selected.
    key(frame, 0, 'a', MODIFIER_CONTROL);
    key(frame, 0, 'c', MODIFIER_CONTROL);
    {
        // xclip asks this process for the text, so the frame has to idle while the reader runs.
        Program reader({"xclip", "-o", "-selection", "clipboard"});
        ASSERT_TRUE(reader.started());
        EXPECT_TRUE(idleUntil(frame, [&] { return reader.poll(); }));
        EXPECT_EQ(reader.text, "Warm Pad");
    }
    // Another program takes the CLIPBOARD: ours is lost, and its text pastes into the edit.
    Program writer({"xclip", "-i", "-selection", "clipboard", "-quiet"}, "Bright Lead\nsecond line");
    ASSERT_TRUE(writer.started());
    // The serial is 0 when this process has nothing of its own on the CLIPBOARD.
    EXPECT_TRUE(idleUntil(frame, [&] { return SystemClipboard::getCurrentSerial() == 0; }))
        << "the other program's ownership was not noticed";
    key(frame, 0, 'a', MODIFIER_CONTROL);
    key(frame, 0, 'v', MODIFIER_CONTROL);
    // The edit holds one line, so the pasted text is cut at its first line break.
    EXPECT_EQ(edit->getEditText(), "Bright Lead") << "one line pasted";
    // Cut leaves the edit empty and the text on the CLIPBOARD.
    key(frame, 0, 'a', MODIFIER_CONTROL);
    // Cutting takes the CLIPBOARD back from the other program, so the reader below gets the text
    // from here.
    key(frame, 0, 'x', MODIFIER_CONTROL);
    EXPECT_EQ(edit->getEditText(), "");
    {
        Program reader({"xclip", "-o", "-selection", "clipboard"});
        EXPECT_TRUE(idleUntil(frame, [&] { return reader.poll(); }));
        EXPECT_EQ(reader.text, "Bright Lead");
    }
    frame->forget();
}

TEST_F(XInputTest, LargeOffersGoInPiecesAndTheGeneralBoardIsOfferedWhileAWindowIsOpen)
{
    if (!haveXclip())
        GTEST_SKIP() << "xclip is not installed";
    HostWindow host(100, 60);
    auto* frame = new CFrame(CRect(0, 0, 100, 60), host.handle(), nullptr);
    ASSERT_FALSE(frame->isHeadless());
    std::string large;
    // Well above the 262140 bytes of a plain X request. The numbered lines make a lost or swapped
    // piece show up in the comparison.
    for (int i = 0; large.size() < 600000; ++i)
        large += "line " + std::to_string(i) + "\n";
    ASSERT_NE(SystemClipboard::set({{SystemClipboard::kText, large}}), 0u);
    {
        Program reader({"xclip", "-o", "-selection", "clipboard"});
        EXPECT_TRUE(idleUntil(frame, [&] { return reader.poll(); }));
        EXPECT_EQ(reader.text.size(), large.size());
        // Compared as a truth value so that a failure does not print both texts.
        EXPECT_TRUE(reader.text == large);
    }
    {
        Program reader({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"});
        EXPECT_TRUE(idleUntil(frame, [&] { return reader.poll(); }));
        EXPECT_NE(reader.text.find("UTF8_STRING"), std::string::npos) << reader.text;
    }

    // The program code's board goes out through the system hook while the window is open.
    Clipboard general(false);
    general.clear();
    general.addText(0, "Program 12");
    // The space in the name shows whether the file list escapes it.
    const std::string path = std::string(testing::TempDir()) + "/clip board.fxp";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    general.addItem(1, "FILE", path.c_str(), path.size());
    // Text and file go out together: a reader asking for plain text gets the first, one asking for
    // text/uri-list the second.
    general.passToSystem();
    {
        Program reader({"xclip", "-o", "-selection", "clipboard"});
        EXPECT_TRUE(idleUntil(frame, [&] { return reader.poll(); }));
        EXPECT_EQ(reader.text, "Program 12");
    }
    {
        Program reader({"xclip", "-o", "-selection", "clipboard", "-t", "text/uri-list"});
        EXPECT_TRUE(idleUntil(frame, [&] { return reader.poll(); }));
        EXPECT_NE(reader.text.find("clip%20board.fxp\r\n"), std::string::npos) << reader.text;
    }
    EXPECT_EQ(general.getItemCount(), 2) << "the board's own offer is not read back";
    {
        Program writer({"xclip", "-i", "-selection", "clipboard", "-quiet"}, "from elsewhere");
        EXPECT_TRUE(idleUntil(frame, [&] { return SystemClipboard::getCurrentSerial() == 0; }));
        // The other program's text replaces both items of the board.
        EXPECT_EQ(general.getItemCount(), 1);
        EXPECT_EQ(general.getItemAsText(0), "from elsewhere");
    }
    std::remove(path.c_str());
    frame->forget();
    // With no window left the hook is gone: the board stays the process's own.
    general.clear();
    general.addText(0, "kept");
    general.passToSystem();
    EXPECT_FALSE(SystemClipboard::isAvailable());
    EXPECT_EQ(general.getItemAsText(0), "kept");
}

// A paste from an owner that hands its text over slowly, in pieces, ends within the read's
// deadline and fails cleanly; one that hands them over at once pastes whole.
TEST_F(XInputTest, ASlowClipboardOwnerCannotHoldTheWindowsThread)
{
    HostWindow host(100, 60);
    auto* frame = new CFrame(CRect(0, 0, 100, 60), host.handle(), nullptr);
    ASSERT_FALSE(frame->isHeadless());
    {
        // Each piece comes well within the time one answer may take, but all of them need
        // about 27 seconds.
        SlowOwner owner(30, std::chrono::milliseconds(900));
        ASSERT_TRUE(owner.owned);
        // Waits until nothing of this process's own is on the CLIPBOARD, so the read has to go to
        // the slow owner.
        ASSERT_TRUE(idleUntil(frame, [&] { return SystemClipboard::getCurrentSerial() == 0; }));
        ClipboardData data;
        const auto start = std::chrono::steady_clock::now();
        // The read blocks this thread, which is why the owner answers from one of its own.
        EXPECT_FALSE(SystemClipboard::get(data));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(8))
            << "the deadline is " << SystemClipboard::kReadDeadlineMilliseconds << " ms";
        // Tells a read that ran out of time from one that was refused at the start.
        EXPECT_GT(owner.sent.load(), 0) << "the transfer had begun";
        // The pieces that did arrive must not be handed out as if they were the whole text.
        EXPECT_TRUE(data.empty());
    }
    {
        // 100 pieces of 1000 bytes without a pause. The owner looks for events about every 5 ms,
        // so the transfer takes around half a second.
        SlowOwner owner(100, std::chrono::milliseconds(0));
        ASSERT_TRUE(owner.owned);
        ClipboardData data;
        EXPECT_TRUE(SystemClipboard::get(data));
        EXPECT_EQ(data[SystemClipboard::kText], std::string(100000, 'x'));
    }
    frame->forget();
}
} // namespace
