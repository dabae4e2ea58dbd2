// The editor's menus in a host's window on a real X server, worked with the pointer and the
// keyboard through XTest.
#include "cmenu.h"
#include "displayconverterlist.h"
#include "editortestsupport.h"
#include "hostwindow.h"
#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace VSTGUI;

namespace gui_test
{
namespace
{
// Opens an editor in a host window and sends it input over a second X connection, as a user's
// devices would. The tests are skipped where no X server or no XTest is to be had.
class MenuWindowTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // A skip here keeps the test body from running, but TearDown still runs, so the base class
        // is set up beforehand.
        if (!server.available())
            GTEST_SKIP() << server.reason();
        display = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor))
            GTEST_SKIP() << "no XTest on the X server";
        ParameterType* row = plugIn->getParameterType(6);
        row->setMaxValue(2);
        row->setStepCount(3);
        auto* names = new DisplayConverterList;
        for (const auto& [index, name] : {std::pair{0, "Saw"}, {1, "Square"}, {2, "Noise"}})
            names->addEntry(uint64_t(index), name);
        row->setDisplayConverter(names);
        names->forget();
    }
    void TearDown() override
    {
        // Null if SetUp skipped before the connection was opened.
        if (display)
            XCloseDisplay(display);
        EditorTest::TearDown();
    }
    // Idles the editor until `done` or two seconds pass.
    bool idleUntil(CEditor* editor, const std::function<bool()>& done)
    {
        // 400 rounds of 5 milliseconds make the two seconds; the time spent in idle comes on top.
        for (int i = 0; i < 400; ++i)
        {
            if (done())
                return true;
            editor->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Looks once more, since the last idle may have brought the result.
        return done();
    }
    // The editor's own window, the one child of the host's.
    Window editorWindow(const HostWindow& host)
    {
        Window root = 0, parent = 0, child = 0;
        Window* children = nullptr;
        unsigned count = 0;
        // Any number of children other than one leaves the result at 0, which `viewable` and
        // `focused` both answer with false.
        if (XQueryTree(display, Window(host.window), &root, &parent, &children, &count) && count == 1)
            child = children[0];
        // Xlib allocates the list, so it is freed even when the count was wrong.
        if (children)
            XFree(children);
        return child;
    }
    bool viewable(Window window)
    {
        XWindowAttributes attributes{};
        // IsViewable also requires the parent windows to be mapped, not just this one.
        return window && XGetWindowAttributes(display, window, &attributes) &&
               attributes.map_state == IsViewable;
    }
    bool focused(Window window)
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return window && focus == window;
    }
    void click(int x, int y)
    {
        // The position counts from the corner of the screen, while the test passes points of the
        // editor, so the host's window has to sit at the origin.
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        // None of these requests waits for a reply, so without the flush they could stay in Xlib's
        // buffer.
        XFlush(display);
    }
    void press(KeySym symbol)
    {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
    }

    // Declared before the connection and destroyed after TearDown has closed it.
    harness::XServer server;
    Display* display = nullptr;
};
} // namespace

TEST_F(MenuWindowTest, AnEntryPickedFromTheOpenMenuReachesTheParameterAndTheHost)
{
    auto* editor = makeEditor(R"(<L><CFrame Size="0 0 200 100">
        <CMenu Size="10 10 110 30" Parameter="Row 6" Part="0" Transparent="false"/>
      </CFrame></L>)");
    HostWindow host(200, 100);
    ASSERT_TRUE(editor->open(host.handle()));
    ASSERT_NE(editor->getFrame(), nullptr);
    ASSERT_FALSE(editor->getFrame()->isHeadless());
    auto* menu = onlyView<CMenu>(editor, 6);
    ASSERT_NE(menu, nullptr);
    // Mapped before the pointer comes; a click gives the window the keyboard.
    const Window window = editorWindow(host);
    // A click sent before the window is mapped would miss it.
    ASSERT_TRUE(idleUntil(editor, [&] { return viewable(window); }));
    click(150, 80);
    ASSERT_TRUE(idleUntil(editor, [&] { return focused(window); }));
    // Forgets the calls made while opening, so that the edit found below comes from the pick.
    hostCalls.clear();

    click(50, 20);
    // The first Down goes to "Saw" and the second to "Square", whose value is 1.
    press(XK_Down);
    press(XK_Down);
    press(XK_Return);
    // The events arrive through the server, and the editor handles them while idling, so the value
    // has to be waited for.
    EXPECT_TRUE(idleUntil(editor, [&] { return plugIn->getValueReal(0, 6) == 1.f; }));
    EXPECT_EQ(menu->getValue(), 1.f);
    EXPECT_FALSE(menu->isPopupOpen());
    const auto edits = hostEdits();
    EXPECT_NE(std::find(edits.begin(), edits.end(), "automate 6"), edits.end());
    editor->close();
}
} // namespace gui_test
