// The GL control on GLX in a frame's window on a real X server, read back from the screen.

#include "cglxcontext.h"
#include "copenglcontrol.h"
#include "glxchildview.h"
#include "toolkitharness.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

using namespace VSTGUI;

// The software driver's compiler holds more locks at once than the race checker's deadlock
// detector can track; its lock order is the driver's own business, as are its races.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options()
{
    // Switches off only the lock order check; data races are still reported.
    return "detect_deadlocks=0";
}

// ThreadSanitizer's runtime looks this hook up by name, hence the C linkage and default
// visibility. The rules are separated by newlines.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "called_from_lib:swrast_dri.so\nrace:swrast_dri.so\n";
}

namespace
{
// Mesa's driver keeps state in its own globals and is unloaded with the last display, after
// which the leak checker finds that state unreachable on every unload. Loaded once for good,
// the driver stays visible to it. Software rendering is what these tests are for, on the
// calling thread: the driver's own rasterizer threads are not built for the race checker.
const bool driverKept = [] {
    // The final 0 keeps a value already set in the environment, so a run can be configured from
    // outside. As a static initializer this runs before any test opens a display.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("mesa_glthread", "false", 0);
    // The handle is dropped on purpose, since RTLD_NODELETE keeps the library mapped. If loading
    // fails the constant is just false and the tests still run.
    return dlopen(MESA_DRI_DIR "/swrast_dri.so", RTLD_NOW | RTLD_NODELETE) != nullptr;
}();

// Fills its area with magenta, which a pixel read from the screen shows as 0xff00ff, and notes the
// viewport it was given at each render.
class ClearingControl : public COpenGLControl
{
public:
    explicit ClearingControl(const CRect& size) : COpenGLControl(size, nullptr, 1, nullptr) {}
    void setupContext() override { ++setups; }
    void renderScene() override
    {
        glGetIntegerv(GL_VIEWPORT, viewport);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    CBaseObject* newCopy() const override { return nullptr; }

    // The X window behind the context, or 0 while there is none. The cast relies on the native
    // view being the GLX child view.
    uint32_t window() const
    {
        auto* view = static_cast<GLXChildView*>(getNativeView());
        return view ? view->getWindow() : 0;
    }

    int setups = 0;
    GLint viewport[4] = {};
};

size_t openDescriptors()
{
    // The iterator's own descriptor is counted too. It is there in both readings, so comparing two
    // counts stays exact.
    size_t count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Gives each test an X server, a host window on it and a frame inside that window. Googletest runs
// TearDown even after SetUp skips or fails, so the pointers and the host start as null and are
// checked before use.
class OpenGLWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.available())
            GTEST_SKIP() << server.reason();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        int opcode = 0, event = 0, error = 0;
        if (!XQueryExtension(display, "GLX", &opcode, &event, &error))
            GTEST_SKIP() << "the X server offers no GLX";
        // The host's window at the screen's origin, so its coordinates are the screen's.
        host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 200, 0, 0, 0);
        XMapWindow(display, host);
        // Waits until the server has created and mapped the host, before the frame is handed its
        // id.
        XSync(display, False);
        frame = new CFrame(CRect(0, 0, 300, 200), reinterpret_cast<void*>(uintptr_t(host)), &editor);
        ASSERT_FALSE(frame->isHeadless());
        container = new CViewContainer(CRect(20, 30, 280, 190));
        frame->addView(container);
    }
    void TearDown() override
    {
        // The frame goes first, while the host window it sits in and the display still exist.
        delete frame;
        if (display)
        {
            if (host)
                XDestroyWindow(display, host);
            XCloseDisplay(display);
        }
    }

    unsigned long pixel(int x, int y)
    {
        // Reads from the root window, so the result is what is visible on the screen, child
        // windows included.
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        // All bits set can't equal a real reading, which is masked to 24 bits below.
        if (!image)
            return ~0ul;
        const unsigned long value = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return value;
    }
    unsigned int childrenOfFrameWindow()
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, frame->getPlatformWindowID(), &root, &parent, &children, &count);
        // Xlib allocates the list of children, and it is null when there are none.
        if (children)
            XFree(children);
        return count;
    }

    harness::XServer server;
    harness::RecordingEditor editor;
    Display* display = nullptr;
    Window host = 0;
    CFrame* frame = nullptr;
    CViewContainer* container = nullptr;
};
} // namespace

TEST_F(OpenGLWindow, ClearsItsPlaceOnTheScreenAndFollowsSizeAndVisibility)
{
    // 150.7 x 80.2 at (10, 5) in the container at (20, 30): the screen's (30, 35).
    auto* control = new ClearingControl(CRect(10, 5, 160.7, 85.2));
    container->addView(control);
    control->draw(nullptr);
    // A missing context after a draw means that the server can't provide one, so the test is
    // skipped and not failed.
    if (!control->getContext())
        GTEST_SKIP() << "no GL context can be made on this X server";
    XSync(display, False);
    EXPECT_EQ(control->setups, 1);
    // Fractions are cut off: 150.7 by 80.2 becomes 150 by 80. The last magenta pixel is therefore
    // at offset (149, 79).
    EXPECT_EQ(control->viewport[2], 150);
    EXPECT_EQ(control->viewport[3], 80);
    EXPECT_EQ(pixel(30, 35), 0xff00ffu);
    EXPECT_EQ(pixel(30 + 149, 35 + 79), 0xff00ffu);
    EXPECT_NE(pixel(30 + 151, 35 + 40), 0xff00ffu) << "nothing right of the control";
    EXPECT_NE(pixel(29, 35), 0xff00ffu) << "nothing left of it";

    control->setViewSize(CRect(100, 50, 140, 70));
    control->draw(nullptr);
    XSync(display, False);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, control->window(), &attributes));
    // The position is relative to the frame's window: 20 + 100 and 30 + 50, with the size 40 by 20
    // taken from the new rectangle.
    EXPECT_EQ(attributes.x, 120);
    EXPECT_EQ(attributes.y, 80);
    EXPECT_EQ(attributes.width, 40);
    EXPECT_EQ(attributes.height, 20);
    EXPECT_EQ(control->viewport[2], 40);
    EXPECT_EQ(pixel(120 + 39, 80 + 19), 0xff00ffu);

    container->setVisible(false);
    // Hiding the container does not unmap the window by itself; the control notices at idle. The
    // same holds for showing it again.
    control->onIdle();
    XSync(display, False);
    ASSERT_TRUE(XGetWindowAttributes(display, control->window(), &attributes));
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    container->setVisible(true);
    control->onIdle();
    XSync(display, False);
    ASSERT_TRUE(XGetWindowAttributes(display, control->window(), &attributes));
    // IsViewable also needs every window above to be mapped, so it says more than that this one
    // is.
    EXPECT_EQ(attributes.map_state, IsViewable);
}

TEST_F(OpenGLWindow, TwentyControlsMadeDrawnAndRemovedLeaveNothingBehind)
{
    // One round first, so what the GL library loads once is already there.
    auto round = [&] {
        auto* control = new ClearingControl(CRect(0, 0, 40, 30));
        container->addView(control);
        control->draw(nullptr);
        // Must be read before the removal, which deletes the control.
        const bool made = control->getContext() != nullptr;
        container->removeView(control);
        return made;
    };
    if (!round())
        GTEST_SKIP() << "no GL context can be made on this X server";
    // Both baselines are taken after the warm-up round, so only what the twenty rounds leave
    // behind can make a difference.
    const size_t descriptors = openDescriptors();
    const unsigned int children = childrenOfFrameWindow();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(round()) << i;
    XSync(display, False);
    EXPECT_EQ(COpenGLContext::getLiveCount(), 0u);
    EXPECT_EQ(childrenOfFrameWindow(), children);
    EXPECT_EQ(openDescriptors(), descriptors) << "each round closes its X connection";
}

TEST_F(OpenGLWindow, AHostWindowGoneFirstLeavesTheControlToCloseQuietly)
{
    auto* control = new ClearingControl(CRect(0, 0, 40, 30));
    container->addView(control);
    control->draw(nullptr);
    if (!control->getContext())
        GTEST_SKIP() << "no GL context can be made on this X server";
    // Destroying the host also destroys the windows inside it on the server, while the frame and
    // the control still hold their ids.
    XDestroyWindow(display, host);
    // Keeps TearDown from destroying the same window a second time.
    host = 0;
    XSync(display, False);
    // Resizing, drawing and removing now refer to a dead window. Xlib's default error handler ends
    // the process, so an X error that got through to it would stop the whole test run.
    control->setViewSize(CRect(0, 0, 50, 30));
    control->draw(nullptr);
    container->removeView(control);
    EXPECT_EQ(COpenGLContext::getLiveCount(), 0u);
}

TEST_F(OpenGLWindow, TheAvailableFormatSplitsTheAccumulationOverFourChannels)
{
    // The list starts with one entry because the call appends. A size still at 1 means that
    // nothing was found, and the found format is at index 1.
    std::vector<COpenGLPixelFormat> formats{COpenGLPixelFormat()};
    COpenGLPixelFormat::getAvailablePixelFormats(nullptr, formats);
    if (formats.size() == 1)
        GTEST_SKIP() << "the X server offers no buffers with accumulation";
    ASSERT_EQ(formats.size(), 2u);
    const COpenGLPixelFormat& format = formats[1];
    EXPECT_GE(format.colorSize, 24);
    EXPECT_GE(format.depthSize, 16);
    // The request is for the four channels together, so 8 bits in each are enough: 8 * 4 = 32.
    EXPECT_GE(format.accumRedSize * 4, 32);
    EXPECT_EQ(format.accumRedSize, format.accumGreenSize);
    EXPECT_EQ(format.accumRedSize, format.accumBlueSize);
    EXPECT_EQ(format.accumRedSize, format.accumAlphaSize);
}

TEST(OpenGLNoDisplay, NothingIsMadeWithoutAnXDisplay)
{
    const char* previous = std::getenv("DISPLAY");
    // Copied before the variable is removed, as the pointer from getenv may not survive that.
    // Afterwards the pointer is only tested for null.
    const std::string saved = previous ? previous : "";
    unsetenv("DISPLAY");
    EXPECT_EQ(GLXChildView::create(1, GLXBufferRequest(), nullptr), nullptr);
    GLXBufferSizes sizes;
    EXPECT_FALSE(GLXChildView::queryBuffers(GLXBufferRequest(), sizes));
    std::vector<COpenGLPixelFormat> formats;
    COpenGLPixelFormat::getAvailablePixelFormats(nullptr, formats);
    EXPECT_TRUE(formats.empty());
    // Puts the variable back for tests that run later in the same process; if it was unset before,
    // it stays unset.
    if (previous)
        setenv("DISPLAY", saved.c_str(), 1);
}
