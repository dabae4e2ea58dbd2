/*
 * Renders impulses and noise through the framework phaser and compares the results with a second
 * phaser, the core, set to equivalent values. One settings record feeds both: the framework takes
 * it as normalised parameters, while the core gets the same numbers converted to sections, hertz
 * and signed feedback. Notch positions are read from impulse responses with the sweep at rest, and
 * moving sweeps are compared sample by sample or by error energy. The remaining tests cover block
 * splitting, the stereo pair, out-of-range input and display texts.
 */
#include "cphaser.h"
#include "phaser.h"
#include "signaltools.h"
#include "stereophaser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace signaltools;

namespace
{
// The same settings on both phasers.
struct Settings
{
    float stages = 1.0f; // 4 sections
    float base = 0.5f;
    float spacing = 0.5f;
    float depth = 0.0f;
    float rate = 0.0f;
    float feedback = 0.5f;
    float mix = 0.5f;
};

// Leaves the sample rate alone, so a test that needs another rate sets it before calling this. The
// LFO phase and shape are not part of the settings and keep whatever the phaser already has.
void apply(Phaser& p, const Settings& s)
{
    p.setValueReal(Phaser::kStages, s.stages);
    p.setValueReal(Phaser::kBaseFrequency, s.base);
    p.setValueReal(Phaser::kSpacing, s.spacing);
    p.setValueReal(Phaser::kLFODepth, s.depth);
    p.setValueReal(Phaser::kLFORate, s.rate);
    p.setValueReal(Phaser::kFeedback, s.feedback);
    p.setValueReal(Phaser::kMix, s.mix);
    p.resume();
}

// Converts the normalised settings to the core's own units, so these formulas must match the
// mapping inside the framework phaser. A wrong one here shows up as a mismatch between the two
// renders.
void apply(CPhaser& p, const Settings& s, float rate)
{
    p.setSampleRate(rate);
    // Values 0 to 5 give 2 to 12 sections in steps of two; 2.0 gives 6.
    p.setNumStages(int(std::lround(2.0f * s.stages + 2.0f)));
    p.setBaseFrequency(s.base);
    p.setSpacing(s.spacing);
    p.setLFODepth(s.depth);
    p.setLFORate(20.0f * s.rate * s.rate);
    // 0.5 is no feedback, 0.8 becomes +0.6 and 0 becomes -1.
    p.setFeedback(2.0f * s.feedback - 1.0f);
    p.setGain(s.mix);
    p.init();
}

// Takes the signal by value and processes it in place, so the caller's input survives for a later
// comparison. The phaser keeps its state, and a second run carries on from the first.
std::vector<float> run(Phaser& p, std::vector<float> x)
{
    float* io[1] = {x.data()};
    p.process(io, io, x.size());
    return x;
}

// The core also needs room for its LFO output, which is discarded here. Each block of at most 1024
// samples reuses the start of that scratch.
std::vector<float> run(CPhaser& p, std::vector<float> x)
{
    std::vector<float> lfo(x.size());
    for (size_t done = 0; done < x.size(); done += 1024)
    {
        const int n = int(std::min<size_t>(1024, x.size() - done));
        p.process(x.data() + done, x.data() + done, lfo.data(), n);
    }
    return x;
}

std::vector<float> impulse(size_t n)
{
    std::vector<float> v(n, 0.0f);
    v[0] = 1.0f;
    return v;
}

// Frequencies of the deep minima of |H| between 20 Hz and 20 kHz.
std::vector<double> notches(const std::vector<float>& h, double rate)
{
    // The grid is logarithmic: neighbouring points differ by a factor of 1000^(1/1499), about 0.46
    // percent. Notch positions are only that exact, which is why they are compared with a
    // tolerance of 1 percent.
    const int points = 1500;
    std::vector<double> hz(points), m(points);
    for (int i = 0; i < points; ++i)
    {
        hz[size_t(i)] = 20.0 * std::pow(1000.0, double(i) / (points - 1));
        m[size_t(i)] = magnitude(h, hz[size_t(i)], rate);
    }
    std::vector<double> found;
    // Both ends are left out because they lack a neighbour. The strict test on one side and the
    // loose one on the other count a flat pair once, and the 0.3 limit drops shallow ripples.
    for (int i = 1; i + 1 < points; ++i)
        if (m[size_t(i)] < m[size_t(i) - 1] && m[size_t(i)] <= m[size_t(i) + 1] && m[size_t(i)] < 0.3)
            found.push_back(hz[size_t(i)]);
    return found;
}

// The fixed seed gives the same samples on every run, so exact comparisons are repeatable.
std::vector<float> noise(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(random);
    return v;
}
} // namespace

// With the LFO at rest both phasers put the same notches in the same places, one per two
// sections, and a higher base frequency moves them all up.
TEST(Phaser, NotchesMatchThePhaserCore)
{
    for (float rate : {44100.0f, 96000.0f})
        for (float stages : {0.0f, 1.0f, 5.0f})
            for (float base : {0.4f})
            {
                // Depth and rate stay 0 from the defaults. A moving sweep would change the filter
                // during the impulse response and blur the notches.
                Settings s;
                s.stages = stages;
                s.base = base;
                s.feedback = 0.5f;
                Phaser framework;
                framework.setSampleRate(rate);
                apply(framework, s);
                CPhaser core;
                apply(core, s, rate);
                const std::vector<double> a = notches(run(framework, impulse(2048)), rate);
                const std::vector<double> b = notches(run(core, impulse(2048)), rate);
                // The loop below indexes both lists by the first one's size, so a differing count
                // has to end the test here.
                ASSERT_EQ(a.size(), b.size()) << rate << " " << stages << " " << base;
                EXPECT_GE(a.size(), size_t(stages + 1.0f)) << stages;
                for (size_t i = 0; i < a.size(); ++i)
                    EXPECT_NEAR(a[i] / b[i], 1.0, 0.01) << rate << " " << stages << " " << i;
            }
    Settings s;
    // Neither phaser is given a rate, so measuring at 44100 relies on that being the default.
    Phaser low, high;
    s.base = 0.4f;
    apply(low, s);
    s.base = 0.5f;
    apply(high, s);
    const std::vector<double> a = notches(run(low, impulse(16384)), 44100.0);
    const std::vector<double> b = notches(run(high, impulse(16384)), 44100.0);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // A tenth of the range is 12.8 semitones.
    EXPECT_NEAR(b[0] / a[0], std::exp2(1.0666667), 0.1);
}

// A sweeping phaser renders what the phaser core renders on the same settings.
TEST(Phaser, SweepMatchesThePhaserCore)
{
    Settings s;
    s.stages = 2.0f;
    s.depth = 0.6f;
    s.rate = 0.3f; // 1.8 Hz
    s.base = 0.3f;
    s.feedback = 0.8f;
    s.spacing = 0.7f;
    Phaser framework;
    apply(framework, s);
    CPhaser core;
    apply(core, s, 44100.0f);
    // Two seconds at 1.8 Hz take the sweep through about 3.6 cycles.
    const std::vector<float> in = noise(2 * 44100, 5);
    const std::vector<float> a = run(framework, in);
    const std::vector<float> b = run(core, in);
    double error = 0.0, power = 0.0, change = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        error += double(a[i] - b[i]) * double(a[i] - b[i]);
        power += double(b[i]) * double(b[i]);
        change += double(b[i] - in[i]) * double(b[i] - in[i]);
    }
    // An energy ratio of 1e-4 allows a difference of 1 percent RMS. The second check makes sure
    // the core really altered the input, since two phasers that pass it straight through would
    // agree too.
    EXPECT_LT(error, 1e-4 * power);
    EXPECT_GT(change, 0.1 * power);
}

TEST(Phaser, StageValueAndChunkedBlocks)
{
    Phaser p;
    p.setValueReal(Phaser::kStages, 5.0f);
    EXPECT_EQ(p.stageCount, 12u);
    p.setValueReal(Phaser::kStages, 0.0f);
    EXPECT_EQ(p.stageCount, 2u);
    // Values outside 0 to 5 end at the nearest limit, here 2 and then 12 sections.
    p.setValueReal(Phaser::kStages, -4.0f);
    EXPECT_EQ(p.stageCount, 2u);
    p.setValueReal(Phaser::kStages, 50.0f);
    EXPECT_EQ(p.stageCount, 12u);

    // Longer blocks than the LFO scratch holds equal the same samples in small blocks.
    Settings s;
    s.depth = 0.5f;
    s.rate = 0.8f;
    Phaser whole, pieces;
    apply(whole, s);
    apply(pieces, s);
    const std::vector<float> in = noise(5000, 2);
    const std::vector<float> a = run(whole, in);
    std::vector<float> b = in;
    // 5000 samples make fifteen blocks of 333 and a last one of 5. The results must be equal bit
    // for bit, so LFO and filter state have to carry over exactly at every boundary.
    for (size_t done = 0; done < b.size(); done += 333)
    {
        float* io[1] = {b.data() + done};
        pieces.process(io, io, std::min<size_t>(333, b.size() - done));
    }
    EXPECT_EQ(a, b);
}

// The right phaser's LFO runs half a cycle on: the right channel renders what a lone phaser
// with phase offset 0.5 renders, the left what one with offset 0 renders.
TEST(StereoPhaser, ChannelsHalfACycleApart)
{
    Settings s;
    s.depth = 0.7f;
    s.rate = 0.4f;
    StereoPhaser stereo;
    Phaser left, right;
    for (AudioObject* o : {static_cast<AudioObject*>(&stereo), static_cast<AudioObject*>(&left),
                           static_cast<AudioObject*>(&right)})
        o->setSampleRate(48000.0f);
    apply(left, s);
    apply(right, s);
    // Set separately because the shared settings hold no phase; the left phaser stays at offset 0.
    right.setValueReal(Phaser::kLFOPhase, 0.5f);
    stereo.setValueReal(Phaser::kStages, s.stages);
    stereo.setValueReal(Phaser::kBaseFrequency, s.base);
    stereo.setValueReal(Phaser::kSpacing, s.spacing);
    stereo.setValueReal(Phaser::kLFODepth, s.depth);
    stereo.setValueReal(Phaser::kLFORate, s.rate);
    stereo.setValueReal(Phaser::kFeedback, s.feedback);
    stereo.setValueReal(Phaser::kMix, s.mix);
    // One offset goes to the pair, and the checks below require that only the right side takes it.
    stereo.setValueReal(Phaser::kLFOPhase, 0.5f);
    stereo.resume();
    EXPECT_EQ(stereo.leftPhaser.getValueReal(Phaser::kLFOPhase), 0.0f);
    EXPECT_EQ(stereo.rightPhaser.angleFactor, right.angleFactor);

    // Both channels get the same noise, so the final inequality can only come from the LFO offset.
    std::vector<float> l = noise(30000, 3), r = l;
    const std::vector<float> expectedLeft = run(left, l);
    const std::vector<float> expectedRight = run(right, r);
    float* io[2] = {l.data(), r.data()};
    stereo.process(io, io, l.size());
    EXPECT_EQ(l, expectedLeft);
    EXPECT_EQ(r, expectedRight);
    EXPECT_NE(l, r);
}

TEST(Phaser, BadSettingsAndRates)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float rate : {44100.0f, 8000.0f, 50.0f, 1.0f})
        for (float feedback : {0.0f, 0.95f, 1.0f})
        {
            Phaser p;
            p.setSampleRate(rate);
            p.setSampleRate(0.0f);
            p.setSampleRate(nan);
            // The ids run from one below zero up to the parameter count itself, so the range is
            // overstepped at both ends.
            for (int64_t id = -1; id <= Phaser::kNumParameters; ++id)
                for (float v : {nan, inf, -inf, -3.0f, 1e30f, 1.0f})
                    p.setValueReal(id, v);
            p.setValueReal(Phaser::kFeedback, feedback);
            p.setValueReal(Phaser::kSpacing, 0.3f);
            const std::vector<float> out = run(p, noise(3 * 44100, 4));
            EXPECT_TRUE(clean(out)) << rate << " " << feedback;
            // The same phaser now gets silence, so this output is the dying tail of the noise,
            // where subnormal values would appear.
            const std::vector<float> silence = run(p, std::vector<float>(44100, 0.0f));
            EXPECT_TRUE(clean(silence)) << rate << " " << feedback;
            float peak = 0.0f;
            for (float v : out)
                peak = std::max(peak, std::fabs(v));
            // Full feedback either way rings at the notches' neighbours without running away.
            EXPECT_LT(peak, 1000.0f) << rate << " " << feedback;
            // An empty block must not touch its buffers, which are null here.
            float* none[1] = {nullptr};
            p.process(none, none, 0);
        }
}

TEST(Phaser, DisplayTexts)
{
    Phaser p;
    struct Case
    {
        int64_t id;
        float v;
        const char* text;
    };
    // The numbers follow the parameter curves: rate 0.5 is 20 x 0.25 = 5 Hz, depth 0.2 is 100 x
    // 0.04 = 4 percent, and feedback 0.75 is 2 x 0.75 - 1 = 50 percent.
    const Case cases[] = {
        {Phaser::kStages, 5.0f, "12"},      {Phaser::kStages, 0.0f, "2"},
        {Phaser::kShape, 0.5f, "Triangle"}, {Phaser::kShape, 0.2f, "Sine"},
        {Phaser::kLFORate, 0.5f, "5.000"},  {Phaser::kLFORate, 1.0f, "20.00"},
        {Phaser::kLFODepth, 0.2f, "4.000"}, {Phaser::kLFODepth, 0.5f, "25.00"},
        {Phaser::kLFODepth, 1.0f, "100.0"}, {Phaser::kBaseFrequency, 0.0f, "11.56"},
        {Phaser::kFeedback, 0.75f, "50.0"}, {Phaser::kLFOPhase, 0.5f, "180"},
        {Phaser::kMix, 0.25f, "25.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.getValueDisplayForValue(c.id, c.v), c.text) << c.id << " " << c.v;
    StereoPhaser stereo;
    EXPECT_EQ(stereo.getValueDisplayForValue(Phaser::kBaseFrequency, 1.0f),
              p.getValueDisplayForValue(Phaser::kBaseFrequency, 1.0f));
}
