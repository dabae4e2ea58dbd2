#include "cq7engine.h"
#include "hosttime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The arpeggiator as the engine drives it: onsets in rendered audio against the host's clock.
namespace
{
constexpr double kRate = 44100.0;

void setRow(cq7engine& e, int part, int row, int value)
{
    e.update(part, row, float(value) / 128.0f);
}

// The first part active, its arpeggiator on at 1/16 with the shortest notes and a quick release, so
// every step is a note that starts after silence.
std::unique_ptr<cq7engine> makeArpEngine(int part = 0)
{
    auto e = std::make_unique<cq7engine>();
    setRow(*e, part, kRowPartActive, 1);
    setRow(*e, part, kRowAERelease, 0); // amplitude release
    setRow(*e, part, kRowArpActive, 1); // Arp Active
    setRow(*e, part, kRowArpLength, 4); // Arp Length 1/16
    for (int s = 0; s < 16; ++s)
        setRow(*e, part, 381 + 2 * s, 1); // user pattern lengths: two ticks
    return e;
}

// Where the host stands at a block: playing or not, its tempo and its song position.
struct Transport
{
    bool playing;
    double tempo;
    double samplePos;
};

using Host = std::function<Transport(int64_t sample)>;

// Renders in blocks, asking the host for its transport each block, and finds the samples where
// a note starts after a silent stretch on the part's left output.
struct Rendering
{
    std::vector<int64_t> onsets;
    std::vector<float> left; // kept when asked for

    void render(cq7engine& e, int64_t length, int block, const Host& host, int part = 0, bool keep = false,
                const std::function<void(int64_t)>& beforeBlock = nullptr)
    {
        std::vector<float> buffers(size_t(8 * block));
        float* out[8];
        for (int c = 0; c < 8; ++c)
            out[c] = buffers.data() + c * block;
        for (int64_t at = 0; at < length; at += block)
        {
            if (beforeBlock)
                beforeBlock(at);
            const int n = int(std::min<int64_t>(block, length - at));
            const Transport t = host(at);
            const HostTime time =
                HostTime::make(t.playing, t.tempo, t.samplePos * t.tempo / (60.0 * kRate), t.samplePos);
            e.process(out, nullptr, n, &time);
            for (int i = 0; i < n; ++i)
            {
                const float x = out[2 * part][i];
                if (keep)
                    left.push_back(x);
                if (std::fabs(x) > 1e-9f)
                {
                    if (quiet >= 64)
                        onsets.push_back(at + i);
                    quiet = 0;
                }
                else
                    ++quiet;
            }
        }
    }
    int64_t quiet = 1 << 30;
};

void noteAt(cq7engine& e, int64_t& pendingAt, int64_t blockStart, int block, uint8_t status, uint8_t note)
{
    if (pendingAt >= blockStart && pendingAt < blockStart + block)
    {
        const uint8_t m[4] = {status, note, 100, 0};
        e.sendmsg(int(pendingAt - blockStart), m);
        pendingAt = -1;
    }
}

TEST(EngineArpeggiator, OnsetsFollowTheClockStoppedAndPlaying)
{
    struct Case
    {
        double tempo;
        bool playing;
        int block;
        double samplesPerTick; // the host's, before the engine rounds its tick period up
    };
    const std::vector<Case> cases = {
        {120, false, 4096, 918.75}, {100, false, 256, 1102.5}, {0, false, 512, 918.75}, // tempo 0 plays 120
        {120, true, 512, 918.75},   {100, true, 333, 1102.5},
    };
    for (const Case& k : cases)
    {
        auto e = makeArpEngine();
        Rendering run;
        int64_t noteOn = 1000;
        const int length = 14 * 6 * 1103;
        run.render(
            *e, length, k.block,
            [&](int64_t at) {
                return Transport{k.playing, k.tempo, double(at)};
            },
            0, false, [&](int64_t at) { noteAt(*e, noteOn, at, k.block, 0x90, 60); });
        const std::vector<int64_t>& on = run.onsets;
        ASSERT_GE(on.size(), 12u) << k.tempo;
        EXPECT_EQ(on[0], 1000) << "the first note sounds at its key";
        const double period = std::ceil(k.samplesPerTick);
        for (size_t i = 1; i < on.size(); ++i)
        {
            if (!k.playing)
            {
                // Stopped, the engine's own clock: whole tick periods from sample 0.
                EXPECT_EQ(on[i] % int64_t(period), 0) << i;
                if (i > 1)
                {
                    EXPECT_EQ(on[i] - on[i - 1], int64_t(6 * period)) << i;
                }
                continue;
            }
            // Playing, the host's song position: each step within a sample of its tick.
            const double tick = std::round(double(on[i]) / k.samplesPerTick);
            EXPECT_NEAR(double(on[i]), tick * k.samplesPerTick, 1.5) << i;
            if (i > 1)
            {
                EXPECT_EQ(tick - std::round(double(on[i - 1]) / k.samplesPerTick), 6.0) << i;
            }
        }
        if (k.playing)
        {
            const double mean = double(on.back() - on[1]) / double(on.size() - 2);
            EXPECT_NEAR(mean, 6 * k.samplesPerTick, 0.5) << k.tempo;
        }
    }
}

TEST(EngineArpeggiator, KeepsRunningWhenTheTransportStartsStopsAndLoops)
{
    auto e = makeArpEngine();
    const int64_t third = 3 * int64_t(kRate);
    Rendering run;
    int64_t noteOn = 0;
    run.render(
        *e, 3 * third, 512,
        [&](int64_t at)
        {
            if (at < third)
                return Transport{false, 120, 0};
            // Then playing from the song's start, and after that looping back to it.
            return Transport{true, 120, double((at - third) % (third / 2))};
        },
        0, false, [&](int64_t at) { noteAt(*e, noteOn, at, 512, 0x90, 60); });
    const std::vector<int64_t>& on = run.onsets;
    ASSERT_GE(on.size(), size_t(3 * third / 5514 - 4));
    // A new phase may shorten or lengthen one step by up to a tick; no step is lost.
    for (size_t i = 1; i < on.size(); ++i)
    {
        EXPECT_GE(on[i] - on[i - 1], 5 * 918) << i;
        EXPECT_LE(on[i] - on[i - 1], 7 * 919 + 2) << i;
    }
    EXPECT_GE(on.back(), 3 * third - 7 * 919);
}

TEST(EngineArpeggiator, LongRunPastSixteenBitTicks)
{
    // 999 BPM: 111 samples a tick, two arpeggiator ticks each; 70000 of them pass 65536.
    auto e = makeArpEngine();
    const int64_t length = 35000 * 111;
    Rendering run;
    int64_t noteOn = 0;
    run.render(
        *e, length, 1024,
        [](int64_t at) {
            return Transport{false, 999, double(at)};
        },
        0, false, [&](int64_t at) { noteAt(*e, noteOn, at, 1024, 0x90, 60); });
    const std::vector<int64_t>& on = run.onsets;
    ASSERT_GE(on.size(), size_t(length / 666 - 2));
    for (size_t i = 2; i < on.size(); ++i)
        ASSERT_EQ(on[i] - on[i - 1], 666) << i;
    EXPECT_GE(on.back(), length - 666);
    EXPECT_GT(e->arp[0].tick, 65536u);
}

TEST(EngineArpeggiator, TwoEnginesDoNotDisturbEachOther)
{
    // Random steps and glides: anything the two shared would change what the first one plays.
    auto setUp = [](cq7engine& e)
    {
        for (int s = 0; s < 16; ++s)
        {
            setRow(e, 0, 348 + s, s % 2 ? 7 : 0); // normal and random steps
            setRow(e, 0, 364 + s, s % 3 == 0);    // glides
        }
        setRow(e, 0, kRowArpOctaveRange, 2); // octave range
    };
    const int64_t length = 520 * 512;
    const int block = 512;
    auto play = [&](cq7engine& e, int64_t at, std::vector<int64_t>& pending, const uint8_t* notes)
    {
        for (size_t i = 0; i < pending.size(); ++i)
            noteAt(e, pending[i], at, block, 0x90, notes[i]);
    };
    const uint8_t chordA[3] = {48, 55, 60};
    const uint8_t chordB[3] = {62, 66, 69};

    auto alone = makeArpEngine();
    setUp(*alone);
    Rendering reference;
    std::vector<int64_t> pendingAlone = {100, 2000, 2100};
    reference.render(
        *alone, length, block,
        [](int64_t at) {
            return Transport{false, 120, double(at)};
        },
        0, true, [&](int64_t at) { play(*alone, at, pendingAlone, chordA); });

    auto first = makeArpEngine();
    auto second = makeArpEngine();
    setUp(*first);
    setUp(*second);
    std::vector<int64_t> pendingFirst = {100, 2000, 2100};
    std::vector<int64_t> pendingSecond = {700, 900, 5000};
    Rendering a, b;
    // Interleaved block by block, the second at another tempo and with its own chord.
    for (int64_t at = 0; at < length; at += block)
    {
        a.render(
            *first, block, block,
            [at](int64_t) {
                return Transport{false, 120, double(at)};
            },
            0, true, [&](int64_t) { play(*first, at, pendingFirst, chordA); });
        b.render(
            *second, block, block,
            [at](int64_t) {
                return Transport{false, 133, double(at)};
            },
            0, true, [&](int64_t) { play(*second, at, pendingSecond, chordB); });
    }
    ASSERT_GT(reference.onsets.size(), 20u);
    ASSERT_EQ(a.left.size(), reference.left.size());
    for (size_t i = 0; i < a.left.size(); ++i)
        ASSERT_EQ(a.left[i], reference.left[i]) << i;
}

TEST(EngineArpeggiator, AutoNotePlaysThroughTheArpeggiator)
{
    auto e = makeArpEngine();
    setRow(*e, 0, kRowAutoNote, 1);
    Rendering run;
    const Host host = [](int64_t at) { return Transport{false, 120, double(at)}; };
    run.render(*e, 12 * 5514, 512, host);
    EXPECT_GE(run.onsets.size(), 10u);
    setRow(*e, 0, kRowAutoNote, 0);
    Rendering after;
    after.quiet = 0; // the last note's tail is no onset
    after.render(*e, 12 * 5514, 512, host);
    EXPECT_TRUE(after.onsets.empty());
}
} // namespace

TEST(EngineArpeggiator, ArptickClocksTheStepsAndArpgetPlaysWhatIsQueued)
{
    auto e = makeArpEngine();
    const uint8_t noteOn[4] = {0x90, 60, 100, 0};
    e->arptick(); // the first clock switches the arpeggiator to the sound's mode
    e->arp[0].processMIDI(0, noteOn);
    e->arpget();
    EXPECT_EQ(e->arp[0].getMIDI(), nullptr) << "arpget empties every queue";
    std::vector<int> steps;
    for (int tick = 0; tick < 40; ++tick)
    {
        e->arptick();
        while (const uint8_t* m = e->arp[0].getMIDI())
            if ((m[0] & 0xF0) == 0x90 && m[2] > 0)
                steps.push_back(tick);
    }
    // 1/16 steps at 24 clock ticks a quarter note.
    ASSERT_GE(steps.size(), 5u);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_EQ(steps[i] - steps[i - 1], 6) << i;

    // With the arpeggiator off a note passes through, and arpget starts its voice.
    auto plain = std::make_unique<cq7engine>();
    setRow(*plain, 0, kRowPartActive, 1);
    plain->arp[0].processMIDI(0, noteOn);
    int active = 0;
    for (const cq7voice& v : plain->voices)
        active += plain->voiceActive(v) ? 1 : 0;
    EXPECT_EQ(active, 0);
    plain->arpget();
    for (const cq7voice& v : plain->voices)
        active += plain->voiceActive(v) ? 1 : 0;
    EXPECT_EQ(active, 1);
}
