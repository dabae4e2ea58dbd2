// The instrument's editor as a host shows it: Morva.so loaded from disk, its editor opened in
// a window of the host's on a real X server, and worked with the pointer through XTest.

#include "vst2host.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

namespace
{
// The host's window the editor opens in, at the screen's origin so both coordinates agree.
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

    // What the screen shows where the window is (it sits at the screen's origin), 0xRRGGBB.
    std::vector<uint32_t> capture(int width, int height) const
    {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        auto* reply = xcb_get_image_reply(connection,
                                          xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                                        uint16_t(width), uint16_t(height), ~0u),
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

    xcb_connection_t* connection;
    xcb_window_t window;
};

void savePng(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto* row = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    cairo_surface_flush(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(row + y * stride, pixels.data() + size_t(y) * size_t(width), size_t(width) * 4);
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

class MorvaEditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.available())
            GTEST_SKIP() << server.reason();
        char pattern[] = "/tmp/morva-editor-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            setenv(variable, (home / variable).c_str(), 1);
        ASSERT_TRUE(host.load(MORVA_MODULE_PATH)) << host.getError();
        host.start(48000.0f, 256);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        host.unload();
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            unsetenv(variable);
        if (!home.empty())
            std::filesystem::remove_all(home);
    }

    void idle(int times = 5)
    {
        for (int i = 0; i < times; ++i)
        {
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void pointerTo(int x, int y)
    {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XFlush(display);
        idle(2);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(display, 1, down, CurrentTime);
        XFlush(display);
        idle(2);
    }

    VSTGUI::harness::XServer server;
    std::filesystem::path home;
    Vst2Host host;
    Display* display = nullptr;
};

// "Osc 1 Octave", the first knob of the oscillator panel: part 1's row 3.
constexpr int kKnobX = 10 + 20 + 24;
constexpr int kKnobY = 70 + 48 + 24;
constexpr VstInt32 kKnobIndex = 3;
} // namespace

TEST_F(MorvaEditorWindow, OpensInTheHostsWindowAndTellsTheHostOfADrag)
{
    AEffect* effect = host.getEffect();
    ASSERT_TRUE(effect->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    EXPECT_GE(width, 800);
    EXPECT_LE(width, 1366);
    EXPECT_LE(height, 768);

    HostWindow window{uint16_t(width), uint16_t(height)};
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, window.handle()), 1);
    idle(10);
    const std::vector<uint32_t> shown = window.capture(width, height);
    savePng(shown, width, height, MORVA_ARTEFACT_DIR "/editor-window.png");
    std::set<uint32_t> colours(shown.begin(), shown.end());
    EXPECT_GT(colours.size(), 50u) << "the window shows the panels, knobs and sliders, not one colour";
    // The screen shows what the instrument draws without a window.
    cairo_surface_t* page = cairo_image_surface_create_from_png(MORVA_ARTEFACT_PAGE);
    ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS) << "no " MORVA_ARTEFACT_PAGE;
    ASSERT_EQ(cairo_image_surface_get_width(page), width);
    ASSERT_EQ(cairo_image_surface_get_height(page), height);
    cairo_surface_flush(page);
    const auto* pageRows = cairo_image_surface_get_data(page);
    const int stride = cairo_image_surface_get_stride(page);
    size_t differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t drawn = reinterpret_cast<const uint32_t*>(pageRows + y * stride)[x] & 0xffffff;
            differing += drawn != shown[size_t(y) * size_t(width) + size_t(x)];
        }
    cairo_surface_destroy(page);
    EXPECT_EQ(differing, 0u) << "pixels where the window differs from the page drawn without one";

    // A drag upward on the knob, as a user makes it.
    const size_t before = host.getCalls().size();
    pointerTo(kKnobX, kKnobY);
    button(true);
    for (int step = 1; step <= 10; ++step)
        pointerTo(kKnobX, kKnobY - 4 * step);
    button(false);
    idle();
    int began = -1, automated = -1, ended = -1;
    const auto& calls = host.getCalls();
    for (size_t i = before; i < calls.size(); ++i)
    {
        if (calls[i].index != kKnobIndex)
            continue;
        if (calls[i].opcode == audioMasterBeginEdit && began < 0)
            began = int(i);
        if (calls[i].opcode == audioMasterAutomate && automated < 0)
            automated = int(i);
        if (calls[i].opcode == audioMasterEndEdit)
            ended = int(i);
    }
    ASSERT_GE(began, 0) << "no begin-edit for the knob";
    EXPECT_GT(automated, began) << "values come between the gestures";
    EXPECT_GT(ended, automated);
    EXPECT_NE(host.getString(effGetParamDisplay, kKnobIndex), "8'") << "the drag moved the octave";

    // Host automation shows in the open window.
    const std::vector<uint32_t> dragged = window.capture(width, height);
    effect->setParameter(effect, kKnobIndex, 0.0f);
    idle(5);
    EXPECT_NE(window.capture(width, height), dragged) << "the knob follows the host";

    host.dispatch(effEditClose);
    idle(2);
    // Open and closed again as hosts do when their window is shown and hidden.
    for (int again = 0; again < 3; ++again)
    {
        ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, window.handle()), 1);
        idle(2);
        host.dispatch(effEditClose);
    }
}
