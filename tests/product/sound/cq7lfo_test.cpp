/*
 * Checks a low-frequency oscillator by running it one 16-sample chunk at a time and measuring what
 * comes out: frequency, harmonics, level, range, step order, delay and fade. Each case builds a
 * fixture that owns the shared engine state and the sound rows, writes rows, starts a note, then
 * steps. A step runs the oscillator before advancing the song position and sample counter, so each
 * chunk sees the position of its own start. Rates are read from a rendered saw by timing its
 * resets. The closing cases feed in broken host timing and out-of-range bytes, and hold the short
 * per-chunk path to the full one.
 */
#include "cq7glb.h"
#include "cq7lfo.h"
#include "cq7tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One LFO with its own sound rows, stepped chunk by chunk as a voice does: the chunk's
// position is set, then the LFO runs.
struct Lfo
{
    // The fade row starts at 64, the value for no fade. Left at 0 it would ask for a fade out that
    // reaches silence in about 0.39 s, and the tests that render longer would measure nothing.
    explicit Lfo(float rate = 44100.0f)
    {
        glb.setRate(rate);
        lfo.setglb(&glb);
        set(cq7lfo::kFadeRow, 64);
    }

    // Each row is kept twice, as the raw byte and as that byte over 128, and the two must agree
    // because both arrays go to the LFO. Row 64 becomes 0.5. A damaged byte such as 255 becomes
    // about 1.99, beyond the 127/128 of an ordinary row.
    void set(int r, int b)
    {
        bytes[r] = uint8_t(b);
        values[r] = float(b) / 128.0f;
    }
    // The scaled speed is kept because every later step passes it to the LFO again. Without
    // withSteps the LFO gets a null step table.
    void start(float speedRow, int32_t index = 0, bool withSteps = false)
    {
        speed = speedRow / 128.0f;
        lfo.start(bytes, values, index, speed, withSteps ? steps : nullptr);
    }
    // The clock moves only after the LFO has run, so the first chunk of a note is computed at the
    // position the test set. Code that calls process directly leaves the clock standing still.
    float step()
    {
        const float y = lfo.process(speed);
        glb.chunkPosition += 16.0f;
        glb.sampleCounter += 16;
        return y;
    }
    std::vector<float> render(int chunks)
    {
        std::vector<float> y(chunks);
        for (float& v : y)
            v = step();
        return y;
    }
    // One chunk is 16 samples, so 44100 Hz gives 2756.25 chunks a second.
    double chunksPerSecond() const { return glb.sampleRate / 16.0; }

    // The LFO holds a pointer to this member. A copied fixture therefore still points at the
    // original's state until setglb is called on the copy.
    cq7glb glb;
    uint8_t bytes[12] = {};
    float values[12] = {};
    uint8_t steps[18] = {};
    float speed = 0.0f;
    cq7lfo lfo;
};

// Frequency in hertz from the resets of a rendered saw, each placed where the rising line
// would have crossed +1.
double sawHz(const std::vector<float>& y, double chunksPerSecond)
{
    std::vector<double> resets;
    // Starts at 2 because the slope before a reset needs the two preceding outputs.
    for (size_t n = 2; n < y.size(); ++n)
        if (y[n] < y[n - 1])
        {
            // Interpolating between chunks keeps the timing finer than one chunk. With outputs 0.7
            // and 0.9 before the fall, the slope is 0.2 and the line would reach +1 half a chunk
            // after the second one.
            const double slope = double(y[n - 1]) - y[n - 2];
            resets.push_back(double(n - 1) + (1.0 - y[n - 1]) / slope);
        }
    // Zero stands for too few resets to measure. No caller expects 0 Hz, so the comparison that
    // follows fails instead of passing by accident.
    if (resets.size() < 3)
        return 0.0;
    // The first and last resets enclose one cycle fewer than there are resets.
    return (resets.size() - 1) / (resets.back() - resets.front()) * chunksPerSecond;
}

// The start phase row is 1 rather than 0, since 0 would draw a random phase and make the number of
// resets vary between runs.
double measureHz(float rate, float speedRow, int cycles = 4)
{
    Lfo l(rate);
    l.set(cq7lfo::kShapeRow, cq7lfo::kSaw);
    l.set(cq7lfo::kStartphaseRow, 1);
    l.start(speedRow);
    // Long enough for the slowest speed to pass its cycles.
    const double increment = l.lfo.increment;
    // The phase spans 2 per cycle, so 2 / increment is the length of a cycle in chunks. At 1/128
    // Hz and 44.1 kHz a cycle is 352,800 chunks, and the default of four cycles plus one spare
    // renders about 1.76 million. The increment must be read after start, which sets it.
    const int chunks = int((cycles + 1) * 2.0 / increment) + 8;
    return sawHz(l.render(chunks), l.chunksPerSecond());
}

// One bin of a discrete Fourier transform, left unscaled because callers use only ratios. The bin
// number is the count of whole cycles in the buffer, so a tone that doesn't fit a whole number of
// times would leak into its neighbours.
double magnitude(const std::vector<float>& y, int bin)
{
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < y.size(); ++n)
    {
        const double a = 2.0 * std::numbers::pi * bin * double(n) / double(y.size());
        re += y[n] * std::cos(a);
        im -= y[n] * std::sin(a);
    }
    return std::hypot(re, im);
}
} // namespace

// The same hertz are expected at both sample rates, so the increment has to make up for the rate.
// The rows don't follow a single curve: from 30 to 46 the rate doubles every 8 rows, and from 64
// to 126 every 12, which makes row 100 eight times row 64.
TEST(Cq7lfo, FreeSpeedsRunAtTheirFrequencies)
{
    struct Case
    {
        float speed;
        double hz;
    };
    const Case cases[] = {
        {0, 1.0 / 128}, {8, 0.125},     {14, 0.25},      {30, 1.0},
        {46, 4.0},      {64, 11.56232}, {100, 92.49861}, {126, 415.30470},
    };
    for (const float rate : {44100.0f, 48000.0f})
        for (const Case& c : cases)
            EXPECT_NEAR(measureHz(rate, c.speed), c.hz, 5e-4 * c.hz) << "speed " << c.speed << " at " << rate;
}

// Row 127 doesn't keep its hertz across sample rates: 440 at 44.1 kHz becomes 440 * 48000 / 44100
// = 478.91 at 48 kHz, a fixed advance per chunk. A row between two whole ones is interpolated
// linearly in hertz, so 30.5 gives the mean of 1.0 and about 1.0905, or 1.045 Hz. NaN plays as row
// 0.
TEST(Cq7lfo, TopAndModulatedSpeeds)
{
    struct Case
    {
        float rate;
        float speedRow;
        double hz;
    };
    const Case cases[] = {
        {44100.0f, 127.0f, 440.0},
        {48000.0f, 127.0f, 478.91156},
        {44100.0f, 256.0f, 466.16376}, // speeds above 1 stop at 1
        {44100.0f, -50.0f, 1.0 / 128}, // and below 0 at 0
        {44100.0f, kNaN, 1.0 / 128},
        {44100.0f, 30.5f, 0.5 * (1.0 + 4.0 / std::pow(1.090507733, 15))}, // halfway
    };
    for (const Case& c : cases)
        EXPECT_NEAR(measureHz(c.rate, c.speedRow), c.hz, 5e-4 * c.hz)
            << "speed row " << c.speedRow << " at " << c.rate;
}

// With the clock row on, a row stands for a note length, so the expected period depends on the
// tempo and not on the sample rate. At 90 beats a minute row 114 lasts 60 / 90 = 0.667 s.
TEST(Cq7lfo, ClockSpeedsFollowTheTempo)
{
    struct Case
    {
        float tempo;
        float speed;
        double seconds;
    };
    const Case cases[] = {
        {120.0f, 114, 0.5}, // a quarter note
        {120.0f, 96, 2.0},  // a bar
        {90.0f, 114, 60.0 / 90}, {90.0f, 96, 240.0 / 90},
        {0.0f, 114, 0.5}, // no tempo from the host plays at 120
        {kNaN, 114, 0.5},
    };
    for (const float rate : {44100.0f, 96000.0f})
        for (const Case& c : cases)
        {
            Lfo l(rate);
            l.glb.tempo = c.tempo;
            l.set(cq7lfo::kShapeRow, cq7lfo::kSaw);
            l.set(cq7lfo::kClockRow, 1);
            l.set(cq7lfo::kStartphaseRow, 1);
            l.start(c.speed);
            // Five periods leave at least the three resets that sawHz needs. If it found fewer,
            // its 0 would turn the period into infinity and the check would fail.
            const int chunks = int(5 * c.seconds * l.chunksPerSecond());
            EXPECT_NEAR(1.0 / sawHz(l.render(chunks), l.chunksPerSecond()), c.seconds, 1e-3 * c.seconds)
                << "tempo " << c.tempo << " speed " << c.speed << " at " << rate;
        }
}

TEST(Cq7lfo, SineHarmonics)
{
    // Speed 30 is 1 Hz: 4 cycles are exactly 11025 chunks at 44.1 kHz.
    Lfo l;
    l.set(cq7lfo::kStartphaseRow, 1);
    l.start(30);
    const std::vector<float> y = l.render(11025);
    // The buffer holds 4 cycles, so harmonic h lies in bin 4 * h.
    const double fundamental = magnitude(y, 4);
    struct Case
    {
        int harmonic;
        double dB;
    };
    // The sine is built from parabolas, whose odd harmonics fall with the cube of their number:
    // 1/27 is -28.63 dB and 1/125 is -41.94 dB. A true sine would fail here.
    for (const Case c : {Case{3, -28.63}, Case{5, -41.94}})
        EXPECT_NEAR(20.0 * std::log10(magnitude(y, 4 * c.harmonic) / fundamental), c.dB, 0.2)
            << "harmonic " << c.harmonic;
    // Bin 8 is the second harmonic. It stays near zero as long as the two half cycles mirror each
    // other.
    EXPECT_LT(20.0 * std::log10(magnitude(y, 8) / fundamental), -80.0);
}

TEST(Cq7lfo, ShapeStatistics)
{
    struct Case
    {
        uint32_t shape;
        double rms;
        double positive; // fraction of chunks at or above 0
    };
    // Sine has the root mean square of a parabola 1 - x², the square root of 8/15, rather than the
    // 0.707 of a true sine.
    const Case cases[] = {
        {cq7lfo::kSine, std::sqrt(8.0 / 15.0), 0.5},
        {cq7lfo::kTriangle, 1.0 / std::sqrt(3.0), 0.5},
        {cq7lfo::kSquare, 1.0, 0.5},
        {cq7lfo::kSaw, 1.0 / std::sqrt(3.0), 0.5},
    };
    for (const Case& c : cases)
    {
        Lfo l;
        l.set(cq7lfo::kShapeRow, int(c.shape));
        l.start(64);
        // The start phase is drawn at random, so the render has to be long enough for the
        // unfinished cycle not to matter. At 11.56 Hz it holds about 420 cycles, and the phase
        // moves about 0.0084 a chunk. A triangle moves twice that, 0.0168, which still puts its
        // peaks within the 0.02 allowed.
        const std::vector<float> y = l.render(100'000);
        double sum = 0.0, squares = 0.0, positive = 0.0, low = 1.0, high = -1.0;
        for (const float v : y)
        {
            sum += v;
            squares += double(v) * v;
            positive += v >= 0.0f;
            low = std::fmin(low, v);
            high = std::fmax(high, v);
        }
        const double n = double(y.size());
        EXPECT_NEAR(sum / n, 0.0, 0.01) << "shape " << c.shape;
        EXPECT_NEAR(std::sqrt(squares / n), c.rms, 0.005) << "shape " << c.shape;
        EXPECT_NEAR(positive / n, c.positive, 0.01) << "shape " << c.shape;
        EXPECT_NEAR(low, -1.0, 0.02) << "shape " << c.shape;
        EXPECT_NEAR(high, 1.0, 0.02) << "shape " << c.shape;
    }
}

TEST(Cq7lfo, SampleAndHoldChangesWhereTheCycleWraps)
{
    // The sine of the same start phase falls through 0 where the cycle wraps.
    Lfo hold, sine;
    hold.set(cq7lfo::kShapeRow, cq7lfo::kSampleHold);
    sine.set(cq7lfo::kShapeRow, cq7lfo::kSine);
    for (Lfo* l : {&hold, &sine})
    {
        l->set(cq7lfo::kStartphaseRow, 1);
        l->start(64);
    }
    const std::vector<float> h = hold.render(20'000);
    const std::vector<float> s = sine.render(20'000);
    int changes = 0;
    for (size_t n = 1; n < h.size(); ++n)
    {
        // The held value must change on exactly these chunks, so the test fails both for a change
        // inside a cycle and for a wrap that repeats the old value.
        const bool wrap = s[n - 1] >= 0.0f && s[n] < 0.0f;
        EXPECT_EQ(h[n] != h[n - 1], wrap) << "chunk " << n;
        changes += wrap;
    }
    // Guards against a render without wraps, which would satisfy the loop above. About 84 are due
    // in 20,000 chunks.
    EXPECT_GT(changes, 50);
}

TEST(Cq7lfo, RandomGlidesWithinRange)
{
    Lfo l;
    l.set(cq7lfo::kShapeRow, cq7lfo::kRandom);
    l.start(64);
    const std::vector<float> y = l.render(50'000);
    const double increment = l.lfo.increment;
    double low = 1.0, high = -1.0;
    for (size_t n = 1; n < y.size(); ++n)
    {
        // At this speed the limit is about 0.017 a chunk, while a jump from one random value to
        // the next could be as large as 2.
        ASSERT_LE(std::fabs(y[n] - y[n - 1]), 2.0 * increment + 1e-6) << "chunk " << n;
        low = std::fmin(low, y[n]);
        high = std::fmax(high, y[n]);
    }
    EXPECT_GE(low, -1.0);
    EXPECT_LE(high, 1.0);
    // A glide stuck near 0 would pass the range checks, so it must also reach well to both sides.
    EXPECT_LT(low, -0.3);
    EXPECT_GT(high, 0.3);
}

// The count byte holds one less than the number of steps played: 0 plays one step and 15 plays all
// sixteen.
TEST(Cq7lfo, StepCountSelectsTheStepsPlayed)
{
    struct Case
    {
        uint8_t count;
        int played;
    };
    for (const Case c : {Case{0, 1}, Case{3, 4}, Case{7, 8}, Case{15, 16}})
    {
        Lfo l;
        l.set(cq7lfo::kShapeRow, cq7lfo::kStep);
        l.set(cq7lfo::kStartphaseRow, 1);
        l.steps[cq7lfo::kStepCount] = c.count;
        // Every step gets a different level, so a change of output identifies the step. Byte 8 * k
        // plays as 8k / 64 - 1, from -1 for the first step to 0.875 for the last.
        for (int k = 0; k < 16; ++k)
            l.steps[cq7lfo::kFirstStep + k] = uint8_t(8 * k);
        l.start(30, 8, true);
        // Three cycles of the 1 Hz step sequence, in order of appearance.
        std::vector<float> order;
        // Runs of equal output collapse into one entry. The contour byte is left at 0, since
        // smoothing would add in-between values to the list.
        for (const float v : l.render(3 * 2757))
            if (order.empty() || order.back() != v)
                order.push_back(v);
        ASSERT_GE(order.size(), size_t(c.played)) << "count " << int(c.count);
        // The sequence must start at step 0, which the fixed start phase ensures, and return to it
        // after the last step played. The levels are multiples of 1/8, so exact comparison works.
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i], float(8 * int(i % c.played)) / 64.0f - 1.0f)
                << "count " << int(c.count) << " position " << i;
    }
}

TEST(Cq7lfo, ContourSmoothsSteps)
{
    // Peak to peak of a two-step sequence at 92.5 Hz (15 chunks a step), once settled.
    auto swing = [](uint8_t contour)
    {
        Lfo l;
        l.set(cq7lfo::kShapeRow, cq7lfo::kStep);
        l.steps[cq7lfo::kStepCount] = 1;
        l.steps[cq7lfo::kFirstStep] = 0;
        l.steps[cq7lfo::kFirstStep + 1] = 127;
        l.steps[cq7lfo::kContour] = contour;
        l.start(100, 8, true);
        const std::vector<float> y = l.render(3000);
        float low = 1.0f, high = -1.0f;
        // The first 1000 chunks, some 33 cycles, are left out so that smoothing has settled before
        // the extremes are taken.
        for (size_t n = 1000; n < y.size(); ++n)
        {
            low = std::fmin(low, y[n]);
            high = std::fmax(high, y[n]);
        }
        return high - low;
    };
    const float hard = swing(0);
    const float middle = swing(64);
    const float most = swing(127);
    // Unsmoothed, bytes 0 and 127 play as -1 and 127 / 64 - 1 = 0.984, which are 127 / 64 apart.
    EXPECT_FLOAT_EQ(hard, 127.0f / 64.0f);
    EXPECT_LT(middle, 0.95f * hard);
    EXPECT_LT(most, 0.5f * middle);
    EXPECT_GT(most, 0.0f);
}

// Speed row 0 moves the phase by less than 0.00001 a chunk, so the first output is in effect the
// shape's value at its start phase. The row covers a cycle in 128 parts, so for the saw row 32
// gives 32 / 64 - 1 = -0.5.
TEST(Cq7lfo, StartPhase)
{
    struct Case
    {
        uint32_t shape;
        int startphase;
        float first;
    };
    const Case cases[] = {
        {cq7lfo::kSaw, 32, -0.5f},   {cq7lfo::kSaw, 96, 0.5f},     {cq7lfo::kSine, 32, 1.0f},
        {cq7lfo::kSine, 64, 0.0f},   {cq7lfo::kSine, 96, -1.0f},   {cq7lfo::kTriangle, 64, 1.0f},
        {cq7lfo::kSquare, 32, 1.0f}, {cq7lfo::kSquare, 96, -1.0f},
    };
    for (const Case& c : cases)
    {
        Lfo l;
        l.set(cq7lfo::kShapeRow, int(c.shape));
        l.set(cq7lfo::kStartphaseRow, c.startphase);
        l.start(0);
        EXPECT_NEAR(l.step(), c.first, 1e-3f) << "shape " << c.shape << " at " << c.startphase;
    }
}

// The notes of one engine draw their phases one after another from its register; a fresh
// engine draws the same ones again.
TEST(Cq7lfo, WithoutStartPhaseEachNoteStartsElsewhere)
{
    std::vector<float> firsts[2];
    for (auto& engine : firsts)
    {
        Lfo l;
        l.set(cq7lfo::kShapeRow, cq7lfo::kSaw);
        for (int note = 0; note < 10; ++note)
        {
            l.start(0);
            engine.push_back(l.step());
        }
    }
    // A slow saw passes its phase on almost unchanged, so ten different outputs mean ten different
    // draws. The set drops duplicates, which makes its size the count of distinct ones.
    EXPECT_EQ(std::set<float>(firsts[0].begin(), firsts[0].end()).size(), 10u);
    EXPECT_EQ(firsts[1], firsts[0]);
}

// Fade rows below 64 fade out, those above fade in, and 64 does neither. The direction also
// decides what the delay does: before a fade in or with no fade it is silence, before a fade out
// it is time spent at full depth. Delay row 64 lasts 5000 chunks, about 1.81 s.
TEST(Cq7lfo, DelayAndFade)
{
    struct Case
    {
        int delay;       // row
        int fade;        // row
        int silent;      // chunks of silence before the LFO sounds
        double fullFor;  // seconds at full depth before a fade out
        double fadeTime; // seconds of the fade, 0 for none
        bool fadesIn;
    };
    const double chunk = 16.0 / 44100.0;
    const Case cases[] = {
        {64, 64, 5000, 0.0, 0.0, false}, // silent delay, then full depth
        {64, 70, 5000, 0.0, 0.57337, true},
        {64, 30, 0, 5000 * chunk, 3.8597, false}, // runs through the delay, then fades out
        {0, 0, 0, 0.0, 0.39157, false},
        {0, 63, 0, 0.0, 47.828, false},
        {0, 65, 0, 0.0, 0.39157, true},
        {0, 127, 0, 0.0, 44.316, true},
    };
    for (const Case& c : cases)
    {
        Lfo l;
        l.set(cq7lfo::kShapeRow, cq7lfo::kSquare); // its magnitude is the depth
        l.set(cq7lfo::kDelayRow, c.delay);
        l.set(cq7lfo::kFadeRow, c.fade);
        l.set(cq7lfo::kStartphaseRow, 16);
        l.start(46);
        // Covers the silence, the time at full depth and 1.2 times the fade, so that the end of
        // the fade and the level after it are both inside the render.
        const double total = (c.silent + 100) * chunk + c.fullFor + 1.2 * c.fadeTime + 0.1;
        const std::vector<float> y = l.render(int(total / chunk));
        int firstSound = -1, fadeStart = -1, fadeEnd = -1;
        // Seeded with the depth that precedes the fade, so that a change on the very first chunk
        // counts as its start.
        float previous = c.fadesIn ? 0.0f : 1.0f;
        for (size_t n = 0; n < y.size(); ++n)
        {
            const float depth = std::fabs(y[n]);
            ASSERT_LE(depth, 1.0f) << "chunk " << n;
            if (firstSound < 0 && depth > 0.0f)
                firstSound = int(n);
            // The depth may only rise in a fade in and only fall in a fade out. Chunks of the
            // silent delay are left out, and so are cases without a fade.
            if (c.fadeTime > 0.0 && n >= size_t(c.silent))
            {
                if (c.fadesIn)
                {
                    ASSERT_GE(depth, previous) << "chunk " << n;
                }
                else
                {
                    ASSERT_LE(depth, previous) << "chunk " << n;
                }
                if (fadeStart < 0 && depth != previous)
                    fadeStart = int(n);
                if (fadeEnd < 0 && depth == (c.fadesIn ? 1.0f : 0.0f))
                    fadeEnd = int(n);
            }
            previous = depth;
        }
        EXPECT_EQ(firstSound, c.fadesIn || c.fade == 64 ? c.silent : 0)
            << "delay " << c.delay << " fade " << c.fade;
        if (c.fade == 64)
        {
            EXPECT_EQ(std::fabs(y.back()), 1.0f);
            continue;
        }
        // Stops here when the fade never reached its end, because the -1 would otherwise enter the
        // duration below.
        ASSERT_GE(fadeEnd, 0) << "fade " << c.fade;
        if (!c.fadesIn)
        {
            EXPECT_NEAR(fadeStart * chunk, c.fullFor, 1.5 * chunk) << "fade " << c.fade;
        }
        // Both the first and the last chunk of the fade count, hence the + 1. A fade in is timed
        // from the end of the delay, a fade out from the first chunk whose depth changed.
        const double seconds = (fadeEnd - (c.fadesIn ? c.silent : fadeStart) + 1) * chunk;
        EXPECT_NEAR(seconds, c.fadeTime, 2 * chunk + 0.002 * c.fadeTime) << "fade " << c.fade;
        EXPECT_EQ(std::fabs(y.back()), c.fadesIn ? 1.0f : 0.0f) << "fade " << c.fade;
    }
}

// A synced note takes over the phase of an earlier note with the same index if that one started at
// most 16 samples before. At 17 samples, or with another index, it goes its own way.
TEST(Cq7lfo, SyncSharesThePartPhase)
{
    struct Case
    {
        int32_t firstCounter;
        uint32_t later; // samples between the first and the second note
        int32_t secondIndex;
        bool shared;
    };
    const Case cases[] = {
        {1000, 0, 0, true},         {1000, 10, 0, true},  {1000, 16, 0, true},
        {1000, 17, 0, false},       {1000, 10, 1, false}, // another part
        {INT_MAX - 7, 12, 0, true},                       // across the counter's wrap
    };
    for (const Case& c : cases)
    {
        Lfo l;
        l.set(cq7lfo::kShapeRow, cq7lfo::kSaw);
        l.set(cq7lfo::kSyncRow, 1);
        l.glb.sampleCounter = c.firstCounter;
        l.start(64, 0);
        cq7lfo second(&l.glb);
        // The sum is done unsigned because the signed counter would overflow. INT_MAX - 7 plus 12
        // comes out as a large negative number, yet the two notes are still only 12 samples apart.
        l.glb.sampleCounter = int32_t(uint32_t(c.firstCounter) + c.later);
        second.start(l.bytes, l.values, c.secondIndex, l.speed);
        float difference = 0.0f;
        // Both LFOs are run directly and the clock stands still, so the difference comes from
        // their phases alone. One chunk moves the phase by about 0.0084, well above the 0.001 that
        // separates shared from unshared.
        for (int n = 0; n < 100; ++n)
            difference = std::fmax(difference, std::fabs(l.lfo.process(l.speed) - second.process(l.speed)));
        if (c.shared)
        {
            EXPECT_LT(difference, 1e-6f) << "after " << c.later << " index " << c.secondIndex;
        }
        else
        {
            EXPECT_GT(difference, 1e-3f) << "after " << c.later << " index " << c.secondIndex;
        }
    }
}

TEST(Cq7lfo, SyncWithoutARecentNoteFollowsAFreeRunFromSampleZero)
{
    // The reference runs free from sample 0 at phase −1 (a sine with start phase 64).
    Lfo reference;
    reference.set(cq7lfo::kStartphaseRow, 64);
    reference.start(64, 11);
    for (const int32_t startAt : {16 * 700, 16 * 4321})
    {
        Lfo synced;
        synced.set(cq7lfo::kSyncRow, 1);
        synced.glb.sampleCounter = startAt;
        synced.start(64, 2);
        Lfo copy = reference;
        // The copy must use its own clock. Otherwise it would read the reference's, which its
        // steps don't advance.
        copy.lfo.setglb(&copy.glb);
        // Brings the free run to the synced note's start, 700 or 4321 chunks on. The tolerance
        // below leaves room for the rounding that so many additions gather.
        for (int n = 0; n < startAt / 16; ++n)
            copy.step();
        for (int n = 0; n < 500; ++n)
            ASSERT_NEAR(synced.step(), copy.step(), 1e-5f) << "start " << startAt << " chunk " << n;
    }
}

// With the clock on but sync off, the song position must not shift the start: row 64 puts the saw
// at 0 at the beginning of the song and 12,345 chunks into it.
TEST(Cq7lfo, ClockStartPhaseIsRelativeToTheNote)
{
    for (const float position : {0.0f, 16.0f * 12345})
    {
        Lfo l;
        l.set(cq7lfo::kShapeRow, cq7lfo::kSaw);
        l.set(cq7lfo::kClockRow, 1);
        l.set(cq7lfo::kStartphaseRow, 64);
        l.glb.chunkPosition = position;
        l.start(114);
        EXPECT_NEAR(l.step(), 0.0f, 1e-4f) << "position " << position;
    }
}

// The later note has its own engine state and another index, so no phase can pass between the two.
// They can agree only through the song position and counter copied here, and must then match
// exactly.
TEST(Cq7lfo, ClockWithSyncLocksToTheSongPosition)
{
    Lfo early, late;
    for (Lfo* l : {&early, &late})
    {
        l->set(cq7lfo::kShapeRow, cq7lfo::kSaw);
        l->set(cq7lfo::kClockRow, 1);
        l->set(cq7lfo::kSyncRow, 1);
    }
    early.start(114, 0);
    early.render(777);
    late.glb.chunkPosition = early.glb.chunkPosition;
    late.glb.sampleCounter = early.glb.sampleCounter;
    late.start(114, 1);
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ(early.step(), late.step()) << "chunk " << n;
}

// Note 64 is the centre and keytrack row 64 means no tracking. At row 96 an octave up doubles the
// rate and an octave down halves it, while row 32 turns this around. Speed row 80 lies where 12
// rows double the rate, so a ratio of 2 is like playing row 92.
TEST(Cq7lfo, KeytrackScalesTheRate)
{
    struct Case
    {
        int keytrack;
        int note;
        double ratio;
    };
    const Case cases[] = {{96, 76, 2.0}, {96, 52, 0.5}, {64, 100, 1.0}, {32, 76, 0.5}};
    const double base = measureHz(44100.0f, 80.0f);
    for (const Case& c : cases)
    {
        const float speed = cq7lfo::keytrackSpeed(80.0f / 128.0f, c.keytrack / 128.0f, c.note);
        EXPECT_NEAR(measureHz(44100.0f, speed * 128.0f) / base, c.ratio, 1e-3 * c.ratio)
            << "keytrack " << c.keytrack << " note " << c.note;
    }
}

TEST(Cq7lfo, HostTimingNeverGivesNaN)
{
    const float badTempo[] = {0.0f, -5.0f, kNaN, kInf, -kInf, 1e30f};
    const float badTick[] = {0.0f, kNaN, kInf};
    const float badPosition[] = {0.0f, kNaN, kInf, 1e30f};
    for (const float tempo : badTempo)
        for (const float tick : badTick)
            for (const float position : badPosition)
                for (const uint32_t shape : {cq7lfo::kSine, cq7lfo::kRandom, cq7lfo::kStep})
                {
                    Lfo l;
                    l.glb.tempo = tempo;
                    l.glb.samplesPerTick = tick;
                    l.glb.chunkPosition = position;
                    l.set(cq7lfo::kShapeRow, int(shape));
                    l.set(cq7lfo::kClockRow, 1);
                    l.steps[cq7lfo::kStepCount] = 7;
                    l.start(100, 0, true);
                    for (int n = 0; n < 50; ++n)
                    {
                        const float y = l.lfo.process(l.speed);
                        // NaN fails both comparisons, so this one check covers NaN as well as
                        // values out of range.
                        ASSERT_TRUE(y >= -1.0f && y <= 1.0f)
                            << "tempo " << tempo << " tick " << tick << " position " << position;
                    }
                }
}

TEST(Cq7lfo, DamagedBytesStayInBounds)
{
    for (const int shape : {6, 7, 255})
        for (const int fade : {128, 255})
        {
            Lfo l;
            l.set(cq7lfo::kShapeRow, shape);
            l.set(cq7lfo::kFadeRow, fade);
            l.set(cq7lfo::kDelayRow, 255);
            // Taken at face value this would ask for 256 steps, though the array has room for 16.
            l.steps[cq7lfo::kStepCount] = 255;
            l.steps[cq7lfo::kContour] = 255;
            l.start(90, 99, shape == 6); // no such shared slot either
            for (const float y : l.render(20'000))
                ASSERT_TRUE(y >= -1.0f && y <= 1.0f) << "shape " << shape << " fade " << fade;
        }
    // An LFO without engine state that was never started must give silence.
    cq7lfo lone;
    EXPECT_EQ(lone.process(0.5f), 0.0f);
}

TEST(Cq7lfo, InitFadeLeavesTheSharedTableAlone)
{
    // Entry 10 is compared exactly before and after the call. Entry 64, the row for no fade, holds
    // 0.
    const float before = getTables().Lfade[10];
    cq7lfo::InitFade();
    EXPECT_EQ(getTables().Lfade[10], before);
    EXPECT_NEAR(getTables().Lfade[0], 0.9266f, 1e-4f);
    EXPECT_EQ(getTables().Lfade[64], 0.0f);
}

// The inline chunk must leave every output and every field as the full step does, through
// the changes that move an LFO onto or off it: a speed change, a delay ending, a fade row
// changed mid-note, the shared state taken away, the groups' deferred slot writes.
TEST(Cq7lfo, InlineChunkMatchesTheFullStep)
{
    struct Case
    {
        int shape, delay, fade, clock;
        float speed;  // row
        int changeAt; // chunk at which speed2 and fade2 take over
        float speed2; // row; may be outside 0..128
        int fade2;
    };
    const Case cases[] = {
        {cq7lfo::kSine, 0, 64, 0, 46, 300, 90, 64},     // speed change
        {cq7lfo::kTriangle, 2, 64, 0, 60, 300, 60, 30}, // delay ends; a fade out begins later
        {cq7lfo::kSquare, 0, 70, 0, 46, 300, 46, 64},   // a fade in cut short
        {cq7lfo::kSaw, 2, 90, 0, 128, 300, 200, 64},    // top speed, then beyond it
        {cq7lfo::kSine, 0, 64, 0, 0, 300, -0.0f, 64},   // stopped; −0 is the same speed
        {cq7lfo::kSine, 0, 64, 0, 46, 300, kNaN, 64},   // plays as speed 0
        {cq7lfo::kSine, 0, 64, 1, 46, 300, 80, 64},     // clocked
        {cq7lfo::kSaw, 0, 64, 0, 127.99f, 300, 1, 127},
    };
    for (const Case& c : cases)
    {
        Lfo a, b;
        for (Lfo* l : {&a, &b})
        {
            l->set(cq7lfo::kShapeRow, c.shape);
            l->set(cq7lfo::kDelayRow, c.delay);
            l->set(cq7lfo::kFadeRow, c.fade);
            l->set(cq7lfo::kClockRow, c.clock);
            l->set(cq7lfo::kStartphaseRow, 40); // no random draw, so both start alike
            l->start(c.speed, 3);
        }
        for (int n = 0; n < 900; ++n)
        {
            if (n == c.changeAt)
                for (Lfo* l : {&a, &b})
                {
                    l->speed = c.speed2 / 128.0f;
                    l->set(cq7lfo::kFadeRow, c.fade2);
                }
            // Switches every 100 chunks, so both settings are met before and after the change at
            // chunk 300.
            const uint8_t defer = uint8_t(n / 100 % 2);
            a.lfo.deferShare = b.lfo.deferShare = defer;
            // The last 50 chunks run without shared state, and the slots compared below must then
            // stay alike too.
            if (n == 850)
            {
                a.lfo.setglb(nullptr);
                b.lfo.setglb(nullptr);
            }
            const float ya = a.lfo.process(a.speed);
            const float yb = b.lfo.processFull(b.speed);
            const std::string at = "shape " + std::to_string(c.shape) + " chunk " + std::to_string(n);
            // Comparing bits tells -0 from 0, which an ordinary float comparison would let pass.
            ASSERT_EQ(std::bit_cast<uint32_t>(ya), std::bit_cast<uint32_t>(yb)) << at;
            ASSERT_EQ(a.lfo.phase, b.lfo.phase) << at;
            ASSERT_EQ(a.lfo.increment, b.lfo.increment) << at;
            // NaN never equals itself, so the NaN case also requires that it is not stored here.
            ASSERT_EQ(a.lfo.lastSpeed, b.lfo.lastSpeed) << at;
            ASSERT_EQ(a.lfo.delay, b.lfo.delay) << at;
            ASSERT_EQ(a.lfo.fadeAmplitude, b.lfo.fadeAmplitude) << at;
            ASSERT_EQ(a.lfo.contourPlus1, b.lfo.contourPlus1) << at;
            ASSERT_EQ(a.lfo.wroteSlot, b.lfo.wroteSlot) << at;
            ASSERT_EQ(a.glb.lfoSlot[3].phase, b.glb.lfoSlot[3].phase) << at;
            ASSERT_EQ(a.glb.lfoSlot[3].counter, b.glb.lfoSlot[3].counter) << at;
            for (Lfo* l : {&a, &b})
            {
                l->glb.chunkPosition += 16.0f;
                l->glb.sampleCounter += 16;
            }
        }
    }
}
