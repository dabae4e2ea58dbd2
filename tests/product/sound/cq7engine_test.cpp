/*
 * Tests the synthesizer engine by its sound. Most tests build a cq7engine with makeEngine(), pass
 * events and blocks through render() and measure the loudness, pitch or first audible sample of
 * the eight outputs, where part p plays on outputs 2p and 2p + 1. The engine keeps its state
 * between renders, so a second render() goes on where the first stopped, with event times counted
 * from zero again. The global operator new and delete are replaced for the whole program, and two
 * atomics shared with operator new let two tests prove that rendering allocates nothing.
 */
#include "cq7engine.h"
#include "hosttime.h"
#include "morvaparametertables.h"
#include "signalmeasure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <vector>

// Counts allocations while a test has armed it, to show process() allocates nothing.
namespace
{
// Armed only around the calls under test and disarmed before the checks, because vectors, the
// engine's construction and the test library's reports may allocate as well.
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};
} // namespace

void* operator new(std::size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    // operator new must return a non-null pointer even for size 0, and malloc(0) may return null,
    // so at least one byte is asked for.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
// Out of line, so the compiler does not pair a visible malloc with an inlined delete.
[[gnu::noinline]] void releaseBlock(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p) noexcept
{
    releaseBlock(p);
}
void operator delete[](void* p) noexcept
{
    releaseBlock(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    releaseBlock(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    releaseBlock(p);
}

namespace
{
constexpr int kRate = 44100;
// Magnitude of the tiny signal on inactive outputs. Silence checks allow for it instead of asking
// for zero.
constexpr float kDither = 1e-12f;

// The time is a sample position counted from the start of one render() call, not the offset within
// a block that sendmsg() takes.
struct Event
{
    int time;
    uint8_t msg[4];
};

using Channels = std::vector<std::vector<float>>;

// Rows take value / 128, so 1/128 stores a 1 and switches the part on. Parts not listed keep the
// state the engine starts with.
std::unique_ptr<cq7engine> makeEngine(std::initializer_list<int> activeParts = {0})
{
    auto e = std::make_unique<cq7engine>();
    for (int p : activeParts)
        e->update(p, kRowPartActive, 1.0f / 128.0f);
    return e;
}

// Offline render: events at absolute sample times, eight channels out, in blocks of `block`.
Channels render(cq7engine& e, const std::vector<Event>& events, int length, int block = 256,
                const HostTime* time = nullptr)
{
    Channels out(8, std::vector<float>(size_t(length)));
    // This index only moves forward, so the events must be sorted by time. Those at or after
    // length are never sent.
    size_t next = 0;
    for (int at = 0; at < length; at += block)
    {
        const int n = std::min(block, length - at);
        // Sends just the events that fall into this block, with offsets from 0 to n − 1: at block
        // size 64 an event at 1000 goes out with the block at 960 as offset 40.
        while (next < events.size() && events[next].time < at + n)
        {
            e.sendmsg(events[next].time - at, events[next].msg);
            ++next;
        }
        float* ptr[8];
        for (int c = 0; c < 8; ++c)
            ptr[c] = out[size_t(c)].data() + at;
        e.process(ptr, nullptr, n, time);
    }
    return out;
}

Event on(int t, int note, int part = 0)
{
    return {t, {uint8_t(0x90 | part), uint8_t(note), 100, 0}};
}
Event off(int t, int note, int part = 0)
{
    return {t, {uint8_t(0x80 | part), uint8_t(note), 64, 0}};
}
Event cc(int t, int num, int val, int part = 0)
{
    return {t, {uint8_t(0xB0 | part), uint8_t(num), uint8_t(val), 0}};
}

// The limit of 1e-9 lies a thousand times above the dither, so dither never counts as an onset; -1
// means that nothing was heard.
int firstAboveDither(const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > 1e-9f)
            return int(i);
    return -1;
}

TEST(Engine, Note69PlaysAt440HzOnPartZeroOutputsAtEveryRate)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        auto e = makeEngine();
        e->setRate(rate);
        const int n = int(rate);
        const Channels out = render(*e, {on(0, 69)}, n);
        double best = 0, bestHz = 0;
        const double w = 2.0 * M_PI / rate;
        // Correlates the output with a cosine and a sine at each trial frequency, in steps of 0.05
        // Hz, and keeps the strongest. The hypotenuse makes the result independent of phase, and
        // the first 4096 samples are left out to skip the start of the note.
        for (double hz = 435.0; hz <= 445.0; hz += 0.05)
        {
            double re = 0, im = 0;
            for (int i = 4096; i < n; ++i)
                re += out[0][size_t(i)] * std::cos(w * hz * i),
                    im += out[0][size_t(i)] * std::sin(w * hz * i);
            if (const double m = std::hypot(re, im); m > best)
                best = m, bestHz = hz;
        }
        EXPECT_NEAR(bestHz, 440.0, 0.1) << rate;
        EXPECT_GT(rms(out[0], 4096, n), 0.005);
        EXPECT_GT(rms(out[1], 4096, n), 0.005);
        for (int c = 2; c < 8; ++c)
            for (float v : out[size_t(c)])
                ASSERT_LE(std::fabs(v), kDither);
    }
}

// A message sent ahead sounds at its frame, also in a host's block far longer than the
// pieces it is rendered in; one timed far beyond its block waits no longer than kMaxLate
// past that block's end.
TEST(Engine, MessagesSentAheadWaitForTheirSample)
{
    constexpr int kPiece = 256;
    const struct
    {
        int offset;
        int hostBlock; // frames of the host's block, rendered in pieces; 0: one piece
        int onset;
    } cases[] = {
        {300, 0, 300},
        {5000, 0, 5000},
        {100000, 200000, 100000},
        {std::numeric_limits<int>::max(), 0, kPiece + int(cq7engine::kMaxLate)},
        {std::numeric_limits<int>::max(), 200000, 200000 + int(cq7engine::kMaxLate)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.offset);
        auto e = makeEngine();
        const uint8_t msg[4] = {0x90, 69, 100, 0};
        e->sendmsg(c.offset, msg);
        const int length = c.onset + 4096;
        Channels out(8, std::vector<float>(size_t(length)));
        for (int at = 0; at < length; at += kPiece)
        {
            float* ptr[8];
            for (int ch = 0; ch < 8; ++ch)
                ptr[ch] = out[size_t(ch)].data() + at;
            // The last argument tells how many frames of the host's block are left, counting this
            // piece: for 200000 frames it is 200000, then 199744, and 0 once the block is over. It
            // moves the limit for late messages from the end of the piece to the end of the host's
            // block.
            e->process(ptr, nullptr, std::min(kPiece, length - at), nullptr, std::max(0, c.hostBlock - at));
        }
        EXPECT_EQ(firstAboveDither(out[0]), c.onset);
    }
}

TEST(Engine, OnsetIsSampleAccurateAtEveryBlockSize)
{
    for (int block : {1, 64, 1024})
        for (int at : {0, 37, 1000, 1500})
        {
            auto e = makeEngine();
            const Channels out = render(*e, {on(at, 69)}, 4096, block);
            EXPECT_EQ(firstAboveDither(out[0]), at) << "block " << block;
        }
}

TEST(Engine, NoteOffSentBeforeAnEmptyBlockStillEndsTheNote)
{
    auto e = makeEngine();
    render(*e, {on(0, 69)}, 4096);
    const uint8_t release[4] = {0x80, 69, 64, 0};
    e->sendmsg(0, release);
    // Neither empty call may lose the queued release, whether the output array itself or the
    // pointers in it are null.
    e->process(nullptr, nullptr, 0, nullptr);
    float* none[8] = {};
    e->process(none, nullptr, 0, nullptr);
    const Channels out = render(*e, {}, kRate);
    EXPECT_LT(rms(out[0], kRate - 4096, kRate), 1e-6);
}

TEST(Engine, SustainHoldsReleasesUntilThePedalComesUp)
{
    auto e = makeEngine();
    // The key is played twice under the pedal, so two releases are held back; the quiet end after
    // the pedal comes up shows that neither note was forgotten.
    const Channels held =
        render(*e, {cc(0, 64, 127), on(0, 69), off(2000, 69), on(3000, 69), off(4000, 69)}, kRate);
    EXPECT_GT(rms(held[0], kRate - 4096, kRate), 0.005);
    const Channels after = render(*e, {cc(0, 64, 0)}, kRate);
    EXPECT_LT(rms(after[0], kRate - 4096, kRate), 1e-6);
}

TEST(Engine, VoiceLimitFadesTheStolenVoice)
{
    const double c4 = 261.626, e4 = 329.628;
    struct Case
    {
        float voicesNorm;
        bool oldKept;
    };
    // The setting is the number of voices less one, over 256, so 0.0 leaves a single voice and the
    // second note must take it from the first.
    for (const Case& k : {Case{0.0f, false}, Case{1.0f, true}})
    {
        auto e = makeEngine();
        e->update(4, kMultiNumberOfVoices, k.voicesNorm);
        const Channels out = render(*e, {on(0, 60), on(8192, 64)}, 8192 + 16384);
        const double oldPart = amplitudeAt(out[0], c4, kRate, 8192 + 1024, 8192 + 16384);
        const double newPart = amplitudeAt(out[0], e4, kRate, 8192 + 1024, 8192 + 16384);
        EXPECT_GT(newPart, 1e-3);
        if (k.oldKept)
            EXPECT_GT(oldPart, 0.3 * newPart);
        else
            EXPECT_LT(oldPart, 1e-3 * newPart);
        if (!k.oldKept)
        {
            // A fade, not a cut: the old voice is still heard in the chunk after the steal.
            const Channels alone = render(*makeEngine(), {on(8192, 64)}, 8192 + 64);
            // The other render has the second note without the first, so the difference over its
            // first 16 samples is what remains of the old voice.
            double diff = 0;
            for (int i = 8192; i < 8192 + 16; ++i)
                diff = std::max(diff, double(std::fabs(out[0][size_t(i)] - alone[0][size_t(i)])));
            EXPECT_GT(diff, 1e-3);
        }
    }
}

TEST(Engine, PanicStopsEveryVoiceAndAllNotesOffReleasesOnePart)
{
    auto e = makeEngine({0, 1});
    const auto active = [&]
    {
        int n = 0;
        for (const cq7voice& v : e->voices)
            n += e->voiceActive(v) ? 1 : 0;
        return n;
    };
    render(*e, {on(0, 60, 0), on(0, 64, 1)}, 4096);
    e->allNotesOff(1);
    e->allNotesOff(7); // no such part
    const Channels later = render(*e, {}, kRate);
    EXPECT_GT(rms(later[0], kRate - 4096, kRate), 0.005) << "part 0 keeps its note";
    EXPECT_GT(rms(later[2], 0, 256), 1e-4) << "a release, not a cut";
    EXPECT_LT(rms(later[2], kRate - 4096, kRate), 1e-6);

    render(*e, {on(0, 67, 1)}, 4096);
    // These are the held 60 of part 0 and the new 67 of part 1; the released 64 has given its
    // voice back by now.
    ASSERT_EQ(active(), 2);
    e->panic();
    EXPECT_EQ(active(), 0);
    const Channels stopped = render(*e, {}, 256);
    for (int c = 0; c < 4; ++c)
        EXPECT_LT(rms(stopped[size_t(c)], 0, 256), 1e-9) << c;
}

TEST(Engine, GetValueRealAnswersRowsAndPatternCells)
{
    auto e = makeEngine();
    e->update(0, kRowOsc2WaveAmount, 77.0f / 128.0f);
    EXPECT_EQ(e->getValueReal(0, 30), 77.0f);
    // The 80 pattern rows show the pattern the arpeggiator plays, cell by cell.
    for (int cell = 0; cell < 80; ++cell)
        EXPECT_EQ(e->getValueReal(0, 348 + cell), e->arp[0].getValueReal(cell)) << cell;
    for (const auto& [part, row] : {std::pair{-1, 30}, {4, 30}, {0, -1}, {0, 501}})
        EXPECT_EQ(e->getValueReal(part, row), 0.0f) << part << " " << row;
    // No user wavetables: setting one changes nothing.
    const float wave[256] = {1.0f};
    e->setWavetable(0, wave, 256);
    e->setWavetableName(0, "Mine");
    EXPECT_EQ(e->getWavetable(0), nullptr);
}

TEST(Engine, StereoOnlyLeavesOutputsThreeToEightSilent)
{
    auto e = makeEngine({0, 1, 2, 3});
    e->update(4, kMultiStereoOnly, 1.0f);
    const Channels out = render(*e, {{0, {0x94, 60, 100, 0}}}, 8192);
    EXPECT_GT(rms(out[0], 1024, 8192), 0.005);
    // Exactly zero is asked for: with stereo-only on, these outputs do not even carry the dither
    // found on inactive ones.
    for (int c = 2; c < 8; ++c)
        for (float v : out[size_t(c)])
            ASSERT_EQ(v, 0.0f);
}

TEST(Engine, AllPartsChannelReachesOnlyActiveParts)
{
    auto e = makeEngine({0, 1, 3});
    const Channels out = render(*e, {{0, {0x94, 60, 100, 0}}}, 8192);
    for (int p = 0; p < 4; ++p)
    {
        if (p == 2)
            EXPECT_LE(rms(out[size_t(2 * p)], 0, 8192), kDither);
        else
            EXPECT_GT(rms(out[size_t(2 * p)], 1024, 8192), 0.005) << "part " << p;
    }
}

TEST(Engine, InsaneHostTimingNeverHangsAndStaysFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double tempo, ppq, samples;
        bool playing;
    };
    // Only the first case is ordinary host time. The others hold NaN, infinite, zero, negative or
    // extreme values, and the note must still be heard through them.
    for (const Case& k : {Case{120, 0, 0, true}, Case{nan, nan, 0, true}, Case{-1, 0, 0, false},
                          Case{1e9, 1e300, 0, true}, Case{inf, 0, nan, false}, Case{0, 1e-300, -inf, true}})
    {
        auto e = makeEngine();
        const HostTime t = HostTime::make(k.playing, k.tempo, k.ppq, k.samples);
        const Channels out = render(*e, {on(0, 69)}, 8192, 512, &t);
        for (float v : out[0])
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_GT(rms(out[0], 1024, 8192), 0.005);
    }
}

TEST(Engine, NanRowsAreSanitisedBeforeTheVoicesSeeThem)
{
    auto e = makeEngine();
    std::vector<float> bad(kNumPartParameters, std::numeric_limits<float>::quiet_NaN());
    bad[kRowPartActive] = 1.0f / 128.0f;
    bad[kRowOsc1Detune] = 1e30f;
    bad[kRowOsc1BendRange] = -3.0f;
    // setsound() cleans the caller's rows in place: the loop below finds them finite afterwards,
    // besides checking the stored bytes. The 1e30 is held at 127 and the −3 at 0.
    e->setsound(0, bad.data());
    for (int r = 0; r < kNumPartParameters; ++r)
    {
        ASSERT_LE(e->soundBytes[0][r], 127);
        ASSERT_TRUE(std::isfinite(bad[size_t(r)]));
    }
    EXPECT_EQ(e->soundBytes[0][5], 127);
    EXPECT_EQ(e->soundBytes[0][6], 0);
    e->update(0, kRowOsc1Shape, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(e->soundBytes[0][10], uint8_t(kProgramPartParameter[10].minValue));
    const Channels out = render(*e, {on(0, 69)}, 4096);
    for (float v : out[0])
        ASSERT_TRUE(std::isfinite(v));
}

TEST(Engine, InactiveOutputsCarryOnlyTheDither)
{
    auto e = makeEngine();
    const Channels out = render(*e, {on(0, 69)}, 4096);
    // Each sample must have just this magnitude, with either sign, so an output of plain zeros
    // would fail as well.
    for (int c = 2; c < 8; ++c)
        for (float v : out[size_t(c)])
            ASSERT_EQ(std::fabs(v), kDither);
}

TEST(Engine, VelocityZeroNoteOnEndsTheNote)
{
    auto e = makeEngine();
    const Channels out = render(*e, {on(0, 69), {4096, {0x90, 69, 0, 0}}}, kRate);
    EXPECT_LT(rms(out[0], kRate - 4096, kRate), 1e-6);
}

TEST(Engine, PitchBendMovesTheNoteByTheBendRange)
{
    struct Case
    {
        uint8_t lsb, msb;
        double semitones;
    };
    // The wheel position is msb × 128 + lsb with 8192 in the middle. The top, 127 × 128 + 127 =
    // 16383, falls one short of 16384, so it bends by slightly less than two semitones, about
    // 1.9998.
    for (const Case& k : {Case{0, 0, -2.0}, Case{0, 64, 0.0}, Case{127, 127, 2.0 * (16383.0 / 8192.0 - 1.0)}})
    {
        auto e = makeEngine();
        const Channels out = render(*e, {{0, {0xE0, k.lsb, k.msb, 0}}, on(0, 69)}, kRate);
        const double expected = 440.0 * std::exp2(k.semitones / 12.0);
        EXPECT_NEAR(peakFrequency(out[0], kRate, expected - 5, expected + 5, 0.05, 4096, size_t(kRate)),
                    expected, 0.15);
    }
}

TEST(Engine, MonoReturnsToTheHeldNote)
{
    const double c4 = 261.626, e4 = 329.628;
    struct Case
    {
        std::vector<Event> events;
        double heard, gone;
    };
    // Releasing the newer key brings back the older one still held; releasing the older one leaves
    // the newer sounding.
    const std::vector<Case> cases = {
        {{on(0, 60), on(4096, 64), off(8192, 64)}, c4, e4},
        {{on(0, 60), on(4096, 64), off(8192, 60)}, e4, c4},
    };
    for (const Case& k : cases)
    {
        auto e = makeEngine();
        e->update(0, kRowAllocation, 1.0f / 128.0f);
        const Channels out = render(*e, k.events, 8192 + 16384);
        const double heard = amplitudeAt(out[0], k.heard, kRate, 8192 + 1024, 8192 + 16384);
        EXPECT_GT(heard, 1e-3);
        EXPECT_LT(amplitudeAt(out[0], k.gone, kRate, 8192 + 1024, 8192 + 16384), 0.05 * heard);
    }
}

TEST(Engine, UnisonIsLimitedByThePolyphony)
{
    struct Case
    {
        float voicesNorm;
        int expected;
    };
    // A unison value of 5 asks for six voices, one more than the number stored. A voice setting of
    // 2/256 allows three, so the note gets three; with the full setting it gets all six.
    for (const Case& k : {Case{2.0f / 256.0f, 3}, Case{1.0f, 6}})
    {
        auto e = makeEngine();
        e->update(4, kMultiNumberOfVoices, k.voicesNorm);
        e->update(0, kRowUnisonoVoices, 5.0f / 128.0f);
        render(*e, {on(0, 69)}, 1024);
        EXPECT_EQ(e->activeVoices, k.expected);
    }
}

TEST(Engine, BassBoostLiftsLowsByTheShelfGain)
{
    auto e = makeEngine();
    e->update(0, kRowInput, 1.0f / 128.0f);
    e->update(0, kRowBassBoost, 1.0f / 128.0f);
    const int n = 8192;
    // A constant input is the lowest frequency there is, so it takes the whole shelf gain: 0.1
    // settles at 0.1 × 3.078125, about 0.308. The last sample is measured because the filter needs
    // time to get there.
    std::vector<float> dc(n, 0.1f);
    float* in[2] = {dc.data(), dc.data()};
    Channels out(8, std::vector<float>(n));
    float* ptr[8];
    for (int c = 0; c < 8; ++c)
        ptr[c] = out[size_t(c)].data();
    e->process(ptr, in, n, nullptr);
    EXPECT_NEAR(out[0][n - 1] / 0.1, 1.0 + 2.078125, 1e-3);
    EXPECT_NEAR(out[2][n - 1], 0.0, kDither); // a part without the input switched on
}

TEST(Engine, NotesFromASecondThreadAreAllPlayedAndReleased)
{
    auto e = makeEngine();
    std::atomic<bool> done{false};
    std::thread keyboard(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                const uint8_t noteOn[4] = {0x90, uint8_t(40 + i % 40), 100, 0};
                const uint8_t noteOff[4] = {0x80, uint8_t(40 + i % 40), 64, 0};
                // sendmsg() answers false when it did not take the message. Trying again makes
                // sure that no note-off is lost, which would leave a note sounding in the tail.
                while (!e->sendmsg(0, noteOn, 1))
                    std::this_thread::yield();
                while (!e->sendmsg(0, noteOff, 1))
                    std::this_thread::yield();
            }
            done = true;
        });
    std::vector<float> buffer(8 * 64);
    float* ptr[8];
    for (int c = 0; c < 8; ++c)
        ptr[c] = buffer.data() + c * 64;
    while (!done)
        e->process(ptr, nullptr, 64, nullptr);
    keyboard.join();
    // The flag only says that the last message was handed over, so it may still be waiting; this
    // render plays it and then lets the releases die away.
    const Channels tail = render(*e, {}, kRate);
    EXPECT_LT(rms(tail[0], kRate - 4096, kRate), 1e-6);
}

TEST(Engine, ProcessAllocatesNothing)
{
    auto e = makeEngine({0, 1});
    std::vector<Event> events = {on(0, 60),     on(10, 64, 1),           cc(20, 64, 127),
                                 cc(30, 1, 90), {40, {0xE0, 0, 100, 0}}, {50, {0xD0, 70, 0, 0}},
                                 off(60, 60),   cc(70, 64, 0),           {80, {0x94, 67, 90, 0}}};
    for (int i = 0; i < 300; ++i)
        events.push_back(on(100 + i, 30 + i % 60));
    Channels out(8, std::vector<float>(4096));
    float* ptr[8];
    for (int c = 0; c < 8; ++c)
        ptr[c] = out[size_t(c)].data();
    for (const Event& ev : events)
        e->sendmsg(ev.time, ev.msg);
    // Buffers and messages are ready by now, so the count covers process() alone, once with a full
    // block and once with an empty one.
    gAllocations = 0;
    gCounting = true;
    e->process(ptr, nullptr, 4096, nullptr);
    e->process(ptr, nullptr, 0, nullptr);
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

TEST(Engine, ArpeggiatorAllocatesNothing)
{
    auto e = makeEngine({0, 1});
    e->update(0, kRowArpActive, 1.0f / 128.0f);
    e->update(1, kRowArpActive, 1.0f / 128.0f);
    e->update(1, kRowArpPattern, 12.0f / 128.0f); // chord stabs
    Channels out(8, std::vector<float>(512));
    float* ptr[8];
    for (int c = 0; c < 8; ++c)
        ptr[c] = out[size_t(c)].data();
    gAllocations = 0;
    gCounting = true;
    for (int block = 0; block < 200; ++block)
    {
        const uint8_t noteOn[4] = {uint8_t(0x90 | (block & 1)), uint8_t(40 + block % 30), 100, 0};
        // Here the messages are sent while counting, so sendmsg() is held to the same rule. Keys
        // alternate between the two parts and none is released.
        if (block < 40)
            e->sendmsg(block, noteOn);
        e->process(ptr, nullptr, 512, nullptr);
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    // Without sounding voices a count of zero would prove little.
    EXPECT_GT(e->activeVoices, 0);
}
} // namespace

// Each engine draws its noise from a register of its own, seeded alike: an instance sounds
// the same whether or not other instances in the process play noise at the same time.
TEST(Engine, NoiseDoesNotDependOnOtherEngines)
{
    // The three oscillators are turned down so that the comparison rests on the noise.
    auto noisy = [](cq7engine& e)
    {
        e.update(0, kRowNoiseLevel, 100.0f / 128.0f);
        for (int row : {kRowOsc1Level, kRowOsc2Level, kRowOsc3Level})
            e.update(0, row, 0.0f);
    };
    auto alone = makeEngine();
    noisy(*alone);
    const Channels expected = render(*alone, {on(0, 60)}, 8192);

    auto engine = makeEngine();
    auto other = makeEngine();
    noisy(*engine);
    noisy(*other);
    // This engine starts ahead and then renders between the blocks of the one under test; a noise
    // register shared by both would be moved on by it and change the samples.
    render(*other, {on(0, 64)}, 4096);
    Channels out(8, std::vector<float>(8192));
    engine->sendmsg(0, on(0, 60).msg);
    for (int at = 0; at < 8192; at += 256)
    {
        float* ptr[8];
        for (int c = 0; c < 8; ++c)
            ptr[c] = out[size_t(c)].data() + at;
        engine->process(ptr, nullptr, 256, nullptr);
        render(*other, {}, 256);
    }
    EXPECT_EQ(out, expected);
    EXPECT_GT(*std::max_element(expected[0].begin(), expected[0].end()), 0.01f) << "the noise is heard";
}
