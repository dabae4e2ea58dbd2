#include "chorus.h"
#include "signaltools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace signaltools;

namespace
{
struct Rendered
{
    std::vector<float> left, right;
};

Rendered render(Chorus& chorus, std::vector<float> left, std::vector<float> right, size_t block = 256)
{
    for (size_t done = 0; done < left.size(); done += block)
    {
        float* io[2] = {left.data() + done, right.data() + done};
        chorus.process(io, io, std::min(block, left.size() - done));
    }
    return {left, right};
}

// A chorus with no feedback and the given voice mode, rate, depth, spread and delay.
void configure(Chorus& chorus, float mode, float rate, float depth, float spread, float delay)
{
    chorus.setValueReal(Chorus::kFeedback, 0.5f);
    chorus.setValueReal(Chorus::kVoices, mode);
    chorus.setValueReal(Chorus::kRate, rate);
    chorus.setValueReal(Chorus::kDepth, depth);
    chorus.setValueReal(Chorus::kSpread, spread);
    chorus.setValueReal(Chorus::kDelay, delay);
}

// Through a line read with linear interpolation a ramp comes back as the ramp minus the
// tap's delay, so the ramp measures each sample's modulated delay exactly.
std::vector<double> modulatedDelay(const std::vector<float>& out, const std::vector<float>& ramp, float slope,
                                   size_t taps)
{
    std::vector<double> d(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        d[i] = (double(taps) * double(ramp[i]) - double(out[i])) / double(slope);
    return d;
}

std::vector<float> ramp(size_t n, float slope)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = float(double(i) * double(slope));
    return v;
}
} // namespace

TEST(Chorus, LineSizes)
{
    Chorus chorus;
    EXPECT_EQ(chorus.bufferSize, 4096u);
    chorus.setSampleRate(96000.0f);
    EXPECT_EQ(chorus.bufferSize, 8192u);
    // A zero length still leaves a line: silence in, silence out.
    chorus.setValueReal(Chorus::kBufferLength, 0.0f);
    chorus.setSampleRate(44100.0f);
    EXPECT_EQ(chorus.bufferSize, 2u);
    configure(chorus, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    std::vector<float> noise(4096);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (float& x : noise)
        x = d(random);
    const Rendered out = render(chorus, noise, noise);
    EXPECT_TRUE(clean(out.left) && clean(out.right));
}

// Without depth each tap is a plain delay: the centre, then a spread step further per tap.
TEST(Chorus, UnmodulatedTapsSitAtTheCentreAndSpreadSteps)
{
    for (float mode : {0.0f, 1.0f, 2.0f})
    {
        Chorus chorus;
        configure(chorus, mode, 0.5f, 0.0f, 0.5f, 0.5f);
        EXPECT_NEAR(chorus.centre, 2046.0f * 0.5f + 1.0f, 0.01f);
        const size_t centre = size_t(chorus.centre);
        const size_t step = size_t(0.5f * 0.003f * 44100.0f);
        std::vector<float> in(4096, 0.0f);
        in[0] = 1.0f;
        const Rendered out = render(chorus, in, in);
        const int taps = int(mode) + 1;
        for (int t = 0; t < taps; ++t)
        {
            EXPECT_FLOAT_EQ(out.left[centre + size_t(t) * step], 1.0f) << mode << " " << t;
            EXPECT_FLOAT_EQ(out.right[centre + size_t(t) * step], 1.0f) << mode << " " << t;
        }
        double sum = 0.0;
        for (float v : out.left)
            sum += double(v);
        EXPECT_NEAR(sum, double(taps), 1e-6) << mode;
    }
}

// Two voices: the delay swings by the depth at twice the LFO's cycle, i.e. at 20 v^2 Hz, and
// the right voice runs a spread (in phase units) ahead of the left one.
TEST(Chorus, TwoVoicePeriodDepthAndSpread)
{
    const float rateValue = 0.5f; // 5 Hz: 8820 samples
    const float spread = 0.25f;
    Chorus chorus;
    configure(chorus, 0.0f, rateValue, 0.7f, spread, 0.6f);
    const float slope = 1e-3f;
    const size_t n = 5 * 8820;
    const std::vector<float> in = ramp(n, slope);
    const Rendered out = render(chorus, in, in);
    const std::vector<double> l = modulatedDelay(out.left, in, slope, 1);
    const std::vector<double> r = modulatedDelay(out.right, in, slope, 1);

    const double centre = double(int64_t(chorus.centre));
    const double period = 44100.0 / (20.0 * double(rateValue * rateValue));
    // Where the delay is shortest (the offset greatest): the middle of each stretch within
    // 1 % of the depth of its floor, after the line has filled.
    auto minima = [&](const std::vector<double>& d)
    {
        const double floor = centre - 0.99 * double(chorus.depth);
        std::vector<size_t> at;
        size_t start = 0;
        bool inside = false;
        for (size_t i = 4096; i < d.size(); ++i)
        {
            if (d[i] < floor && !inside)
                start = i;
            else if (d[i] >= floor && inside)
                at.push_back((start + i - 1) / 2);
            inside = d[i] < floor;
        }
        return at;
    };
    const std::vector<size_t> lm = minima(l), rm = minima(r);
    ASSERT_GE(lm.size(), 3u);
    ASSERT_GE(rm.size(), 3u);
    for (size_t k = 1; k < lm.size(); ++k)
        EXPECT_NEAR(double(lm[k] - lm[k - 1]), period, 2.0);
    double lowest = 1e9, highest = 0.0;
    for (size_t i = 4096; i < l.size(); ++i)
    {
        lowest = std::min(lowest, l[i]);
        highest = std::max(highest, l[i]);
    }
    EXPECT_NEAR(highest, centre, 0.01);
    EXPECT_NEAR(centre - lowest, double(chorus.depth), 0.05);
    // The right minimum before each left one, a spread of the LFO cycle (two periods) ahead.
    const double lead = double(spread) * period;
    bool matched = false;
    for (size_t a : lm)
        for (size_t b : rm)
            if (b < a && std::fabs(double(a - b) - lead) < 2.0)
                matched = true;
    EXPECT_TRUE(matched);
}

// Four and six voices: each voice's swing runs at its own rate, the second a little faster and
// the third a little slower, so the summed delay shows one spectral line per voice.
TEST(Chorus, VoiceRatesOfFourAndSixVoices)
{
    const float rateValue = 1.0f; // 20 Hz
    const float spread = 1.0f;
    for (float mode : {1.0f, 2.0f})
    {
        Chorus chorus;
        configure(chorus, mode, rateValue, 0.6f, spread, 0.6f);
        const float slope = 1e-4f;
        const size_t n = 5 * 44100;
        const std::vector<float> in = ramp(n, slope);
        const Rendered out = render(chorus, in, in);
        const size_t taps = size_t(mode) + 1;
        std::vector<double> d = modulatedDelay(out.left, in, slope, taps);
        d.erase(d.begin(), d.begin() + 4096);
        const std::vector<double> peaks = spectralPeaks(d, 44100.0, 18.5, 22.0, 0.05, 0.3);
        std::vector<double> expected = {20.0, 20.0 * (1.0 + 0.075)};
        if (taps == 3)
            expected.push_back(20.0 * (1.0 - 0.047));
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(peaks.size(), expected.size()) << mode;
        for (size_t i = 0; i < peaks.size(); ++i)
            EXPECT_NEAR(peaks[i], expected[i], 0.08) << mode << " " << i;
    }
}

// With no spread the voices start a third of a cycle apart.
TEST(Chorus, NoSpreadSpacesThePhases)
{
    Chorus chorus;
    configure(chorus, 2.0f, 0.5f, 0.5f, 0.0f, 0.5f);
    std::vector<float> l(1, 0.0f), r(1, 0.0f);
    render(chorus, l, r);
    const float inc = chorus.increment[0];
    EXPECT_NEAR(chorus.phase[1], inc + 0.66f, 1e-6f);
    EXPECT_NEAR(chorus.phase[2], inc + 1.32f - 2.0f, 1e-6f);
}

TEST(Chorus, FullFeedbackAndBadSettings)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float feedback : {0.0f, 1.0f})
    {
        Chorus chorus;
        for (int64_t id = -1; id <= Chorus::kNumParameters; ++id)
            for (float v : {nan, inf, -inf, -3.0f, 7.0f})
                chorus.setValueReal(id, v);
        chorus.setSampleRate(0.0f);
        chorus.setSampleRate(nan);
        chorus.setSampleRate(1e12f);
        EXPECT_EQ(chorus.getSampleRate(), 44100.0f);
        EXPECT_EQ(chorus.voiceMode, 2);
        configure(chorus, 2.0f, 0.3f, 0.5f, 0.3f, 0.5f);
        chorus.setValueReal(Chorus::kFeedback, feedback);
        std::vector<float> l(5 * 44100, 0.0f), r(5 * 44100, 0.0f);
        std::mt19937 random(9);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        for (size_t i = 0; i < 4000; ++i)
            l[i] = r[i] = d(random);
        const Rendered out = render(chorus, l, r, 100);
        EXPECT_TRUE(clean(out.left) && clean(out.right)) << feedback;
        float peak = 0.0f;
        for (float v : out.left)
            peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 50.0f) << feedback;
        float* none[2] = {nullptr, nullptr};
        chorus.process(none, none, 0);
    }
}

TEST(Chorus, DisplayTexts)
{
    Chorus chorus;
    struct Case
    {
        int64_t id;
        float v;
        const char* text;
    };
    const Case cases[] = {
        {Chorus::kVoices, 0.0f, "2"},          {Chorus::kVoices, 1.0f, "4"},
        {Chorus::kVoices, 2.0f, "6"},          {Chorus::kWaveform, 0.5f, "Tri"},
        {Chorus::kWaveform, 0.4f, "Sine"},     {Chorus::kRate, 0.5f, "5.00"},
        {Chorus::kDepth, 0.5f, "6.25"},        {Chorus::kSpread, 0.5f, "180"},
        {Chorus::kDelay, 1.0f, "46.4"},        {Chorus::kFeedback, 0.25f, "-50.0"},
        {Chorus::kBufferLength, 0.5f, "50.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chorus.getValueDisplayForValue(c.id, c.v), c.text) << c.id << " " << c.v;
}
