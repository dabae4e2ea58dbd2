// The instrument's editor with the engine running: what its on-screen MIDI plays is heard.
#include "morvaeditor.h"
#include "morvatestsupport.h"

#include <atomic>
#include <thread>

namespace
{
// An on-screen MIDI control of part 1, as the keyboard is one.
struct Keyboard : VSTGUI::CView, IMIDIControl
{
    Keyboard() : CView(VSTGUI::CRect(0, 0, 10, 10))
    {
        int64_t part = 0;
        setAttribute(CEditor::kPartAttribute, sizeof part, &part);
    }
    void sendMIDIEventToControl(VstMidiEvent*) override {}
};

class MorvaEditorAudio : public MorvaTest
{
};
} // namespace

TEST_F(MorvaEditorAudio, AnOnScreenNoteIsHeardInTheNextBlocks)
{
    start(48000.0f, 128);
    MorvaEditor editor(morva.get());
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::atomic<int> firstLoud{-1};
    std::atomic<bool> loudBefore{false};
    std::atomic<int> sentAt{1 << 30};
    std::vector<double> levels(64, -1);
    std::thread audio(
        [&]
        {
            std::vector<std::vector<float>> buffers(8, std::vector<float>(128));
            float* pointers[8];
            for (int i = 0; i < 8; ++i)
                pointers[i] = buffers[size_t(i)].data();
            AEffect* effect = morva->getAeffect();
            while (running.load())
            {
                effect->processReplacing(effect, nullptr, pointers, 128);
                const int block = blocks.load();
                if (block < 64)
                    levels[size_t(block)] = rms(buffers[0]);
                if (rms(buffers[0]) > 1e-5 && firstLoud.load() < 0)
                {
                    firstLoud = block;
                    loudBefore = block < sentAt.load();
                }
                ++blocks;
            }
        });
    while (blocks.load() < 4)
        std::this_thread::yield();
    Keyboard keyboard;
    VstMidiEvent note = midi(0x90, 60, 110);
    sentAt = blocks.load();
    editor.sendMIDIEventToPlugIn(&keyboard, &note);
    const int sent = sentAt.load();
    // The audio thread renders as fast as it can, so blocks pass while the note is being sent.
    const int handed = blocks.load();
    while (blocks.load() < handed + 8)
        std::this_thread::yield();
    running = false;
    audio.join();
    EXPECT_FALSE(loudBefore.load()) << "sound before the note";
    ASSERT_GE(firstLoud.load(), 0) << "the note was never heard";
    // Heard within a few blocks of the hand-over: the block under way may miss it.
    EXPECT_LE(firstLoud.load(), handed + 4) << levels[size_t(sent)] << " " << levels[size_t(sent) + 1] << " "
                                            << levels[size_t(sent) + 2];
}
