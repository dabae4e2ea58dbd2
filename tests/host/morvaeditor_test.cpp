// The instrument's editor as a host shows it: Morva.so loaded from disk, its editor opened in
// a window of the host's on a real X server, and worked with the pointer through XTest.

#include "contrast.h"
#include "hostwindow.h"
#include "morvaparameterrows.h"
#include "pngfile.h"
#include "vst2host.h"
#include "vst2windowtestfixture.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// After gtest: Xlib's macros would break its headers.
#include "damagecounter.h"
#include <cairo.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <set>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
using gui_test::HostWindow;
using gui_test::savePng;

// Pixels where the screen differs from a page the instrument drew without a window; -1 when
// the picture is missing or of another size.
long differingFrom(const std::string& path, const std::vector<uint32_t>& shown, int width, int height)
{
    cairo_surface_t* page = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(page) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(page) != width ||
        cairo_image_surface_get_height(page) != height)
    {
        cairo_surface_destroy(page);
        return -1;
    }
    cairo_surface_flush(page);
    const auto* pageRows = cairo_image_surface_get_data(page);
    const int stride = cairo_image_surface_get_stride(page);
    long differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t drawn = reinterpret_cast<const uint32_t*>(pageRows + y * stride)[x] & 0xffffff;
            differing += drawn != shown[size_t(y) * size_t(width) + size_t(x)];
        }
    cairo_surface_destroy(page);
    return differing;
}

std::string pagePicture(int page)
{
    return MORVA_ARTEFACT_PAGES "/editor-page-" + std::to_string(page) + ".png";
}

// The tabs under the header, one a page, 114 wide with 4 between them.
constexpr int kEditorPageCount = 8;
constexpr int kTabY = 64 + 12;
int tabX(int page)
{
    return 10 + page * (114 + 4) + 57;
}
constexpr int kLibraryPage = 7;
// A place on no control, so the header's display shows nothing.
constexpr int kRestX = 1040 - 3, kRestY = 680 - 3;
// The library's file browser: rows of 16 from its top.
constexpr int kBrowserX = 10 + 528, kBrowserY = 92 + 30;
// The library's search field: its recent-search button, then its text.
constexpr int kSearchX = 10 + 80, kSearchY = 92 + 6;

class MorvaEditorWindow : public gui_test::Vst2WindowTestFixture
{
protected:
    void SetUp() override
    {
        WindowTestFixture::SetUp();
        if (!ready())
            return;
        loadInstrument(MORVA_MODULE_PATH);
    }

    // A stand-in "zenity" running the script, found first on PATH; answers the PATH it replaced.
    std::string chooserFirstOnPath(const std::string& script)
    {
        const std::filesystem::path bin = home / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "zenity") << script;
        std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
        const char* old = std::getenv("PATH");
        const std::string kept = old ? old : "";
        setenv("PATH", (bin.string() + ":" + kept).c_str(), 1);
        return kept;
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
    void doubleClick(int x, int y)
    {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        for (int i = 0; i < 2; ++i)
        {
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
        }
        XFlush(display);
        idle(4);
    }
    // Clicks a page's tab and rests the pointer off every control.
    void showPage(int page)
    {
        pointerTo(tabX(page), kTabY);
        button(true);
        button(false);
        pointerTo(kRestX, kRestY);
        idle(10);
    }
    // Opens the menu at (x, y) and takes the entry `downs` presses of the Down key reach from
    // none (entries counted from 1, without the separators, which the arrow keys step over),
    // with Return, as a user does.
    void chooseFromMenu(int x, int y, int downs)
    {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        const KeyCode down = XKeysymToKeycode(display, XK_Down);
        const KeyCode enter = XKeysymToKeycode(display, XK_Return);
        for (int i = 0; i < downs; ++i)
        {
            XTestFakeKeyEvent(display, down, True, CurrentTime);
            XTestFakeKeyEvent(display, down, False, CurrentTime);
        }
        XTestFakeKeyEvent(display, enter, True, CurrentTime);
        XTestFakeKeyEvent(display, enter, False, CurrentTime);
        XFlush(display);
        idle(10);
    }
    // The editor opened in a window of its size.
    std::unique_ptr<HostWindow> openEditor()
    {
        ERect* rect = nullptr;
        if (host.dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect)
            return nullptr;
        auto window = std::make_unique<HostWindow>(uint16_t(rect->right - rect->left),
                                                   uint16_t(rect->bottom - rect->top));
        if (host.dispatch(effEditOpen, 0, 0, window->handle()) != 1)
            return nullptr;
        idle(10);
        return window;
    }
    // The first automation the host saw from `from` on, as index and value; index -1 when none.
    std::pair<VstInt32, float> firstAutomation(size_t from)
    {
        const auto& calls = host.getCalls();
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i].opcode == audioMasterAutomate)
                return {calls[i].index, calls[i].opt};
        return {-1, 0.f};
    }

    // The first program of the bank as a preset file holds it: the first block of the host's
    // bank chunk.
    std::string presetImage()
    {
        void* data = nullptr;
        const auto size = size_t(host.dispatch(effGetChunk, 0, 0, &data));
        if (!data || size < 8)
            return {};
        const auto* bytes = static_cast<const unsigned char*>(data);
        const size_t length = 8 + (size_t(bytes[4]) << 24 | size_t(bytes[5]) << 16 | size_t(bytes[6]) << 8 | bytes[7]);
        return length <= size ? std::string(static_cast<const char*>(data), length) : std::string();
    }
    // A preset of the user's library, in a folder below it (none: at its top).
    std::filesystem::path writePreset(const std::string& folder, const std::string& name)
    {
        const std::filesystem::path path = userLibrary() / folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << presetImage();
        return path;
    }
    std::filesystem::path userLibrary() const { return home / "XDG_DATA_HOME" / "Corvane" / "Morva" / "Presets"; }
    // The host's gestures from `from` on, as "begin i" and "end i", after checking that every
    // automation came inside a gesture begun for its index; automations are counted apart.
    std::vector<std::string> gesturesFrom(size_t from, int* automations = nullptr)
    {
        std::vector<std::string> gestures;
        std::multiset<VstInt32> open;
        const auto& calls = host.getCalls();
        for (size_t i = from; i < calls.size(); ++i)
        {
            const VstInt32 index = calls[i].index;
            if (calls[i].opcode == audioMasterAutomate)
            {
                EXPECT_TRUE(open.count(index)) << "automation of " << index << " outside a gesture";
                if (automations)
                    ++*automations;
            }
            else if (calls[i].opcode == audioMasterBeginEdit)
            {
                open.insert(index);
                gestures.push_back("begin " + std::to_string(index));
            }
            else if (calls[i].opcode == audioMasterEndEdit)
            {
                if (auto found = open.find(index); found != open.end())
                    open.erase(found);
                gestures.push_back("end " + std::to_string(index));
            }
        }
        return gestures;
    }
    // The header's parameter display: the name, value and controller of the control shown.
    static std::vector<uint32_t> readout(const HostWindow& window)
    {
        const std::vector<uint32_t> shown = window.capture(1040, 60);
        std::vector<uint32_t> area;
        for (int y = 38; y < 54; ++y)
            for (int x = 700; x < 1020; ++x)
                area.push_back(shown[size_t(y) * 1040 + size_t(x)]);
        return area;
    }
    std::vector<float> hostValues()
    {
        AEffect* effect = host.getEffect();
        std::vector<float> values;
        for (VstInt32 index = 0; index < effect->numParams; ++index)
            values.push_back(effect->getParameter(effect, index));
        return values;
    }
};

// "Osc 1 Octave", the first knob of the first oscillator's panel: part 1's row 3. The page
// area starts at (10, 92), the panel at its corner, the knob at (16, 48) in the panel.
constexpr int kKnobX = 10 + 16 + 24;
constexpr int kKnobY = 92 + 48 + 24;
constexpr VstInt32 kKnobIndex = 3;
// The header's command menus and the program's name field.
constexpr int kEditMenuX = 10 + 754 + 31;
constexpr int kAllMenuX = 10 + 946 + 31;
constexpr int kHeaderMenuY = 10 + 4 + 10;
constexpr int kNameX = 10 + 526 + 75;
constexpr int kNameY = 10 + 13 + 12;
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
    EXPECT_LE(height, 680) << "the window fits a 1366 x 768 screen under a host's title and toolbar";

    HostWindow window{uint16_t(width), uint16_t(height)};
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, window.handle()), 1);
    idle(10);
    const std::vector<uint32_t> shown = window.capture(width, height);
    savePng(shown, width, height, MORVA_ARTEFACT_DIR "/editor-window.png");
    std::set<uint32_t> colours(shown.begin(), shown.end());
    EXPECT_GT(colours.size(), 50u) << "the window shows the panels, knobs and sliders, not one colour";
    // The screen shows what the instrument draws without a window.
    EXPECT_EQ(differingFrom(pagePicture(0), shown, width, height), 0)
        << "pixels where the window differs from the page drawn without one (-1: no " << pagePicture(0) << ")";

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

// "Osc 1 FM Amount", a knob whose values are plain numbers.
constexpr int kAmountX = 10 + 16 + 5 * 64 + 24;
constexpr int kAmountY = kKnobY;
constexpr VstInt32 kAmountIndex = kRowOsc1FMAmount;

TEST_F(MorvaEditorWindow, AWheelTurnOnAKnobMovesItsParameterByOneStep)
{
    AEffect* effect = host.getEffect();
    effect->setParameter(effect, kAmountIndex, 0.5f);
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    // One notch up: the octave row has nine values, so one step is an eighth of its range;
    // FM Amount has 128, and Shift moves it a whole step too, as a finer one would only be
    // snapped back.
    const struct
    {
        int x, y;
        VstInt32 index;
        float step;
        bool shift;
    } cases[] = {{kKnobX, kKnobY, kKnobIndex, 1.0f / 8, false}, {kAmountX, kAmountY, kAmountIndex, 1.0f / 127, true}};
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        const float before = effect->getParameter(effect, c.index);
        pointerTo(c.x, c.y);
        const size_t from = host.getCalls().size();
        if (c.shift)
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeButtonEvent(display, 4, True, CurrentTime);
        XTestFakeButtonEvent(display, 4, False, CurrentTime);
        if (c.shift)
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XFlush(display);
        idle(4);
        const auto [index, value] = firstAutomation(from);
        ASSERT_EQ(index, c.index) << "the host saw no change of the knob's row";
        EXPECT_NEAR(value, before + c.step, 1e-4f);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, c.index), value);
    }
    host.dispatch(effEditClose);
    idle(2);
}

TEST_F(MorvaEditorWindow, ADoubleClickOpensAFieldWhoseTypedValueReachesTheHost)
{
    auto window = openEditor();
    ASSERT_NE(window, nullptr);

    // The header's parameter display describes the knob under the pointer.
    pointerTo(600, 400);
    idle(4);
    const std::vector<uint32_t> nothingShown = readout(*window);
    pointerTo(kAmountX, kAmountY);
    idle(4);
    EXPECT_NE(readout(*window), nothingShown) << "hovering the knob shows its name and value";
    savePng(window->capture(1040, 60), 1040, 60, MORVA_ARTEFACT_DIR "/editor-display.png");

    // Escape leaves the value as it was.
    size_t before = host.getCalls().size();
    doubleClick(kAmountX, kAmountY);
    press(XK_6);
    press(XK_4);
    press(XK_Escape);
    idle(4);
    EXPECT_EQ(firstAutomation(before).first, -1) << "Escape sent a value";

    // A click elsewhere closes the field; a new double click opens a fresh one.
    pointerTo(600, 400);
    button(true);
    button(false);
    before = host.getCalls().size();
    doubleClick(kAmountX, kAmountY);
    press(XK_6);
    press(XK_4);
    press(XK_Return);
    idle(4);
    const auto [index, value] = firstAutomation(before);
    ASSERT_GE(index, 0) << "the typed value never reached the host";
    EXPECT_FLOAT_EQ(host.getEffect()->getParameter(host.getEffect(), index), value);
    EXPECT_NE(host.getString(effGetParamDisplay, index).find("64"), std::string::npos)
        << host.getString(effGetParamDisplay, index);
    bool began = false, ended = false;
    const auto& calls = host.getCalls();
    for (size_t i = before; i < calls.size(); ++i)
    {
        began = began || (calls[i].opcode == audioMasterBeginEdit && calls[i].index == index);
        ended = ended || (calls[i].opcode == audioMasterEndEdit && calls[i].index == index);
    }
    EXPECT_TRUE(began && ended) << "the typed value comes inside a gesture";

    // Closed with a field open: it goes with the window.
    doubleClick(kAmountX, kAmountY);
    host.dispatch(effEditClose);
    idle(2);
}

TEST_F(MorvaEditorWindow, TheEditMenusInitProgramInitializesTheProgram)
{
    AEffect* effect = host.getEffect();
    effect->setParameter(effect, kKnobIndex, 1.0f);
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    // The keyboard follows a click into the window.
    pointerTo(600, 400);
    button(true);
    button(false);

    // The Edit menu of the header; its fourth entry is "Init Program".
    chooseFromMenu(kEditMenuX, kHeaderMenuY, 4);
    EXPECT_EQ(host.getString(effGetProgramName, 0), "Init Program");
    EXPECT_NE(effect->getParameter(effect, kKnobIndex), 1.0f) << "the program's values were reset";
    host.dispatch(effEditClose);
}

// Edits that rewrite many rows, or the program's name, behind the host's back tell it once
// they are done: one display update each, after which what it reads is the new state.
TEST_F(MorvaEditorWindow, EditsThatRewriteManyRowsTellTheHostOnceDone)
{
    AEffect* effect = host.getEffect();
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    // The keyboard follows a click into the window.
    pointerTo(600, 400);
    button(true);
    button(false);
    auto displayUpdates = [&](size_t from)
    {
        const auto& calls = host.getCalls();
        return std::count_if(calls.begin() + long(from), calls.end(),
                             [](const Vst2Host::Call& call)
                             { return call.opcode == audioMasterUpdateDisplay; });
    };
    auto partValues = [&]
    {
        std::vector<float> values;
        for (VstInt32 row = 0; row < kNumPartParameters; ++row)
            values.push_back(effect->getParameter(effect, row));
        return values;
    };
    struct Case
    {
        const char* name;
        int menuX;
        int entry;
    };
    for (const Case& c : {Case{"Init Part", kEditMenuX, 8}, Case{"Randomize Part", kAllMenuX, 14}})
    {
        SCOPED_TRACE(c.name);
        effect->setParameter(effect, kRowPartVolume, 0.0f);
        effect->setParameter(effect, kRowOsc1Octave, 1.0f);
        idle(2);
        const std::vector<float> before = partValues();
        const size_t from = host.getCalls().size();
        chooseFromMenu(c.menuX, kHeaderMenuY, c.entry);
        EXPECT_NE(partValues(), before) << "the part was rewritten";
        EXPECT_EQ(displayUpdates(from), 1);
    }
    EXPECT_NEAR(effect->getParameter(effect, kRowPartVolume), 0.0f, 1e-6f)
        << "\"Randomize Part\" leaves the volume, which it never randomizes";

    const size_t from = host.getCalls().size();
    pointerTo(kNameX, kNameY);
    button(true);
    button(false);
    for (KeySym symbol : {XK_w, XK_a, XK_r, XK_m, XK_space, XK_p, XK_a, XK_d})
        press(symbol);
    press(XK_Return);
    idle(5);
    EXPECT_EQ(host.getString(effGetProgramName), "warm pad");
    EXPECT_EQ(displayUpdates(from), 1) << "the rename";
    host.dispatch(effEditClose);
}

namespace
{
// Sets the X server's keyboard layouts and options, as a desktop's keyboard settings do.
bool setLayouts(const char* layouts, const char* options)
{
    const char* argv[] = {"setxkbmap", "-layout", layouts, "-option", "", "-option", options, nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The keys held, then the key pressed: pressed in order, released in reverse.
void fakeChord(Display* display, std::map<KeySym, KeyCode>& keys, const std::vector<KeySym>& chord)
{
    for (KeySym symbol : chord)
        XTestFakeKeyEvent(display, keys[symbol], True, CurrentTime);
    for (auto symbol = chord.rbegin(); symbol != chord.rend(); ++symbol)
        XTestFakeKeyEvent(display, keys[*symbol], False, CurrentTime);
}
} // namespace

TEST_F(MorvaEditorWindow, TheProgramNameTakesWhatTheKeyboardLayoutTypes)
{
    if (!server.isPrivate())
        GTEST_SKIP() << "changes the keyboard layout, so only on an X server of its own";
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    // Keys by their place, named as on the US layout the window opened with: right Alt is
    // AltGr on a German layout, Caps Lock the group switch with grp:caps_toggle, ` and = the
    // German ^ and ´.
    std::map<KeySym, KeyCode> keys;
    for (KeySym symbol : {XK_q, XK_e, XK_y, XK_x, XK_a, XK_g, XK_f, XK_l, XK_1, XK_2, XK_space, XK_grave,
                          XK_equal, XK_Alt_R, XK_Shift_L, XK_Control_L, XK_Caps_Lock})
        keys[symbol] = XKeysymToKeycode(display, symbol);
    struct Case
    {
        const char* layouts;
        const char* options;
        std::vector<std::vector<KeySym>> typed; // each: the keys held, then the key pressed
        const char* name;
    };
    // Each layout is set while the window is open.
    const Case cases[] = {
        {"de", "", {{XK_Alt_R, XK_q}, {XK_Alt_R, XK_e}, {XK_y}, {XK_Shift_L, XK_2}}, "@€z\""},
        // Dead keys compose with the next key: ^ then e, ´ then a.
        {"de", "", {{XK_grave}, {XK_e}, {XK_equal}, {XK_a}}, "êá"},
        {"us,ru",
         "grp:caps_toggle",
         {{XK_Caps_Lock}, {XK_g}, {XK_f}, {XK_l}, {XK_Caps_Lock}, {XK_space}, {XK_1}},
         "пад 1"},
        // Shortcuts keep their Latin letters with the Cyrillic group chosen: Ctrl+A selects all.
        {"us,ru",
         "grp:caps_toggle",
         {{XK_Caps_Lock}, {XK_x}, {XK_Control_L, XK_a}, {XK_g}, {XK_f}, {XK_l}, {XK_Caps_Lock}},
         "пад"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.layouts) + " " + c.options);
        ASSERT_TRUE(setLayouts(c.layouts, c.options));
        idle(5);
        pointerTo(kNameX, kNameY);
        button(true);
        button(false);
        for (const std::vector<KeySym>& chord : c.typed)
        {
            fakeChord(display, keys, chord);
            XFlush(display);
            idle(2);
        }
        savePng(window->capture(300, 40, kNameX - 150, kNameY - 20), 300, 40,
                MORVA_ARTEFACT_DIR "/editor-layout-" + std::to_string(&c - cases) + ".png");
        press(XK_Return);
        idle(5);
        EXPECT_EQ(host.getString(effGetProgramName), c.name);
    }
    host.dispatch(effEditClose);
}

// The window reads the keyboard's map at the first key or change of state: keys queued before
// that, with a modifier pressed among them, type as the layout and the modifiers held say.
TEST_F(MorvaEditorWindow, TheFirstKeysTypedTakeTheModifiersHeldWithThem)
{
    if (!server.isPrivate())
        GTEST_SKIP() << "changes the keyboard layout, so only on an X server of its own";
    std::map<KeySym, KeyCode> keys;
    for (KeySym symbol : {XK_q, XK_y, XK_2, XK_Alt_R, XK_Shift_L})
        keys[symbol] = XKeysymToKeycode(display, symbol);
    ASSERT_TRUE(setLayouts("de", ""));
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    idle(5);
    pointerTo(kNameX, kNameY);
    button(true);
    button(false);
    for (const std::vector<KeySym>& chord : {std::vector<KeySym>{XK_Alt_R, XK_q}, {XK_y}, {XK_Shift_L, XK_2}})
        fakeChord(display, keys, chord);
    XFlush(display);
    idle(5);
    press(XK_Return);
    idle(5);
    EXPECT_EQ(host.getString(effGetProgramName), "@z\"");
    host.dispatch(effEditClose);
    EXPECT_TRUE(setLayouts("us", ""));
}

TEST_F(MorvaEditorWindow, EachPageTabShowsItsPage)
{
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    // The last page first, so every click changes the page shown; the first page last.
    for (int step = 1; step <= kEditorPageCount; ++step)
    {
        const int page = step % kEditorPageCount;
        SCOPED_TRACE(page);
        pointerTo(tabX(page), kTabY);
        button(true);
        button(false);
        // Off every control, so the header's display is as empty as in the picture drawn without a window.
        pointerTo(width - 3, height - 3);
        idle(6);
        const std::vector<uint32_t> shown = window->capture(width, height);
        savePng(shown, width, height, MORVA_ARTEFACT_DIR "/editor-window-page-" + std::to_string(page) + ".png");
        EXPECT_EQ(differingFrom(pagePicture(page), shown, width, height), 0)
            << "the window after a click on the tab differs from the page drawn without one";
    }
    host.dispatch(effEditClose);
    idle(2);
}

// The about button at the end of the tab row.
constexpr int kAboutX = 1040 - 10 - 70 / 2;

TEST_F(MorvaEditorWindow, TheAboutButtonOpensTheBoxAndAClickAnywhereClosesIt)
{
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    pointerTo(kAboutX, kTabY);
    button(true);
    button(false);
    pointerTo(width - 3, height - 3);
    idle(6);
    std::vector<uint32_t> shown = window->capture(width, height);
    savePng(shown, width, height, MORVA_ARTEFACT_DIR "/editor-window-about.png");
    EXPECT_EQ(differingFrom(MORVA_ARTEFACT_PAGES "/editor-about.png", shown, width, height), 0)
        << "the window with the box open differs from the box drawn without one";
    // A click on the first page's knob, under the box, only closes it.
    const size_t before = host.getCalls().size();
    pointerTo(kKnobX, kKnobY);
    button(true);
    button(false);
    pointerTo(width - 3, height - 3);
    idle(6);
    EXPECT_EQ(differingFrom(pagePicture(0), window->capture(width, height), width, height), 0)
        << "closed, the window shows the first page again";
    EXPECT_EQ(firstAutomation(before).first, -1) << "the click that closed the box reached a control";
    host.dispatch(effEditClose);
    idle(2);
}

namespace
{
// Clicks the tab of a page and waits for the page to show.
constexpr int kEnvelopesPage = 2;

// The amplifier envelope's editor, the second column of the envelopes page: 231 × 264 at
// the panel's inset under its title. In the mode ADSR its attack, decay and release are one
// unit of time each and the hold half a unit, inside an inset of 6.
constexpr int kEnvelopeLeft = 10 + (247 + 10) + 8;
constexpr int kEnvelopeBottom = 92 + 30 + 264;
constexpr double kEnvelopeUnit = (231 - 1 - 2 * 6) / 3.5;
constexpr double kEnvelopeLevel = 264 - 1 - 2 * 6;

// The keyboard, centred in its strip under the pages: middle C is its third octave's C.
constexpr int kKeyboardLeft = 10 + (1020 - 504) / 2;
constexpr int kKeyboardTop = 598 + 4;
constexpr int kMiddleCX = kKeyboardLeft + 2 * 98 + 7;
constexpr int kWhiteKeyY = kKeyboardTop + 55;

// The program table, under the library's title and search field: rows of 14 pixels, 128
// across.
constexpr int kTableLeft = 10 + 8;
constexpr int kTableTop = 92 + 30;

double loudness(const std::vector<std::vector<float>>& outputs)
{
    double sum = 0;
    size_t count = 0;
    for (const auto& channel : outputs)
        for (float sample : channel)
        {
            sum += double(sample) * double(sample);
            ++count;
        }
    return count ? std::sqrt(sum / double(count)) : 0;
}
} // namespace

TEST_F(MorvaEditorWindow, DraggingTheAmpEnvelopesAttackHandleRightLengthensTheAttack)
{
    AEffect* effect = host.getEffect();
    // The attack's handle alone at the top: the later stages lie on the bottom.
    const VstInt32 attack = kRowAEAttack;
    effect->setParameter(effect, attack, 0.25f);
    effect->setParameter(effect, kRowAEAttackLevel, 1.0f);
    effect->setParameter(effect, kRowAESustain, 0.0f);
    effect->setParameter(effect, kRowAESustain2, 0.0f);
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    pointerTo(tabX(kEnvelopesPage), kTabY);
    button(true);
    button(false);
    idle(4);

    const float before = effect->getParameter(effect, attack);
    const int x = kEnvelopeLeft + 6 + int(std::lround(0.25 * kEnvelopeUnit));
    const int y = kEnvelopeBottom - 6 - int(std::lround(kEnvelopeLevel));
    pointerTo(x, y);
    button(true);
    for (int step = 1; step <= 10; ++step)
        pointerTo(x + 3 * step, y);
    button(false);
    idle(4);
    const float after = effect->getParameter(effect, attack);
    EXPECT_GT(after, before + 0.05f) << "the attack the host sees";
    EXPECT_NEAR(effect->getParameter(effect, kRowAEAttackLevel), 1.0f, 1e-6f) << "a drag along the time only";
    host.dispatch(effEditClose);
    idle(2);
}

TEST_F(MorvaEditorWindow, AKeyClickedOnTheKeyboardSoundsAndAHostNoteLightsItsKey)
{
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    double silence = 0;
    for (int block = 0; block < 20; ++block)
        silence = std::max(silence, loudness(host.process(256)));
    EXPECT_LT(silence, 1e-5) << "silence before any key";

    pointerTo(kMiddleCX, kWhiteKeyY);
    button(true);
    double held = 0;
    for (int block = 0; block < 40; ++block)
        held = std::max(held, loudness(host.process(256)));
    button(false);
    idle(3);
    EXPECT_GT(held, 1e-3) << "the clicked key is heard";

    // A note the host plays lights its key once the editor idles.
    const int eX = kMiddleCX + 28;
    auto keyShown = [&] { return window->capture(eX + 1, kWhiteKeyY + 1).back(); };
    const uint32_t unlit = keyShown();
    host.sendMidi({Vst2Host::midiEvent(0x90, 64, 100)});
    idle(3);
    EXPECT_NE(keyShown(), unlit) << "the host's note shows on its key";
    host.sendMidi({Vst2Host::midiEvent(0x80, 64, 0)});
    host.dispatch(effEditClose);
    idle(2);
}

// A key held with the mouse while the host changes the part, the program or ends all notes:
// the keyboard lets go of the key, and what it played ends, on the part it played on; the
// release of the button later plays nothing more.
TEST_F(MorvaEditorWindow, AKeyHeldAcrossAPartOrProgramChangeEndsWithIt)
{
    AEffect* effect = host.getEffect();
    const VstInt32 partSelect = kMultiOffset + kMultiPartSelect;
    const struct
    {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"the host selects part 2", [&] { effect->setParameter(effect, partSelect, 1.0f / 3.0f); }},
        {"the host selects program 3", [&] { host.dispatch(effSetProgram, 0, 3); }},
        {"the host ends all notes", [&] { host.sendMidi({Vst2Host::midiEvent(0xB0, 123, 0)}); }},
    };
    auto lastBlockOf = [&](int blocks)
    {
        double last = 0;
        for (int block = 0; block < blocks; ++block)
            last = loudness(host.process(256));
        return last;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        host.dispatch(effSetProgram, 0, 0);
        effect->setParameter(effect, partSelect, 0.0f);
        auto window = openEditor();
        ASSERT_NE(window, nullptr);
        pointerTo(kMiddleCX, kWhiteKeyY);
        button(true);
        EXPECT_GT(lastBlockOf(400), 1e-3) << "the held key still sounds";
        c.change();
        idle(3);
        EXPECT_LT(lastBlockOf(400), 1e-5) << "the held key sounds on";
        button(false);
        idle(3);
        EXPECT_LT(lastBlockOf(100), 1e-5) << "the button's release played";
        host.dispatch(effEditClose);
        idle(2);
    }
}

TEST_F(MorvaEditorWindow, ARenameInTheLibrarysProgramTableReachesTheHostsProgramList)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        GTEST_SKIP() << "no XTest on the X server";
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    showPage(kLibraryPage);

    const std::string before = host.getString(effGetProgramNameIndexed, 5);
    // Program 5's cell: the first column, the sixth row.
    const int x = kTableLeft + 60;
    const int y = kTableTop + 5 * 14 + 7;
    pointerTo(x, y);
    button(true);
    button(false);
    // Apart enough to be no double click: the second click on the selection renames.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    button(true);
    button(false);
    idle(4);
    for (KeySym symbol : {XK_g, XK_l, XK_a, XK_s, XK_s, XK_space, XK_p, XK_a, XK_d})
        press(symbol);
    press(XK_Return);
    idle(5);
    EXPECT_EQ(host.getString(effGetProgramNameIndexed, 5), "glass pad") << "was \"" << before << "\"";
    EXPECT_NE(host.getString(effGetProgramNameIndexed, 6), "glass pad");
    host.dispatch(effEditClose);
    idle(2);
}

TEST_F(MorvaEditorWindow, TheLibraryPageAtRestIsNotRepainted)
{
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    showPage(kLibraryPage);
    int repaints = 0;
    {
        gui_test::DamageCounter damage(display, gui_test::DamageCounter::childOf(display, Window(window->window)));
        if (!damage.available())
            GTEST_SKIP() << "no DAMAGE extension on the X server";
        damage.take();
        // Two seconds of a host's idle calls.
        for (int i = 0; i < 100; ++i)
        {
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        repaints = damage.take();
    }
    EXPECT_EQ(repaints, 0) << "repaints of the editor while nothing changed";
    host.dispatch(effEditClose);
    idle(2);
}

TEST_F(MorvaEditorWindow, TextTypedInTheSearchAndNameFieldsIsLegible)
{
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    showPage(kLibraryPage);
    struct Field
    {
        const char* name;
        int x, y, width, height;
    };
    // The library's search text, and the program's name in the header; each grows by 2
    // pixels above and below while it is open.
    const Field fields[] = {
        {"search", kSearchX + 22, kSearchY, 278, 18},
        {"program-name", 10 + 526, 10 + 13, 150, 24},
    };
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.name);
        pointerTo(field.x + field.width / 2, field.y + field.height / 2);
        button(true);
        button(false);
        for (KeySym symbol : {XK_p, XK_a, XK_d})
            press(symbol);
        // The caret to the text's start, out of the span looked at.
        press(XK_Home);
        idle(4);
        const std::vector<uint32_t> shown = window->capture(field.width - 8, field.height, field.x + 6, field.y);
        savePng(shown, field.width - 8, field.height, MORVA_ARTEFACT_DIR "/editor-typing-" + std::string(field.name) + ".png");
        EXPECT_GE(gui_test::strongestContrast(shown), 7.0) << "the typed text against the field";
        press(XK_Escape);
    }
    host.dispatch(effEditClose);
    idle(2);
}

TEST_F(MorvaEditorWindow, TheRecentSearchButtonShowsItsIconWithoutATitle)
{
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    showPage(kLibraryPage);
    // The button at the search field's left end shows its picture and nothing over it.
    cairo_surface_t* art = cairo_image_surface_create_from_png(MORVA_EDITOR_ART_DIR "/search_recent.png");
    ASSERT_EQ(cairo_surface_status(art), CAIRO_STATUS_SUCCESS);
    const int width = cairo_image_surface_get_width(art);
    const int height = cairo_image_surface_get_height(art);
    const std::vector<uint32_t> shown = window->capture(width, height, kSearchX, kSearchY);
    savePng(shown, width, height, MORVA_ARTEFACT_DIR "/editor-recent-searches.png");
    cairo_surface_flush(art);
    const auto* rows = cairo_image_surface_get_data(art);
    const int stride = cairo_image_surface_get_stride(art);
    int covered = 0, opaque = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t drawn = reinterpret_cast<const uint32_t*>(rows + y * stride)[x];
            // Where the picture covers all below it, the screen shows the picture alone.
            if (drawn >> 24 != 0xff)
                continue;
            ++opaque;
            const uint32_t seen = shown[size_t(y) * size_t(width) + size_t(x)];
            bool same = true;
            for (int shift : {0, 8, 16})
                same = same && std::abs(int(drawn >> shift & 0xff) - int(seen >> shift & 0xff)) <= 2;
            covered += !same;
        }
    cairo_surface_destroy(art);
    EXPECT_GT(opaque, 200);
    EXPECT_EQ(covered, 0) << "pixels of the button that something drew over its picture";
    host.dispatch(effEditClose);
    idle(2);
}

TEST_F(MorvaEditorWindow, AProgramNameTooWideForItsCellEndsBeforeTheCellsEdge)
{
    // Program 2, in the table's second row, gets a name of the longest kind, wide letters.
    host.dispatch(effSetProgram, 0, 1);
    char wide[] = "WWWWWWWWWWWWWWWWWWWWWWW";
    host.dispatch(effSetProgramName, 0, 0, wide);
    host.dispatch(effSetProgram, 0, 0);
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    showPage(kLibraryPage);
    // The cell's name box ends 2 pixels inside the column's 127, before its line: its last
    // column of pixels shows only the row's background, no letter cut through.
    const int x = kTableLeft + 127 - 2 - 1;
    const std::vector<uint32_t> edge = window->capture(1, 14, x, kTableTop + 14);
    const std::vector<uint32_t> cell = window->capture(128, 14, kTableLeft, kTableTop + 14);
    savePng(cell, 128, 14, MORVA_ARTEFACT_DIR "/editor-wide-name.png");
    EXPECT_TRUE(std::all_of(edge.begin(), edge.end(), [&](uint32_t pixel) { return pixel == edge.front(); }))
        << "a letter reaches the name box's edge";
    host.dispatch(effEditClose);
    idle(2);
}

namespace
{
// The first oscillator's shape menu, 88 by 20 at (12, 196) in its panel, with 72 shapes.
constexpr int kShapeMenuX = 10 + 12 + 44, kShapeMenuY = 92 + 196 + 10;
constexpr int kFileMenuX = 10 + 690 + 31;
// An open list's colours: the panel, and the accent of its check mark.
constexpr uint32_t kListBack = 0x2a2f37, kListAccent = 0x4d9eed;
} // namespace

TEST_F(MorvaEditorWindow, AnOpenParameterMenuMarksTheCurrentValue)
{
    AEffect* effect = host.getEffect();
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    // A checked entry carries a square of 6 by 6 in the accent before its title.
    auto marks = [&](const char* picture)
    {
        XTestFakeMotionEvent(display, -1, kShapeMenuX, kShapeMenuY, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        idle(6);
        const std::vector<uint32_t> shown = window->capture(1040, 680);
        savePng(shown, 1040, 680, std::string(MORVA_ARTEFACT_DIR "/") + picture);
        auto at = [&](int x, int y) { return shown[size_t(y) * 1040 + size_t(x)] & 0xffffff; };
        std::vector<std::pair<int, int>> found;
        for (int y = 1; y + 6 < 680; ++y)
            for (int x = 1; x + 6 < 1040; ++x)
            {
                bool square = at(x - 1, y) == kListBack && at(x + 6, y) == kListBack &&
                              at(x, y - 1) == kListBack && at(x, y + 6) == kListBack;
                for (int dy = 0; square && dy < 6; ++dy)
                    for (int dx = 0; square && dx < 6; ++dx)
                        square = at(x + dx, y + dy) == kListAccent;
                if (square)
                    found.push_back({x, y});
            }
        press(XK_Escape);
        idle(2);
        return found;
    };
    effect->setParameter(effect, kRowOsc1Shape, 0.0f);
    idle(4);
    const auto first = marks("editor-menu-open-first.png");
    effect->setParameter(effect, kRowOsc1Shape, 1.0f);
    idle(4);
    const auto last = marks("editor-menu-open-last.png");
    ASSERT_EQ(first.size(), 1u) << "one mark, on the first shape";
    ASSERT_EQ(last.size(), 1u) << "one mark, on the last shape";
    // One column, scrolled so the current shape shows: the first at its top, the last lower.
    EXPECT_EQ(first[0].first, last[0].first);
    EXPECT_LT(first[0].second, last[0].second);
    EXPECT_GT(first[0].second, kShapeMenuY) << "the list opens below the menu";
    host.dispatch(effEditClose);
    idle(2);
}

// An open menu is part of the editor's normal events: the host's idle comes back at once while
// it is open, and a press anywhere outside it, beside the editor's window too, closes it.
TEST_F(MorvaEditorWindow, AnOpenMenuLetsTheHostIdleAndAPressOutsideClosesIt)
{
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    pointerTo(kRestX, kRestY);
    idle(4);
    const std::vector<uint32_t> closed = window->capture(1040, 680);
    XTestFakeMotionEvent(display, -1, kShapeMenuX, kShapeMenuY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    std::chrono::steady_clock::duration longest{};
    for (int i = 0; i < 20; ++i)
    {
        const auto before = std::chrono::steady_clock::now();
        host.dispatch(effEditIdle);
        longest = std::max(longest, std::chrono::steady_clock::now() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::vector<uint32_t> open = window->capture(1040, 680);
    savePng(open, 1040, 680, MORVA_ARTEFACT_DIR "/editor-long-menu-open.png");
    EXPECT_NE(open, closed) << "the menu is open";
    // A loop of the menu's own inside the idle would not return before the menu closed; drawing
    // the open list under a sanitizer takes some tens of milliseconds.
    EXPECT_LT(longest, std::chrono::milliseconds(500)) << "the host's idle returns while the menu is open";
    std::printf("longest idle with the menu open: %.1f ms\n",
                std::chrono::duration<double, std::milli>(longest).count());
    // Bounded by the window below its control: the list's last row ends inside it.
    EXPECT_EQ(open[size_t(679) * 1040 + size_t(kShapeMenuX)] & 0xffffff,
              closed[size_t(679) * 1040 + size_t(kShapeMenuX)] & 0xffffff);

    // Beside the window, on the screen outside it.
    XTestFakeMotionEvent(display, -1, 1200, 300, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    idle(6);
    // Where the list was, below the menu (the header's readout names the control last pressed).
    auto listArea = [](const std::vector<uint32_t>& shown)
    {
        std::vector<uint32_t> area;
        for (int y = kShapeMenuY + 12; y < 680; ++y)
            for (int x = kShapeMenuX - 44; x < kShapeMenuX + 200; ++x)
                area.push_back(shown[size_t(y) * 1040 + size_t(x)] & 0xffffff);
        return area;
    };
    EXPECT_NE(listArea(open), listArea(closed));
    EXPECT_EQ(listArea(window->capture(1040, 680)), listArea(closed)) << "the press outside closed the menu";
    // The editor takes presses again: a tab changes the page.
    showPage(kEnvelopesPage);
    EXPECT_NE(window->capture(1040, 680), closed);
    host.dispatch(effEditClose);
    idle(2);
}

// The File menu's "Save Program..." with a stand-in chooser on PATH that takes three seconds:
// the host's idle never waits for it, the answer is saved when it comes, the first dialog
// proposes the program's name in the user's library and the next opens in the folder used.
TEST_F(MorvaEditorWindow, AChooserRunsBesideTheWindowAndItsAnswerIsSavedWhenItComes)
{
    const std::filesystem::path bin = home / "bin";
    const std::string kept =
        chooserFirstOnPath("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"${0%/*}/args\"\n"
                           "sleep \"$(cat \"${0%/*}/delay\")\"\ncat \"${0%/*}/answer\"\n");
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    const std::string name = host.getString(effGetProgramName, 0);
    const std::filesystem::path saved = userLibrary() / "Saved.fxp";
    auto save = [&](const std::filesystem::path& answer, const char* delay)
    {
        std::ofstream(bin / "answer") << answer.string() << "\n";
        std::ofstream(bin / "delay") << delay;
        chooseFromMenu(kFileMenuX, kHeaderMenuY, 4);
        // The idles while the chooser is open; the one that saves the answer writes the file.
        std::chrono::steady_clock::duration longest{};
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(8))
        {
            const auto before = std::chrono::steady_clock::now();
            host.dispatch(effEditIdle);
            if (std::filesystem::exists(answer))
                break;
            longest = std::max(longest, std::chrono::steady_clock::now() - before);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        std::printf("chooser of %s s: saved after %.2f s, longest idle %.1f ms\n", delay,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                    std::chrono::duration<double, std::milli>(longest).count());
        return longest;
    };
    // A held idle would take the chooser's three seconds; a busy machine's slowest idle, tens of ms.
    EXPECT_LT(save(saved, "3"), std::chrono::milliseconds(100)) << "no idle waits for the chooser";
    EXPECT_TRUE(std::filesystem::exists(saved));
    // The second into the library while its page shows, the user's library open in the browser.
    showPage(kLibraryPage);
    pointerTo(kBrowserX + 9, kBrowserY + 8);
    button(true);
    button(false);
    pointerTo(kRestX, kRestY);
    idle(20);
    auto browser = [&]
    {
        const std::vector<uint32_t> shown = window->capture(1040, 680);
        std::vector<uint32_t> area;
        for (int y = kBrowserY; y < kBrowserY + 160; ++y)
            area.insert(area.end(), shown.begin() + y * 1040 + kBrowserX,
                        shown.begin() + y * 1040 + kBrowserX + 220);
        return area;
    };
    const std::vector<uint32_t> before = browser();
    save(userLibrary() / "Second.fxp", "0");
    EXPECT_TRUE(std::filesystem::exists(userLibrary() / "Second.fxp"));
    idle(20);
    savePng(window->capture(1040, 680), 1040, 680, MORVA_ARTEFACT_DIR "/editor-library-after-save.png");
    EXPECT_NE(browser(), before) << "what was saved into the library shows there at once";
    std::vector<std::string> filenames;
    std::ifstream args(bin / "args");
    for (std::string line; std::getline(args, line);)
        if (line.rfind("--filename=", 0) == 0)
            filenames.push_back(line.substr(11));
    ASSERT_EQ(filenames.size(), 2u);
    EXPECT_EQ(filenames[0], (userLibrary() / (name + ".fxp")).string())
        << "the program's name in the library";
    EXPECT_EQ(filenames[1], (userLibrary() / (name + ".fxp")).string())
        << "in the folder used, not at its file";
    host.dispatch(effEditClose);
    idle(2);
    setenv("PATH", kept.c_str(), 1);
}

TEST_F(MorvaEditorWindow, WithNoChooserTheEditorSaysWhatToInstall)
{
    const std::filesystem::path empty = home / "nothing";
    std::filesystem::create_directories(empty);
    const char* old = std::getenv("PATH");
    const std::string kept = old ? old : "";
    setenv("PATH", empty.c_str(), 1);
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    pointerTo(kRestX, kRestY);
    idle(4);
    const std::vector<uint32_t> before = window->capture(1040, 680);
    chooseFromMenu(kFileMenuX, kHeaderMenuY, 4);
    idle(4);
    const std::vector<uint32_t> alert = window->capture(1040, 680);
    savePng(alert, 1040, 680, MORVA_ARTEFACT_DIR "/editor-no-chooser-alert.png");
    // The alert's panel, 360 by 120 in the middle of the window.
    EXPECT_EQ(alert[size_t(680 / 2) * 1040 + size_t(1040 / 2 - 170)] & 0xffffff, 0x282828u);
    press(XK_Return);
    pointerTo(kRestX, kRestY);
    idle(4);
    EXPECT_EQ(window->capture(1040, 680), before) << "Return closes the alert";
    host.dispatch(effEditClose);
    idle(2);
    setenv("PATH", kept.c_str(), 1);
}

TEST_F(MorvaEditorWindow, AChooserThatCannotShowItselfIsToldOf)
{
    const std::string kept = chooserFirstOnPath("#!/bin/sh\nexit 255\n");
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    chooseFromMenu(kFileMenuX, kHeaderMenuY, 4);
    for (int i = 0; i < 100 && (window->capture(1040, 680)[size_t(680 / 2) * 1040 + 1040 / 2 - 170] & 0xffffff) != 0x282828u; ++i)
        idle(1);
    const std::vector<uint32_t> alert = window->capture(1040, 680);
    savePng(alert, 1040, 680, MORVA_ARTEFACT_DIR "/editor-chooser-failed-alert.png");
    EXPECT_EQ(alert[size_t(680 / 2) * 1040 + size_t(1040 / 2 - 170)] & 0xffffff, 0x282828u) << "an alert, not silence";
    press(XK_Return);
    host.dispatch(effEditClose);
    idle(2);
    setenv("PATH", kept.c_str(), 1);
}

TEST_F(MorvaEditorWindow, NamesBeyondTheBrowsersGlyphSheetAreDrawnInItsInk)
{
    // Sorted by name: the ASCII name between the accented and the Cyrillic.
    for (const char* name : {"Caf\xc3\xa9 Pad.fxp", "Plain.fxp", "\xd0\x9f\xd0\xbb\xd0\xbe\xd1\x82\xd0\xbd\xd1\x8b\xd0\xb9.fxp"})
        writePreset("", name);
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    showPage(kLibraryPage);
    // "User Library" first, opened from the keyboard.
    pointerTo(kBrowserX + 60, kBrowserY + 8);
    button(true);
    button(false);
    press(XK_Right);
    pointerTo(kRestX, kRestY);
    idle(10);
    auto row = [&](int n) { return window->capture(200, 16, kBrowserX + 20, kBrowserY + 16 * n); };
    savePng(window->capture(234, 80, kBrowserX, kBrowserY), 234, 80, MORVA_ARTEFACT_DIR "/editor-browser-names.png");
    auto brightest = [](const std::vector<uint32_t>& pixels)
    { return *std::max_element(pixels.begin(), pixels.end(), [](uint32_t a, uint32_t b)
                               { return gui_test::luminance(a) < gui_test::luminance(b); }); };
    const uint32_t ink = brightest(row(2));
    for (int n : {1, 3})
    {
        SCOPED_TRACE(n);
        const std::vector<uint32_t> shown = row(n);
        EXPECT_GE(gui_test::strongestContrast(shown), 7.0) << "legible on its row";
        EXPECT_LT(std::abs(gui_test::luminance(brightest(shown)) - gui_test::luminance(ink)), 0.05)
            << "in the ink of the ASCII names";
    }
    host.dispatch(effEditClose);
    idle(2);
}

namespace
{
constexpr int kEffectsPage = 6;

// A part of the window as the screen shows it.
struct Area
{
    int left, top, width, height;
};

std::vector<uint32_t> shownIn(HostWindow& window, const Area& area)
{
    const std::vector<uint32_t> shown =
        window.capture(uint16_t(area.left + area.width), uint16_t(area.top + area.height));
    std::vector<uint32_t> part;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x)
            part.push_back(shown[size_t(y) * size_t(area.left + area.width) + size_t(x)]);
    return part;
}

// The first effect slot's captions beside its Active, Type and Mix, and its Type menu, at the
// top left of the effects page.
constexpr Area kEffect1KindCaptions = {10 + 8 + 216, 92 + 30, 505 - 16 - 216, 14};
constexpr int kEffect1TypeX = 10 + 68 + 44;
constexpr int kEffect1TypeY = 92 + 48 + 10;

// The amp envelope's picture and its Mode menu, in the second column of the envelopes page.
constexpr Area kAmpEnvelopePicture = {10 + 257 + 8, 92 + 30, 231, 264};
constexpr int kAmpModeX = 10 + 257 + 12 + 52;
constexpr int kAmpModeY = 92 + 458 + 10;
} // namespace

TEST_F(MorvaEditorWindow, ChoosingAnEffectKindOrAnEnvelopeModeRedrawsWhatItChooses)
{
    const auto& calls = host.getCalls();
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    const auto lastAutomation = [&](size_t from, VstInt32 index)
    {
        float value = -1;
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i].opcode == audioMasterAutomate && calls[i].index == index)
                value = calls[i].opt;
        return value;
    };
    const struct
    {
        const char* what;
        int page;
        Area picture;
        int menuX, menuY;
        VstInt32 row;
        float chosen; // the row's second value, normalized
    } cases[] = {
        {"FX1 Type: Chorus to Flanger", kEffectsPage, kEffect1KindCaptions, kEffect1TypeX, kEffect1TypeY, kRowFX1Type,
         1.0f / 5},
        {"AE Mode: ADSR to ADS1DS2R", kEnvelopesPage, kAmpEnvelopePicture, kAmpModeX, kAmpModeY, kRowAEMode,
         1.0f / 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        pointerTo(tabX(c.page), kTabY);
        button(true);
        button(false);
        pointerTo(3, 3);
        idle(4);
        const std::vector<uint32_t> before = shownIn(*window, c.picture);
        const size_t from = calls.size();
        // The second entry, the one after the current.
        chooseFromMenu(c.menuX, c.menuY, 2);
        idle(2);
        // Off the controls, so what shows is the choice and not the pointer over it.
        pointerTo(3, 3);
        idle(2);
        EXPECT_FLOAT_EQ(lastAutomation(from, c.row), c.chosen) << "the host sees the choice";
        EXPECT_NE(shownIn(*window, c.picture), before) << "what the choice chooses shows at once";
    }
    host.dispatch(effEditClose);
    idle(2);
}

// A slot's Type chosen in the editor rewrites the slot's rows from the kind's cache and names
// them anew: the host hears it once, as a display update; choosing the earlier kind again
// brings back the values it had.
TEST_F(MorvaEditorWindow, AnEffectTypeChosenInTheEditorTellsTheHostOnceAndTheKindsValuesComeBack)
{
    AEffect* effect = host.getEffect();
    const auto& calls = host.getCalls();
    auto displayUpdates = [&](size_t from)
    {
        return std::count_if(calls.begin() + long(from), calls.end(),
                             [](const Vst2Host::Call& call)
                             { return call.opcode == audioMasterUpdateDisplay; });
    };
    const VstInt32 value = kRowFX1Type + kFxSpeed;
    effect->setParameter(effect, kRowFX1Active, 1.0f);
    effect->setParameter(effect, kRowFX1Type, 0.0f); // chorus
    effect->setParameter(effect, value, 0.75f);
    const float chorusValue = effect->getParameter(effect, value);
    const std::string chorusName = host.getString(effGetParamName, value);
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    showPage(kEffectsPage);
    size_t from = calls.size();
    chooseFromMenu(kEffect1TypeX, kEffect1TypeY, 2); // flanger
    EXPECT_FLOAT_EQ(effect->getParameter(effect, kRowFX1Type), 1.0f / 5);
    EXPECT_EQ(displayUpdates(from), 1) << "one display update for the choice";
    EXPECT_NE(effect->getParameter(effect, value), chorusValue) << "the flanger's own value";
    from = calls.size();
    chooseFromMenu(kEffect1TypeX, kEffect1TypeY, 1); // chorus again
    EXPECT_EQ(displayUpdates(from), 1);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, value), chorusValue) << "the chorus's value from the cache";
    EXPECT_EQ(host.getString(effGetParamName, value), chorusName);
    // The same kind again changes nothing and tells nothing.
    from = calls.size();
    chooseFromMenu(kEffect1TypeX, kEffect1TypeY, 1);
    EXPECT_EQ(displayUpdates(from), 0);
    host.dispatch(effEditClose);
    idle(2);
}

TEST_F(MorvaEditorWindow, RenamesInTheBrowserReachTheDiskAndKeepTheTreeAsItWas)
{
    writePreset("Alpha", "Inner.fxp");
    writePreset("", "Beta.fxp");
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    showPage(kLibraryPage);
    // A folder opens at its disclosure.
    auto rowY = [&](int row) { return kBrowserY + 16 * row + 8; };
    auto click = [&](int x, int y)
    {
        pointerTo(x, y);
        button(true);
        button(false);
    };
    click(kBrowserX + 8, rowY(0));
    idle(10);
    click(kBrowserX + 8, rowY(1));
    idle(10);
    // Rows with something written in them, and which of them is selected (the blue fill).
    auto shownRows = [&]
    {
        std::vector<std::string> rows;
        for (int row = 0; row < 8; ++row)
        {
            const std::vector<uint32_t> pixels = window->capture(200, 16, kBrowserX + 20, kBrowserY + 16 * row);
            const uint32_t back = gui_test::commonest(pixels);
            const bool written = gui_test::strongestContrast(pixels) > 4;
            const bool selected = (back & 0xff) > ((back >> 16) & 0xff) + 40;
            rows.push_back(!written ? "" : selected ? "selected" : "row");
        }
        return rows;
    };
    // User Library, Alpha, Inner.fxp, Beta.fxp; no installer made the machine-wide library.
    ASSERT_EQ(shownRows(), (std::vector<std::string>{"row", "row", "row", "row", "", "", "", ""}));

    // A second click on the selected row, apart from the first, opens its name for typing.
    auto rename = [&](int row, std::vector<KeySym> typed)
    {
        click(kBrowserX + 60, rowY(row));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        click(kBrowserX + 60, rowY(row));
        // The field opens once no double click has followed.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        idle(4);
        for (KeySym symbol : typed)
            press(symbol);
        press(XK_Return);
        // The library is listed again on the scan's thread.
        for (int i = 0; i < 30; ++i)
            idle(2);
        pointerTo(kRestX, kRestY);
        idle(4);
    };
    rename(3, {XK_z, XK_e, XK_t, XK_a});
    EXPECT_TRUE(std::filesystem::exists(userLibrary() / "zeta.fxp"));
    EXPECT_FALSE(std::filesystem::exists(userLibrary() / "Beta.fxp"));
    // Alpha stays open and the renamed file, in Beta's place, is the selection.
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"row", "row", "row", "selected", "", "", "", ""}));

    rename(1, {XK_o, XK_m, XK_e, XK_g, XK_a});
    EXPECT_TRUE(std::filesystem::exists(userLibrary() / "omega" / "Inner.fxp"));
    EXPECT_FALSE(std::filesystem::exists(userLibrary() / "Alpha"));
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"row", "selected", "row", "row", "", "", "", ""}));
    savePng(window->capture(234, 96, kBrowserX, kBrowserY), 234, 96, MORVA_ARTEFACT_DIR "/editor-browser-renamed.png");
    host.dispatch(effEditClose);
    idle(2);
}

namespace
{
// The chorus's menus in the first effect slot's lower row: Polarity and Stages.
constexpr Area kChorusPolarity = {10 + 8 + 68, 92 + 104 + 18, 88, 20};
constexpr Area kChorusStages = {10 + 8 + 164, 92 + 104 + 18, 88, 20};
} // namespace

// A switch row holds any value 0..127; its menu shows the entry that reads as the value does,
// which is what the engine plays ("Negative" for any polarity above 0), while the window is
// open and when it opens, whatever entry it showed before.
TEST_F(MorvaEditorWindow, AnEffectsSwitchMenuShowsTheEntryItsValuePlays)
{
    AEffect* effect = host.getEffect();
    auto set = [&](int row, float real) { effect->setParameter(effect, row, real / 127.0f); };
    set(kRowFX1Active, 127);
    set(kRowFX1Type, 0); // chorus
    const struct
    {
        const char* what;
        int row;
        Area menu;
        std::vector<int> entries; // the values the entries carry
        std::vector<std::pair<int, int>> shownAs; // a value and the entry value it shows as
    } cases[] = {
        {"polarity", kRowFX1Type + kFxPolarity, kChorusPolarity, {0, 1}, {{2, 1}, {64, 1}, {127, 1}}},
        {"stages", kRowFX1Type + kFxStages, kChorusStages, {0, 1, 2}, {{3, 0}, {127, 0}}},
    };
    auto openOnTheEffectsPage = [&]
    {
        auto opened = openEditor();
        if (opened)
        {
            pointerTo(tabX(kEffectsPage), kTabY);
            button(true);
            button(false);
            pointerTo(3, 3);
            idle(4);
        }
        return opened;
    };
    auto window = openOnTheEffectsPage();
    ASSERT_NE(window, nullptr);
    auto shownFor = [&](int row, int value, const Area& area)
    {
        set(row, float(value));
        idle(2);
        return shownIn(*window, area);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::map<int, std::vector<uint32_t>> entry;
        for (int value : c.entries)
            entry[value] = shownFor(c.row, value, c.menu);
        for (int value : c.entries)
            for (int other : c.entries)
                if (other != value)
                {
                    ASSERT_NE(entry[value], entry[other]) << "entries " << value << " and " << other << " look alike";
                }
        for (const auto& [value, as] : c.shownAs)
        {
            // From an entry that reads otherwise, so a menu that keeps its entry shows wrong.
            const int before = as == c.entries.front() ? c.entries.back() : c.entries.front();
            shownFor(c.row, before, c.menu);
            EXPECT_EQ(shownFor(c.row, value, c.menu), entry[as]) << value << " while the window is open";
        }
    }
    // Opened with such values, the menus show them as they play too.
    set(kRowFX1Type + kFxPolarity, 127);
    set(kRowFX1Type + kFxStages, 99);
    host.dispatch(effEditClose);
    idle(2);
    window = openOnTheEffectsPage();
    ASSERT_NE(window, nullptr);
    const std::vector<uint32_t> polarity = shownIn(*window, kChorusPolarity);
    const std::vector<uint32_t> stages = shownIn(*window, kChorusStages);
    EXPECT_EQ(polarity, shownFor(kRowFX1Type + kFxPolarity, 1, kChorusPolarity)) << "polarity 127 on opening";
    EXPECT_EQ(stages, shownFor(kRowFX1Type + kFxStages, 0, kChorusStages)) << "stages 99 on opening";
    host.dispatch(effEditClose);
    idle(2);
}

namespace
{
// The first page's oscillator panel starts at the page area's corner (10, 92); its first row
// of knobs sits 48 below, the knobs 48 across and 64 apart, their caps 15 in radius. The
// dial's gap is at the bottom, so 17 below a knob's centre is beside its circle.
constexpr int kKeytrackX = kKnobX + 4 * 64;
constexpr int kBesideTheCircle = 17;

constexpr int kArpeggiatorPage = 5;
// The glide lane of the arpeggiator's steps: 16 columns of 55 under the accents.
constexpr int kGlideLeft = 10 + 65;
constexpr int kGlideTop = 92 + 160 + 139;
constexpr int kGlideColumn = 55;
constexpr int kGlideHeight = 51;
} // namespace

// Pressed where no control takes the press and swept across the controls (the first
// oscillator's knobs, then the keyboard), the pointer changes nothing and plays nothing; so
// does a press beside a knob's circle that then moves onto the knob.
TEST_F(MorvaEditorWindow, ADragChangesOnlyTheControlItBeganOn)
{
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    struct Sweep
    {
        const char* name;
        std::vector<std::pair<int, int>> path;
    };
    const Sweep sweeps[] = {
        {"from empty panel space across the knobs and the keyboard",
         {{12, 200}, {500, 170}, {500, 700}, {kMiddleCX + 200, kWhiteKeyY}, {kMiddleCX - 150, kWhiteKeyY}}},
        {"from beside a knob's circle onto the knob",
         {{kKnobX, kKnobY + kBesideTheCircle}, {kKnobX, kKnobY - 20}}},
    };
    for (const Sweep& sweep : sweeps)
    {
        SCOPED_TRACE(sweep.name);
        const std::vector<float> before = hostValues();
        const size_t from = host.getCalls().size();
        pointerTo(sweep.path[0].first, sweep.path[0].second);
        button(true);
        for (size_t leg = 1; leg < sweep.path.size(); ++leg)
        {
            const auto [x0, y0] = sweep.path[leg - 1];
            const auto [x1, y1] = sweep.path[leg];
            for (int step = 1; step <= 12; ++step)
                pointerTo(x0 + (x1 - x0) * step / 12, y0 + (y1 - y0) * step / 12);
        }
        double heard = 0;
        for (int block = 0; block < 20; ++block)
            heard = std::max(heard, loudness(host.process(256)));
        button(false);
        idle();
        EXPECT_TRUE(gesturesFrom(from).empty());
        EXPECT_EQ(firstAutomation(from).first, -1) << "the host was told of a change";
        EXPECT_EQ(hostValues(), before);
        EXPECT_LT(heard, 1e-5) << "the keyboard played";
    }
    // The window shows the page as drawn without one.
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    pointerTo(width - 3, height - 3);
    idle(6);
    EXPECT_EQ(differingFrom(pagePicture(0), window->capture(width, height), width, height), 0);
    host.dispatch(effEditClose);
    idle(2);
}

// Closed while a knob or an envelope's handle is dragged, or a key is held, the editor ends
// each gesture with the host and releases the key; opened again, a drag is one gesture.
TEST_F(MorvaEditorWindow, ClosingTheWindowLeavesNoGestureOpenAndNoKeyHeld)
{
    AEffect* effect = host.getEffect();
    effect->setParameter(effect, kRowAEAttack, 0.25f);
    effect->setParameter(effect, kRowAEAttackLevel, 1.0f);
    effect->setParameter(effect, kRowAESustain, 0.0f);
    effect->setParameter(effect, kRowAESustain2, 0.0f);
    const int attackX = kEnvelopeLeft + 6 + int(std::lround(0.25 * kEnvelopeUnit));
    const int attackY = kEnvelopeBottom - 6 - int(std::lround(kEnvelopeLevel));
    struct Case
    {
        const char* name;
        int page;
        int x;
        int y;
        bool sounds;
    };
    const Case cases[] = {
        {"a knob", 0, kKnobX, kKnobY, false},
        {"the attack's handle", kEnvelopesPage, attackX, attackY, false},
        {"a key", 0, kMiddleCX, kWhiteKeyY, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto window = openEditor();
        ASSERT_NE(window, nullptr);
        pointerTo(tabX(c.page), kTabY);
        button(true);
        button(false);
        idle(4);
        const size_t from = host.getCalls().size();
        pointerTo(c.x, c.y);
        button(true);
        for (int step = 1; step <= 4; ++step)
            pointerTo(c.x + 3 * step, c.y - 2 * step);
        double held = 0;
        for (int block = 0; block < 10; ++block)
            held = std::max(held, loudness(host.process(256)));
        host.dispatch(effEditClose);
        idle(2);
        button(false);
        std::vector<std::string> gestures = gesturesFrom(from);
        std::vector<std::string> begun, ended;
        for (const std::string& gesture : gestures)
            (gesture.rfind("begin", 0) == 0 ? begun : ended).push_back(gesture.substr(gesture.find(' ')));
        EXPECT_EQ(ended, begun) << "every gesture begun is ended";
        EXPECT_EQ(!begun.empty(), !c.sounds);
        // A long release at most: what the key played is over.
        double after = 0;
        for (int block = 0; block < 400; ++block)
            after = loudness(host.process(256));
        if (c.sounds)
        {
            EXPECT_GT(held, 1e-3) << "the key sounded while held";
        }
        EXPECT_LT(after, 1e-5) << "the note still sounds after the window closed";
    }
    // Opened again, a drag on the knob is one gesture of its own.
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    const size_t from = host.getCalls().size();
    pointerTo(kKnobX, kKnobY);
    button(true);
    pointerTo(kKnobX, kKnobY - 10);
    button(false);
    idle();
    const std::string index = std::to_string(kKnobIndex);
    EXPECT_EQ(gesturesFrom(from), (std::vector<std::string>{"begin " + index, "end " + index}));
    host.dispatch(effEditClose);
    idle(2);
}

// With a value's field open, and after Escape, the header's readout shows the knob's value:
// the same pixels as while the pointer hovered the knob.
TEST_F(MorvaEditorWindow, TheHeadersReadoutShowsTheKnobsValueWhileItsFieldIsOpen)
{
    AEffect* effect = host.getEffect();
    effect->setParameter(effect, kRowOsc1Keytrack, 0.75f);
    const float value = effect->getParameter(effect, kRowOsc1Keytrack);
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    pointerTo(kKeytrackX, kKnobY);
    idle(4);
    const std::vector<uint32_t> hovered = readout(*window);
    doubleClick(kKeytrackX, kKnobY);
    idle(4);
    savePng(window->capture(1040, 200), 1040, 200, MORVA_ARTEFACT_DIR "/editor-field-open.png");
    EXPECT_EQ(readout(*window), hovered) << "the field is open";
    press(XK_5);
    idle(4);
    EXPECT_EQ(readout(*window), hovered) << "a digit typed";
    press(XK_Escape);
    pointerTo(kKeytrackX + 1, kKnobY);
    idle(4);
    EXPECT_EQ(readout(*window), hovered) << "after Escape";
    EXPECT_EQ(effect->getParameter(effect, kRowOsc1Keytrack), value);
    host.dispatch(effEditClose);
    idle(2);
}

// A step whose Glide is off draws nothing in the glide lane; one whose Glide is on draws its bar.
TEST_F(MorvaEditorWindow, TheGlideLaneDrawsOnlyTheStepsThatGlide)
{
    AEffect* effect = host.getEffect();
    for (int step = 0; step < 16; ++step)
        effect->setParameter(effect, VstInt32(kRowGlide1 + step), step % 3 == 0 ? 1.0f : 0.0f);
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    pointerTo(tabX(kArpeggiatorPage), kTabY);
    button(true);
    button(false);
    pointerTo(1040 - 3, 680 - 3);
    idle(6);
    const std::vector<uint32_t> lane =
        window->capture(16 * kGlideColumn, kGlideHeight, kGlideLeft, kGlideTop);
    savePng(lane, 16 * kGlideColumn, kGlideHeight, MORVA_ARTEFACT_DIR "/editor-glide-lane.png");
    for (int step = 0; step < 16; ++step)
    {
        SCOPED_TRACE(step + 1);
        // Inside the column, clear of its guide line and the lane's edges.
        std::set<uint32_t> colours;
        for (int y = 3; y < kGlideHeight - 3; ++y)
            for (int x = step * kGlideColumn + 4; x < (step + 1) * kGlideColumn - 4; ++x)
                colours.insert(lane[size_t(y) * size_t(16 * kGlideColumn) + size_t(x)]);
        if (step % 3 == 0)
            EXPECT_GT(colours.size(), 2u) << "a glide draws its bar";
        else
            EXPECT_EQ(colours.size(), 1u) << "no glide, nothing drawn";
    }
    host.dispatch(effEditClose);
    idle(2);
}

// A preset selected and then double-clicked, as a user picks and loads one, is loaded; its
// name is not opened for typing.
TEST_F(MorvaEditorWindow, DoubleClickingTheSelectedPresetLoadsIt)
{
    char named[] = "Before Loading";
    writePreset("", "Chosen.fxp");
    host.dispatch(effSetProgramName, 0, 0, named);
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    showPage(kLibraryPage);
    const int x = kBrowserX + 60, y = kBrowserY + 16 + 8;
    // User Library, then Chosen.fxp: the first row opens at its disclosure.
    pointerTo(kBrowserX + 8, kBrowserY + 8);
    button(true);
    button(false);
    idle(10);
    pointerTo(x, y);
    button(true);
    button(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    idle(4);
    EXPECT_EQ(host.getString(effGetProgramName), "Before Loading") << "a single click loads nothing";
    doubleClick(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    idle(10);
    EXPECT_NE(host.getString(effGetProgramName), "Before Loading") << "the double click loaded the preset";
    // Typing goes to no field: the file keeps its name.
    press(XK_q);
    press(XK_Return);
    idle(10);
    EXPECT_TRUE(std::filesystem::exists(userLibrary() / "Chosen.fxp"));
    EXPECT_FALSE(std::filesystem::exists(userLibrary() / "q.fxp"));
    host.dispatch(effEditClose);
    idle(2);
}

// A preset's name too long for the browser's column ends with an ellipsis inside it: the
// row's last marks are three dots on one line, not a letter cut at the edge.
TEST_F(MorvaEditorWindow, ABrowserNameTooLongForItsColumnEndsWithAnEllipsis)
{
    writePreset("", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW.fxp");
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    showPage(kLibraryPage);
    pointerTo(kBrowserX + 8, kBrowserY + 8);
    button(true);
    button(false);
    pointerTo(kRestX, kRestY);
    idle(10);
    constexpr int kColumn = 222, kRow = 16;
    const std::vector<uint32_t> row = window->capture(kColumn, kRow, kBrowserX, kBrowserY + kRow);
    savePng(row, kColumn, kRow, MORVA_ARTEFACT_DIR "/editor-browser-ellipsis.png");
    const uint32_t back = gui_test::commonest(row);
    auto inked = [&](int x, int y) { return gui_test::contrastRatio(row[size_t(y * kColumn + x)], back) > 3; };
    int last = -1;
    for (int x = 0; x < kColumn; ++x)
        for (int y = 0; y < kRow; ++y)
            if (inked(x, y))
                last = x;
    ASSERT_GT(last, kColumn / 2) << "the name is drawn";
    EXPECT_LT(last, kColumn - 2) << "the text stays inside its column's indent";
    // The last three marks, from the right: each a dot, narrow and on the same few rows.
    int x = last;
    for (int dot = 0; dot < 3; ++dot)
    {
        SCOPED_TRACE(dot);
        int right = x, top = kRow, bottom = -1;
        auto column = [&](int at)
        {
            bool any = false;
            for (int y = 0; y < kRow; ++y)
                if (inked(at, y))
                {
                    any = true;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            return any;
        };
        while (x > 0 && column(x))
            --x;
        EXPECT_LE(right - x, 3) << "a dot is narrow";
        EXPECT_LE(bottom - top, 2) << "a dot sits on one line";
        while (x > 0 && !column(x))
            --x;
        top = kRow, bottom = -1;
    }
    host.dispatch(effEditClose);
    idle(2);
}

// Duplicate from the browser's menu on a folder copies the folder with what it holds, named as
// a copy of a file is, beside it on disk.
TEST_F(MorvaEditorWindow, DuplicatingAFolderFromTheBrowsersMenuCopiesItOnDisk)
{
    writePreset("Alpha", "Inner.fxp");
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    showPage(kLibraryPage);
    pointerTo(kBrowserX + 8, kBrowserY + 8);
    button(true);
    button(false);
    idle(10);
    // User Library, then Alpha: its menu, and the fifth entry, "Duplicate".
    XTestFakeMotionEvent(display, -1, kBrowserX + 60, kBrowserY + 16 + 8, CurrentTime);
    XTestFakeButtonEvent(display, 3, True, CurrentTime);
    XTestFakeButtonEvent(display, 3, False, CurrentTime);
    // Keys first, idle after: the open menu takes them as a user types them.
    for (KeySym key : {XK_Down, XK_Down, XK_Down, XK_Down, XK_Down, XK_Return})
    {
        const KeyCode code = XKeysymToKeycode(display, key);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    XFlush(display);
    idle(10);
    EXPECT_TRUE(std::filesystem::exists(userLibrary() / "Alpha 1" / "Inner.fxp"));
    EXPECT_TRUE(std::filesystem::exists(userLibrary() / "Alpha" / "Inner.fxp"));
    host.dispatch(effEditClose);
    idle(2);
}

// The pictures as a user sees them, saved for a look: the arpeggiator's step lanes, the first
// oscillator's shape at 2' and a bipolar knob at its centre. A bipolar knob at +00 lights no
// arc; turned up, it lights one from the top.
TEST_F(MorvaEditorWindow, ThePicturesOfTheStepsAnOscillatorAndABipolarKnob)
{
    AEffect* effect = host.getEffect();
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    showPage(kArpeggiatorPage);
    savePng(window->capture(1040, 680), 1040, 680, MORVA_ARTEFACT_DIR "/editor-arpeggiator.png");

    showPage(0);
    constexpr int kShapeX = 10 + 296, kShapeY = 92 + 178, kShapeW = 201, kShapeH = 56;
    constexpr int kSemitoneX = 10 + 80, kSemitoneY = 92 + 48, kKnobSize = 48;
    // The octave row's 2': two octaves above 8'.
    effect->setParameter(effect, kRowOsc1Octave, effect->getParameter(effect, kRowOsc1Octave) + 2.0f / 8);
    idle(6);
    EXPECT_EQ(host.getString(effGetParamDisplay, kRowOsc1Octave), "2'");
    savePng(window->capture(kShapeW, kShapeH, kShapeX, kShapeY), kShapeW, kShapeH,
            MORVA_ARTEFACT_DIR "/editor-oscillator-2.png");
    // A lit pixel is near the accent's blue.
    auto litPixels = [&]
    {
        int lit = 0;
        for (uint32_t pixel : window->capture(kKnobSize, kKnobSize, kSemitoneX, kSemitoneY))
        {
            const int r = int(pixel >> 16 & 0xff), g = int(pixel >> 8 & 0xff), b = int(pixel & 0xff);
            lit += std::abs(r - 77) < 30 && std::abs(g - 158) < 30 && std::abs(b - 237) < 30;
        }
        return lit;
    };
    effect->setParameter(effect, kRowOsc1Semitone, 64.0f / 127);
    idle(6);
    ASSERT_EQ(host.getString(effGetParamDisplay, kRowOsc1Semitone), "+00");
    savePng(window->capture(kKnobSize, kKnobSize, kSemitoneX, kSemitoneY), kKnobSize, kKnobSize,
            MORVA_ARTEFACT_DIR "/editor-bipolar-knob.png");
    EXPECT_EQ(litPixels(), 0) << "no arc at the centre";
    effect->setParameter(effect, kRowOsc1Semitone, 76.0f / 127);
    idle(6);
    EXPECT_GT(litPixels(), 20) << "an arc from the top, turned up";
    host.dispatch(effEditClose);
    idle(2);
}

// Typed into the octave knob's field: "abc" names no value, so the field stays open with it
// selected and what is typed next replaces it; "16" without its mark is 16'.
TEST_F(MorvaEditorWindow, ATypedValueThatNamesNothingKeepsItsFieldOpen)
{
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    const std::string before = host.getString(effGetParamDisplay, kKnobIndex);
    doubleClick(kKnobX, kKnobY);
    for (KeySym key : {XK_a, XK_b, XK_c, XK_Return})
        press(key);
    idle(4);
    EXPECT_EQ(host.getString(effGetParamDisplay, kKnobIndex), before);
    for (KeySym key : {XK_1, XK_6, XK_Return})
        press(key);
    idle(4);
    EXPECT_EQ(host.getString(effGetParamDisplay, kKnobIndex), "16'") << "the open field took the new text";
    host.dispatch(effEditClose);
    idle(2);
}

// A page shown for the first time after the host changed what it shows must look as it does
// when it was built before the change: automation from the host's window thread, from another
// thread (shown at the next idle), or a program change while it waits.
TEST_F(MorvaEditorWindow, APageFirstShownAfterAChangeShowsWhatABuiltPageShows)
{
    AEffect* effect = host.getEffect();
    const std::vector<float> defaults = hostValues();
    enum class Change
    {
        hostThread,
        otherThread,
        program
    };
    auto change = [&](Change how)
    {
        auto automateAll = [&]
        {
            for (VstInt32 index = 0; index < effect->numParams; ++index)
                effect->setParameter(effect, index, float((index * 37 + 11) % 101) / 100.f);
        };
        if (how == Change::hostThread)
            automateAll();
        else if (how == Change::otherThread)
            std::thread(automateAll).join();
        else
            host.dispatch(effSetProgram, 0, 5);
        idle(4);
    };
    auto restore = [&]
    {
        host.dispatch(effSetProgram, 0, 0);
        for (VstInt32 index = 0; index < effect->numParams; ++index)
            effect->setParameter(effect, index, defaults[size_t(index)]);
    };
    for (const Change how : {Change::hostThread, Change::otherThread, Change::program})
        for (int page = 1; page < kEditorPageCount; ++page)
        {
            SCOPED_TRACE(testing::Message() << "change " << int(how) << ", page " << page);
            std::vector<uint32_t> shown[2];
            int width = 0, height = 0;
            for (const bool builtFirst : {false, true})
            {
                restore();
                auto window = openEditor();
                ASSERT_NE(window, nullptr);
                if (builtFirst)
                {
                    showPage(page);
                    showPage(0);
                }
                change(how);
                showPage(page);
                ERect* rect = nullptr;
                ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
                width = rect->right - rect->left;
                height = rect->bottom - rect->top;
                shown[builtFirst] = window->capture(width, height);
                host.dispatch(effEditClose);
                idle(2);
            }
            if (shown[0] != shown[1])
            {
                savePng(shown[1], width, height, MORVA_ARTEFACT_DIR "/late-page-built-" + std::to_string(page) + ".png");
                savePng(shown[0], width, height, MORVA_ARTEFACT_DIR "/late-page-waiting-" + std::to_string(page) + ".png");
                ADD_FAILURE() << "the page built when first shown differs from the one built before";
            }
        }
}
