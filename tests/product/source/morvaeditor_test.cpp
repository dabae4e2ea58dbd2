// The instrument's editor with the engine running: what its on-screen MIDI plays is heard.
#include "../../host/allocationcounter.h"
#include "morvaeditor.h"
#include "morvatestsupport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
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
    void sendMIDIEventToControl(VstMidiEvent* event) override
    {
        heard.push_back({uint8_t(event->midiData[0]), uint8_t(event->midiData[1])});
    }
    std::vector<std::pair<uint8_t, uint8_t>> heard;
};

// The editor with a MIDI control placed by hand, as the factory places one.
struct EditorWithKeyboard : MorvaEditor
{
    explicit EditorWithKeyboard(void* effect, IMIDIControl* control) : MorvaEditor(effect)
    {
        midiControls.push_back(control);
    }
};

// An audio thread that renders one block when asked, so the test knows which block follows what.
class SteppedAudio
{
public:
    explicit SteppedAudio(AEffect* effect) : effect(effect), thread([this] { run(); }) {}
    ~SteppedAudio()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }
    // Renders one block on the audio thread; answers its level, its allocations and its locks.
    void block(double& level, size_t& allocations, size_t& locks)
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++asked;
        changed.notify_all();
        changed.wait(lock, [this] { return done == asked; });
        level = lastLevel;
        allocations = lastAllocations;
        locks = lastLocks;
    }

private:
    void run()
    {
        std::vector<std::vector<float>> buffers(8, std::vector<float>(128));
        float* pointers[8];
        for (int i = 0; i < 8; ++i)
            pointers[i] = buffers[size_t(i)].data();
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            changed.wait(lock, [this] { return stopping || asked > done; });
            if (stopping)
                return;
            lock.unlock();
            size_t allocations = 0;
            size_t locks = 0;
            {
                AllocationScope scope;
                effect->processReplacing(effect, nullptr, pointers, 128);
                allocations = scope.count();
                locks = scope.lockCount();
            }
            double sum = 0;
            for (float x : buffers[0])
                sum += double(x) * x;
            lock.lock();
            lastLevel = std::sqrt(sum / 128);
            lastAllocations = allocations;
            lastLocks = locks;
            ++done;
            changed.notify_all();
        }
    }

    AEffect* effect;
    std::mutex mutex;
    std::condition_variable changed;
    int asked = 0;
    int done = 0;
    bool stopping = false;
    double lastLevel = 0;
    size_t lastAllocations = 0;
    size_t lastLocks = 0;
    std::thread thread;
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
    EXPECT_LE(firstLoud.load(), handed + 4)
        << levels[size_t(sent)] << " " << levels[size_t(sent) + 1] << " " << levels[size_t(sent) + 2];
}

TEST_F(MorvaEditorAudio, AnOnScreenNoteSoundsInTheVeryNextBlockWithoutAllocating)
{
    start(48000.0f, 128);
    Keyboard keyboard;
    MorvaEditor editor(morva.get());
    SteppedAudio audio(morva->getAeffect());
    double level = 0;
    size_t allocations = 0;
    size_t locks = 0;
    for (int i = 0; i < 4; ++i)
    {
        audio.block(level, allocations, locks);
        ASSERT_LT(level, 1e-6);
    }
    VstMidiEvent note = midi(0x90, 60, 110);
    editor.sendMIDIEventToPlugIn(&keyboard, &note);
    audio.block(level, allocations, locks);
    EXPECT_GT(level, 1e-5) << "the block after the note is silent";
    EXPECT_EQ(allocations, 0u);
    if (AllocationScope::countsLocks())
    {
        EXPECT_EQ(locks, 0u);
    }
    VstMidiEvent off = midi(0x80, 60, 0);
    editor.sendMIDIEventToPlugIn(&keyboard, &off);
    audio.block(level, allocations, locks);
    EXPECT_EQ(allocations, 0u);
}

TEST_F(MorvaEditorAudio, AProgramChangeReachesTheOnScreenControlsOfEveryPart)
{
    start(48000.0f, 128);
    Keyboard keyboard;
    EditorWithKeyboard editor(morva.get(), &keyboard);
    AEffEditor* own = morva->getEditor();
    morva->setEditor(&editor);
    morva->setProgram(5);
    morva->setEditor(own);
    // The keyboard is of part 1; the editor hands each control its own channel's events.
    const int channel = morva->getChannelForPart(0);
    ASSERT_FALSE(keyboard.heard.empty());
    EXPECT_EQ(keyboard.heard.back(), std::make_pair(uint8_t(0xC0 | channel), uint8_t(5)));
    for (const auto& [status, data] : keyboard.heard)
        EXPECT_EQ(status & 0x0F, channel);
}

// Program changes arriving as MIDI on the audio thread while the open editor idles and
// reloads its controls, which read the current program's number.
TEST_F(MorvaEditorAudio, MidiProgramChangesWhileTheEditorIdles)
{
    start(48000.0f, 64);
    ASSERT_EQ(morva->dispatcher(effEditOpen, 0, 0, nullptr, 0.0f), 1);
    std::atomic<bool> done{false};
    std::atomic<int> last{-1};
    std::thread audio(
        [&]
        {
            for (int i = 0; !done; ++i)
            {
                render(64, {midi(0xC0, uint8_t(i % 128), 0)});
                last = i % 128;
            }
        });
    for (int i = 0; i < 20; ++i)
        morva->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
    done = true;
    audio.join();
    morva->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(morva->getProgram(), last.load());
}
