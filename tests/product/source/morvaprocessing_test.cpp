// MIDI and audio through the instrument's host face, and the hand-over between the audio
// thread and the threads that change values while it renders.

#include "morvatestsupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{

// The messages waiting for the engine from one producer, oldest first.
std::vector<std::array<uint8_t, 4>> queued(cq7engine& engine, int producer)
{
    std::vector<std::array<uint8_t, 4>> messages;
    while (const cq7msg* m = engine.ring[producer].peek())
    {
        messages.push_back({m->msg[0], m->msg[1], m->msg[2], m->msg[3]});
        engine.ring[producer].pop();
    }
    return messages;
}

class MorvaProcessing : public MorvaTest
{
protected:
    void SetUp() override
    {
        MorvaTest::SetUp();
        start();
        for (int part = 0; part < 4; ++part)
            morva->setParameter(VstInt32(part * kNumPartParameters + kRowPartActive), 1.0f);
    }
};
} // namespace

TEST_F(MorvaProcessing, EventsMoveParametersSelectProgramsAndReachTheEngine)
{
    cq7engine& engine = morva->getEngine();
    const int64_t row100 = morva->getControllerRow(0, 100);
    ASSERT_GE(row100, 0) << "the table maps controller 100";
    const float before = morva->getCurrentProgram()->getValueReal(row100);

    // The opening data-entry burst of a host goes nowhere.
    sendMidi({midi(0xB0, 100, 5), midi(0xB0, 6, 5), midi(0xB0, 101, 5)});
    EXPECT_FLOAT_EQ(morva->getCurrentProgram()->getValueReal(row100), before);
    EXPECT_TRUE(queued(engine, 0).empty());
    VstMidiEvent seen;
    EXPECT_FALSE(morva->popEventFromEditorQueue(seen));

    sendMidi({midi(0xB0, 100, 5)});
    EXPECT_FLOAT_EQ(morva->getCurrentProgram()->getValueReal(row100), 5.0f);
    EXPECT_EQ(queued(engine, 0).size(), 1u);
    ASSERT_TRUE(morva->popEventFromEditorQueue(seen));

    VstMidiEvent tagged = midi(0xB1, 7, 100);
    tagged.midiData[3] = 9; // outside messages carry no tick offset
    sendMidi({tagged});
    EXPECT_FLOAT_EQ(morva->getCurrentProgram()->getValueReal(501 + kRowPartVolume), 100.0f);
    EXPECT_FLOAT_EQ(morva->getSound(1)[kRowPartVolume], 100.0f / 128.0f);
    const auto volume = queued(engine, 0);
    ASSERT_EQ(volume.size(), 1u);
    EXPECT_EQ(volume[0], (std::array<uint8_t, 4>{0xB1, 7, 100, 0}));

    // Channels beyond the four parts change nothing here but reach the engine unchanged.
    sendMidi({midi(0xB4, 7, 3), midi(0xBF, 7, 3)});
    for (int part = 0; part < 4; ++part)
        EXPECT_NE(morva->getCurrentProgram()->getValueReal(part * kNumPartParameters + kRowPartVolume), 3.0f);
    EXPECT_EQ(queued(engine, 0).size(), 2u);

    sendMidi({midi(0xC8, 5, 0)});
    EXPECT_EQ(morva->getProgram(), 5);
    sendMidi({midi(0xC0, 200, 0)}); // beyond the bank: ignored
    EXPECT_EQ(morva->getProgram(), 5);
}

TEST_F(MorvaProcessing, EachChannelSoundsOnItsOwnPairAndChannelFiveOnAll)
{
    for (int channel = 0; channel < 5; ++channel)
    {
        for (int part = 0; part < 4; ++part)
            morva->getEngine().chpanic(part);
        render(256);
        auto outputs = render(4096, {midi(uint8_t(0x90 | channel), 60, 100)});
        for (int pair = 0; pair < 4; ++pair)
        {
            const bool expected = channel == 4 || channel == pair;
            const double level = rms(outputs[size_t(2 * pair)]) + rms(outputs[size_t(2 * pair + 1)]);
            if (expected)
                EXPECT_GT(level, 1e-3) << "channel " << channel + 1 << " pair " << pair + 1;
            else
                EXPECT_LT(level, 1e-6) << "channel " << channel + 1 << " pair " << pair + 1;
        }
        render(64, {midi(uint8_t(0x80 | channel), 60, 0)});
    }
}

TEST_F(MorvaProcessing, OutputsSharingTheLastBufferRenderAside)
{
    constexpr VstInt32 kFrames = 1000; // longer than the scratch buffers
    std::vector<std::vector<float>> own(8, std::vector<float>(kFrames));
    std::vector<float> shared(kFrames, 0.25f);
    float* pointers[8];
    for (int i = 0; i < 8; ++i)
        pointers[i] = own[size_t(i)].data();
    pointers[2] = pointers[3] = pointers[7] = shared.data();
    sendMidi({midi(0x90, 60, 100), midi(0x93, 64, 100)});
    morva->getAeffect()->processReplacing(morva->getAeffect(), nullptr, pointers, kFrames);
    for (float sample : shared)
        ASSERT_EQ(sample, 0.25f);
    EXPECT_GT(rms(own[0]), 1e-3);
    EXPECT_GT(rms(own[6]), 1e-3);
    // The whole block was rendered, not only its first piece.
    EXPECT_GT(rms(std::vector<float>(own[0].end() - 200, own[0].end())), 1e-3);
}

TEST_F(MorvaProcessing, HostTimeIsTakenWithoutChangingTheHostsRecord)
{
    host.time.tempo = 0.0;
    host.time.flags = kVstTempoValid | kVstTransportPlaying | kVstPpqPosValid;
    render(256);
    EXPECT_EQ(host.time.tempo, 0.0);
    EXPECT_DOUBLE_EQ(morva->getEngine().tempo, 120.0);

    // Records that would stall a naive block loop, and no record at all.
    for (double tempo : {-5.0, std::nan(""), 1e300})
    {
        host.time.tempo = tempo;
        host.time.sampleRate = 0.0;
        render(512, {midi(0x90, 60, 100, 100)});
    }
    host.hasTime = false;
    auto outputs = render(512);
    EXPECT_GT(rms(outputs[0]), 0.0);
}

// Values and programs changed on the main thread while the audio thread renders reach the
// engine at a block start, and the audio thread neither waits nor races.
TEST_F(MorvaProcessing, ChangesFromAnotherThreadReachTheEngineAtABlockStart)
{
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            std::vector<std::vector<float>> buffers(8, std::vector<float>(128));
            float* pointers[8];
            for (int i = 0; i < 8; ++i)
                pointers[i] = buffers[size_t(i)].data();
            VstMidiEvent note = midi(0x90, 60, 100);
            VstEvents events{};
            events.numEvents = 1;
            events.events[0] = reinterpret_cast<VstEvent*>(&note);
            AEffect* effect = morva->getAeffect();
            while (running.load() || blocks.load() < 20)
            {
                note.midiData[0] = char(blocks.load() % 2 ? 0x80 : 0x90);
                effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0.0f);
                effect->processReplacing(effect, nullptr, pointers, 128);
                ++blocks;
            }
        });
    while (blocks.load() < 2)
        std::this_thread::yield();
    for (int round = 0; round < 200; ++round)
    {
        morva->setParameter(VstInt32(kRowPartVolume), float(round % 128) / 127.0f);
        morva->setParameter(VstInt32(2 * kNumPartParameters + kRowPartVolume), 0.5f);
        if (round % 50 == 0)
            morva->setProgram(round / 50);
        // The on-screen keyboard's road.
        VstMidiEvent key = midi(0x91, 48, 90);
        VstEvents one{};
        one.numEvents = 1;
        one.events[0] = reinterpret_cast<VstEvent*>(&key);
        morva->processEvents(&one);
    }
    morva->setParameter(VstInt32(kRowPartVolume), 77.0f / 127.0f);
    const int seen = blocks.load();
    while (blocks.load() < seen + 2)
        std::this_thread::yield();
    running = false;
    audio.join();
    EXPECT_EQ(morva->getEngine().soundBytes[0][kRowPartVolume], 77);
    EXPECT_EQ(morva->getProgram(), 3);
}

// From the moment processing is resumed the audio thread may render, before its first block
// has told which thread it is: the window's changes wait for a block start from then on.
TEST_F(MorvaProcessing, ChangesAfterResumeWaitForTheFirstBlock)
{
    for (const bool program : {false, true})
    {
        morva->dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
        morva->getProgramWithNumber(9)->setValueReal(kRowPartVolume, 21.0f);
        morva->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
        const uint8_t before = morva->getEngine().soundBytes[0][kRowPartVolume];
        std::thread window(
            [&]
            {
                if (program)
                    morva->setProgram(9);
                else
                    morva->setParameter(VstInt32(kRowPartVolume), 33.0f / 127.0f);
            });
        window.join();
        EXPECT_EQ(morva->getEngine().soundBytes[0][kRowPartVolume], before) << "program " << program;
        std::thread audio([&] { render(16); });
        audio.join();
        EXPECT_EQ(morva->getEngine().soundBytes[0][kRowPartVolume], program ? 21 : 33)
            << "program " << program;
    }
}

// The same with the window's changes and the first blocks after each resume running at once;
// under ThreadSanitizer any race between them fails the test.
TEST_F(MorvaProcessing, TheWindowsChangesRightAfterResumeDoNotRaceTheFirstBlocks)
{
    for (int round = 0; round < 8; ++round)
    {
        morva->dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
        morva->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
        std::atomic<bool> go{false};
        std::thread audio(
            [&]
            {
                while (!go.load())
                    std::this_thread::yield();
                for (int block = 0; block < 4; ++block)
                    render(64);
            });
        go = true;
        for (int i = 0; i < 40; ++i)
        {
            morva->setParameter(VstInt32(kRowPartVolume), float(i) / 127.0f);
            if (i % 20 == 0)
                morva->setProgram((round + i / 20) % 4);
        }
        audio.join();
    }
    render(16);
    EXPECT_EQ(morva->getEngine().soundBytes[0][kRowPartVolume], 39);
}

TEST_F(MorvaProcessing, AProgramChangeFromMidiLeavesTheHostRefreshToTheMainThread)
{
    ParameterHandler* seven = morva->getProgramWithNumber(7);
    seven->setValueReal(kRowPartVolume, 33.0f);
    const int updates = host.displayUpdates.load();
    render(64, {midi(0xC0, 7, 0)});
    EXPECT_EQ(morva->getProgram(), 7);
    EXPECT_EQ(morva->getEngine().soundBytes[0][kRowPartVolume], 33) << "the engine is reloaded at once";
    EXPECT_EQ(host.displayUpdates.load(), updates) << "not from the audio thread";
    // Any main-thread call of the host runs what was left.
    morva->dispatcher(effGetProgram, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(host.displayUpdates.load(), updates + 1);
    // The recall copy is the program as it was selected.
    morva->setParameter(VstInt32(kRowPartVolume), 0.0f);
    morva->recallProgram();
    EXPECT_FLOAT_EQ(morva->getCurrentProgram()->getValueReal(kRowPartVolume), 33.0f);
}

// The same held note, with and without a volume change while it sounds.
TEST_F(MorvaProcessing, AVolumeChangeReachesAHeldNote)
{
    auto play = [&](bool change)
    {
        for (int part = 0; part < 4; ++part)
            morva->getEngine().chpanic(part);
        morva->setParameter(VstInt32(kRowPartVolume), 110.0f / 127.0f);
        render(64, {midi(0x90, 60, 100)});
        if (change)
            morva->setParameter(VstInt32(kRowPartVolume), 0.0f);
        for (int block = 0; block < 160; ++block)
            render(256);
        return rms(render(1024)[0]);
    };
    const double untouched = play(false);
    const double changed = play(true);
    EXPECT_GT(untouched, 1e-3);
    EXPECT_LT(changed, untouched * 0.01);
}

// The same with the change made on another thread while the audio thread renders: it waits
// for a block start and still reaches the voice that sounds.
TEST_F(MorvaProcessing, AVolumeChangeFromAnotherThreadReachesAHeldNote)
{
    auto renderOnTheAudioThread = [&](VstInt32 frames, const std::vector<VstMidiEvent>& events = {})
    {
        std::vector<std::vector<float>> outputs;
        std::thread audio([&] { outputs = render(frames, events); });
        audio.join();
        return outputs;
    };
    morva->setParameter(VstInt32(kRowPartVolume), 110.0f / 127.0f);
    renderOnTheAudioThread(64, {midi(0x90, 60, 100)});
    for (int block = 0; block < 40; ++block)
        renderOnTheAudioThread(256);
    const double before = rms(renderOnTheAudioThread(1024)[0]);
    morva->setParameter(VstInt32(kRowPartVolume), 0.0f);
    EXPECT_GT(morva->getEngine().soundBytes[0][kRowPartVolume], 0) << "the change waits for the audio thread";
    for (int block = 0; block < 160; ++block)
        renderOnTheAudioThread(256);
    const double after = rms(renderOnTheAudioThread(1024)[0]);
    EXPECT_GT(before, 1e-3);
    EXPECT_LT(after, before * 0.01);
}

// A program change while a note sounds silences the old sound at once and the next note
// plays the new program.
TEST_F(MorvaProcessing, AProgramChangeMidNoteSwitchesTheSound)
{
    // Program 0's sound at a fifth of its part volume, whatever program 6 holds in the bank.
    ParameterHandler* first = morva->getProgramWithNumber(0);
    ParameterHandler* sixth = morva->getProgramWithNumber(6);
    sixth->restore(first->takeSnapshot());
    sixth->setValueReal(kRowPartActive, 1.0f);
    sixth->setValueReal(kRowPartVolume, first->getValueReal(kRowPartVolume) / 5.0f);
    render(64, {midi(0x90, 60, 100)});
    for (int block = 0; block < 40; ++block)
        render(256);
    const double before = rms(render(512)[0]);
    const auto switched = render(512, {midi(0xC0, 6, 0, 100)});
    EXPECT_GT(before, 1e-3);
    EXPECT_LT(rms(switched[0]), 1e-6) << "the held note stops in the block the change arrives in";
    EXPECT_EQ(morva->getProgram(), 6);
    render(64, {midi(0x90, 60, 100)});
    for (int block = 0; block < 40; ++block)
        render(256);
    const double after = rms(render(512)[0]);
    EXPECT_GT(after, 1e-5);
    EXPECT_LT(after, before * 0.5) << "the new program's quieter part volume";
}

// Effect types automated from the audio thread and from the main thread while notes play:
// each change reaches the slot at a block start, and nothing the audio thread runs is freed.
TEST_F(MorvaProcessing, EffectTypesAutomatedFromBothThreadsWhileNotesPlay)
{
    const float top = kProgramPartParameter[kRowFX1Type].maxValue;
    auto type = [&](int t) { return float(t) / top; };
    for (int part = 0; part < 4; ++part)
    {
        morva->setParameter(VstInt32(part * kNumPartParameters + kRowFX1Active), 1.0f);
        morva->setParameter(VstInt32(part * kNumPartParameters + kRowFX2Active), 1.0f);
    }
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            std::vector<std::vector<float>> buffers(8, std::vector<float>(256));
            float* pointers[8];
            for (int i = 0; i < 8; ++i)
                pointers[i] = buffers[size_t(i)].data();
            VstMidiEvent note = midi(0x94, 60, 100);
            VstEvents events{};
            events.numEvents = 1;
            events.events[0] = reinterpret_cast<VstEvent*>(&note);
            AEffect* effect = morva->getAeffect();
            for (int block = 0; running.load() || block < 40; ++block)
            {
                note.midiData[0] = char(block % 2 ? 0x84 : 0x94);
                note.midiData[1] = char(48 + block % 24);
                effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0.0f);
                // Host automation that arrives on the audio thread.
                effect->setParameter(effect, VstInt32((block % 4) * kNumPartParameters + kRowFX1Type),
                                     type(block % 6));
                effect->processReplacing(effect, nullptr, pointers, 256);
                ++blocks;
            }
        });
    while (blocks.load() < 2)
        std::this_thread::yield();
    for (int round = 0; round < 120; ++round)
    {
        morva->setParameter(VstInt32((round % 4) * kNumPartParameters + kRowFX2Type), type((round / 4) % 6));
        if (round % 30 == 29)
            morva->setProgram(round / 30);
        std::this_thread::yield();
    }
    morva->setParameter(VstInt32(2 * kNumPartParameters + kRowFX2Active), 1.0f);
    morva->setParameter(VstInt32(2 * kNumPartParameters + kRowFX2Type), type(4));
    const int seen = blocks.load();
    while (blocks.load() < seen + 2)
        std::this_thread::yield();
    running = false;
    audio.join();
    cq7engine& engine = morva->getEngine();
    EXPECT_EQ(engine.fx[2][1], &engine.delay[2][1]);
}

// Another thread changes every part value over and over while blocks render: no block applies
// more than its share of the changes, and once the flood stops every value reaches the engine
// as last set within the blocks it takes to apply them all.
TEST_F(MorvaProcessing, AParameterFloodIsAppliedABoundedShareAtATime)
{
    constexpr int32_t kBound = Morva::kEngineChangesPerBlock;
    constexpr int kBlocksToDrain = int(kNumProgramParameters / kBound) + 2;
    std::atomic<bool> flooding{true};
    std::atomic<bool> firstRoundSent{false};
    std::atomic<int> blocks{0};
    int mostInABlock = 0;
    int inLastBlock = -1;
    std::thread audio(
        [&]
        {
            std::vector<std::vector<float>> buffers(8, std::vector<float>(64));
            float* pointers[8];
            for (int i = 0; i < 8; ++i)
                pointers[i] = buffers[size_t(i)].data();
            AEffect* effect = morva->getAeffect();
            auto block = [&]
            {
                effect->processReplacing(effect, nullptr, pointers, 64);
                inLastBlock = morva->getEngineChangesInLastBlock();
                mostInABlock = std::max(mostInABlock, inLastBlock);
                ++blocks;
            };
            block();
            // A whole round waits at the next block start, more than the block may take.
            while (!firstRoundSent.load())
                std::this_thread::yield();
            while (flooding.load())
                block();
            for (int n = 0; n < kBlocksToDrain; ++n)
                block();
        });
    while (blocks.load() < 1)
        std::this_thread::yield();
    std::vector<float> last(static_cast<size_t>(kMultiOffset));
    uint32_t seed = 7;
    for (int round = 0; round < 3 || blocks.load() < 40; ++round)
    {
        for (int64_t index = 0; index < kMultiOffset; ++index)
        {
            seed = seed * 1664525u + 1013904223u;
            last[size_t(index)] = float(seed >> 8) / float(1u << 24);
            morva->setParameter(VstInt32(index), last[size_t(index)]);
        }
        firstRoundSent = true;
    }
    flooding = false;
    audio.join();

    EXPECT_EQ(mostInABlock, kBound) << "the flood filled blocks, and none took more";
    EXPECT_EQ(inLastBlock, 0) << "everything was applied before the last block";
    int wrong = 0;
    for (int64_t index = 0; index < kMultiOffset; ++index)
    {
        const int64_t row = index % kNumPartParameters;
        if (row == kRowInputLeft || row == kRowInputRight)
            continue;
        const float expected = morva->convertNormalToRealValue(index, last[size_t(index)]) / 128.0f;
        const float given = morva->getSound(int32_t(index / kNumPartParameters))[row];
        if (std::fabs(given - expected) > 1e-5f && ++wrong <= 5)
            ADD_FAILURE() << "index " << index << ": the engine has " << given * 128.0f << ", last set "
                          << expected * 128.0f;
    }
    EXPECT_EQ(wrong, 0);
}
