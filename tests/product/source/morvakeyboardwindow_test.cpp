// The on-screen keyboard of the instrument's editor in a window on a real X server, clicked
// through XTest while the engine renders on a thread of its own: what it plays is heard, and
// what the host plays lights its key.
#include "ckeyboard.h"
#include "hostwindow.h"
#include "morvaeditor.h"
#include "morvatestsupport.h"
#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// A keyboard from C1 to C6 along a small window: seven white keys of 14 pixels an octave.
constexpr const char* kLayout = R"(<Layout>
  <Bitmaps>
    <Bitmap Name="key_white" File="key_white.png"/>
    <Bitmap Name="key_black" File="key_black.png"/>
  </Bitmaps>
  <CFrame Size="0 0 520 100" BackColor="27,30,35,255">
    <CKeyboard Size="10 20 504 64" Part="0" Start="C1" End="C6" OctaveWidth="98">
      <Key Name="C" Background="key_white" Size="0 0 14 64"/>
      <Key Name="D" Background="key_white" Size="14 0 14 64"/>
      <Key Name="E" Background="key_white" Size="28 0 14 64"/>
      <Key Name="F" Background="key_white" Size="42 0 14 64"/>
      <Key Name="G" Background="key_white" Size="56 0 14 64"/>
      <Key Name="A" Background="key_white" Size="70 0 14 64"/>
      <Key Name="B" Background="key_white" Size="84 0 14 64"/>
      <Key Name="C#" Background="key_black" Size="9 0 9 38"/>
      <Key Name="D#" Background="key_black" Size="23 0 9 38"/>
      <Key Name="F#" Background="key_black" Size="51 0 9 38"/>
      <Key Name="G#" Background="key_black" Size="65 0 9 38"/>
      <Key Name="A#" Background="key_black" Size="79 0 9 38"/>
    </CKeyboard>
  </CFrame>
</Layout>)";

// The instrument with the layout above in place of the shipped one.
struct KeyboardMorva : Morva
{
    using Morva::Morva;
    ezxml* openXML(const std::string& name) override
    {
        if (name == "morva_editor.xml")
            return ezxml_parse_str(kLayout, std::strlen(kLayout));
        return Morva::openXML(name);
    }
};

using gui_test::HostWindow;

class MorvaKeyboardWindow : public MorvaTest
{
protected:
    void SetUp() override
    {
        if (!server.available())
            GTEST_SKIP() << server.reason();
        MorvaTest::SetUp();
        morva = std::make_unique<KeyboardMorva>(canDoHostCallback);
        // The editor made with the instrument read the layout before the override existed.
        AEffEditor* previous = morva->getEditor();
        morva->setEditor(new MorvaEditor(morva.get()));
        delete previous;
        start(48000.0f, 128);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        stopAudio();
        if (display)
            XCloseDisplay(display);
        if (morva)
            MorvaTest::TearDown();
    }

    void startAudio()
    {
        audio = std::thread(
            [this]
            {
                std::vector<std::vector<float>> buffers(8, std::vector<float>(128));
                float* pointers[8];
                for (int i = 0; i < 8; ++i)
                    pointers[i] = buffers[size_t(i)].data();
                AEffect* effect = morva->getAeffect();
                while (running.load())
                {
                    if (int note = hostNote.exchange(-1); note >= 0)
                        sendMidi({midi(0x90, uint8_t(note), 100)});
                    effect->processReplacing(effect, nullptr, pointers, 128);
                    const double level = std::max(rms(buffers[0]), rms(buffers[1]));
                    loudest.store(std::max(loudest.load(), level));
                    ++blocks;
                }
            });
    }
    void stopAudio()
    {
        running = false;
        if (audio.joinable())
            audio.join();
    }
    void waitBlocks(int count)
    {
        const int until = blocks.load() + count;
        while (blocks.load() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void idle(int times = 3)
    {
        for (int i = 0; i < times; ++i)
        {
            morva->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void pointer(int x, int y, int down)
    {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        if (down >= 0)
            XTestFakeButtonEvent(display, 1, down != 0, CurrentTime);
        XFlush(display);
        idle(2);
    }
    CKeyboard* keyboard()
    {
        auto* editor = dynamic_cast<CEditor*>(morva->getEditor());
        if (!editor || editor->getMIDIControls().empty())
            return nullptr;
        return dynamic_cast<CKeyboard*>(editor->getMIDIControls().front());
    }

    VSTGUI::harness::XServer server;
    Display* display = nullptr;
    std::thread audio;
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::atomic<int> hostNote{-1};
    std::atomic<double> loudest{0.0};
};

// Middle C is the third octave's C; E above it two white keys on.
constexpr int kMiddleCX = 10 + 2 * 98 + 7;
constexpr int kEX = 10 + 2 * 98 + 28 + 7;
constexpr int kWhiteY = 20 + 55;
} // namespace

TEST_F(MorvaKeyboardWindow, AClickedKeySoundsAndAHostNoteLightsItsKey)
{
    HostWindow window(520, 100);
    ASSERT_EQ(morva->dispatcher(effEditOpen, 0, 0, window.handle(), 0.0f), 1);
    idle(10);
    ASSERT_NE(keyboard(), nullptr);
    ASSERT_EQ(keyboard()->getKeys().size(), 61u);

    startAudio();
    waitBlocks(20);
    EXPECT_LT(loudest.load(), 1e-5) << "silence before any key";

    // A click on middle C: it sounds while held, and the key shows pressed once the
    // instrument has the note.
    pointer(kMiddleCX, kWhiteY, 1);
    waitBlocks(40);
    idle(3);
    EXPECT_GT(loudest.load(), 1e-3) << "the clicked key is heard";
    EXPECT_GT(keyboard()->getKeys()[60 - 36].heldCount, 0);
    pointer(kMiddleCX, kWhiteY, 0);
    idle(3);
    EXPECT_FALSE(keyboard()->getKeys()[60 - 36].sounding);
    EXPECT_EQ(keyboard()->getKeys()[60 - 36].heldCount, 0);

    // The host's note reaches the keys on the next idle, and the screen shows it.
    const uint32_t before = window.pixel(kEX, kWhiteY);
    hostNote = 64;
    waitBlocks(4);
    EXPECT_EQ(keyboard()->getKeys()[64 - 36].heldCount, 0) << "not before the idle";
    idle(3);
    EXPECT_EQ(keyboard()->getKeys()[64 - 36].heldCount, 1);
    const uint32_t after = window.pixel(kEX, kWhiteY);
    EXPECT_NE(before, after) << std::hex << before << " " << after;

    stopAudio();
    morva->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
}
