/*
 * Checks the one-pole filter and the allpass section against closed formulas. Filter gains are
 * found twice: once from the coefficients the filter holds, once by sending a sine through it and
 * correlating the output. The formulas assume y = b0 x + b1 x1 + a1 y1, where x1 and y1 are
 * history kept between calls, so a measurement clears them first. The allpass section works on
 * memory that its caller provides and that has to outlive its use.
 */
#include "allpass.h"
#include "onepole.h"
#include "signalmeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double kPi = 3.141592653589793;

// |H| of the one-pole at f Hz, from its own coefficients.
double analyticGain(const onepole& filter, double hz, double rate)
{
    // z1 is a delay of one sample at this frequency, so the expression below is the recursion's
    // transfer function on the unit circle.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / rate);
    const std::complex<double> h =
        (double(filter.b0) + double(filter.b1) * z1) / (1.0 - double(filter.a1) * z1);
    return std::abs(h);
}

// The steady-state amplitude of a unit sine through the filter.
double measuredGain(onepole& filter, double hz, double rate)
{
    const int n = int(rate); // one second: the slowest pole here settles in well under that
    std::vector<float> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        samples[size_t(i)] = float(std::sin(2.0 * kPi * hz * i / rate));
    // Clears what an earlier measurement left, as the tests send several frequencies through one
    // filter.
    filter.resume();
    // The first half second lets the start-up transient die away. The second half holds whole
    // cycles at each frequency used, 50 of them at 100 Hz, so the correlation gives a clear
    // amplitude.
    filter.process(samples.data(), samples.data(), uint64_t(n));
    // The amplitude from the last half's correlation with the sine.
    return 2.0 * std::abs(dft(samples, hz, rate, size_t(n / 2))) / (n - n / 2);
}
} // namespace

TEST(onepole, CoefficientsAtTheEndsOfTheCutoff)
{
    // At cutoff 1 and 44100 Hz the pole frequency equals the rate, so a1 is exp(-2 pi) = 0.0018674
    // and b0 is 1 - a1.
    onepole lp;
    EXPECT_EQ(lp.getType(), onepole::kLowPass);
    EXPECT_EQ(lp.getCutoff(), 1.0f);
    EXPECT_NEAR(lp.a1, 0.0018674, 1e-6);
    EXPECT_NEAR(lp.b0, 0.9981326, 1e-6);
    EXPECT_EQ(lp.b1, 0.0f);

    // Cutoff 0: the low pass is silent and the high pass passes everything unchanged.
    lp.setCutoff(0.0f);
    onepole hp;
    hp.setType(onepole::kHighPass);
    hp.setCutoff(0.0f);
    // These values are exact in binary. At cutoff 0 the high pass sums the differences of its
    // input, and here that rebuilds the input without rounding.
    float in[5] = {1.0f, -0.5f, 0.25f, 0.0f, 0.75f};
    float low[5], high[5];
    lp.process(in, low, 5);
    hp.process(in, high, 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(low[i], 0.0f);
        EXPECT_EQ(high[i], in[i]);
    }
}

TEST(onepole, ImpulseResponsesMatchTheRecursion)
{
    for (onepole::Type type : {onepole::kLowPass, onepole::kHighPass})
    {
        SCOPED_TRACE(int(type));
        onepole filter;
        filter.setType(type);
        filter.setCutoff(0.3f);
        std::vector<float> h(64, 0.0f);
        h[0] = 1.0f;
        filter.process(h.data(), h.data(), h.size());
        // At sample 1 the high pass adds a b0 from the feedback and b1 = -b0 from the previous
        // input, which makes b0 (a - 1). After that the response just decays by a.
        const double a = filter.a1, b0 = filter.b0;
        for (size_t n = 0; n < h.size(); ++n)
        {
            // Low pass b0 a^n; high pass b0 at 0, then b0 a^(n-1) (a - 1).
            const double expected = type == onepole::kLowPass
                                        ? b0 * std::pow(a, double(n))
                                        : (n == 0 ? b0 : b0 * std::pow(a, double(n) - 1) * (a - 1.0));
            EXPECT_NEAR(h[n], expected, 1e-6) << n;
        }
    }
}

// The pole sits at c^4 x 44100 Hz whatever the rate; a sine comes out as |H| says.
TEST(onepole, FrequencyResponseFollowsTheCutoffAtAnyRate)
{
    // The fourth-power law turned round for a pole at 500 Hz, about 0.326.
    const float c = float(std::pow(500.0 / 44100.0, 0.25));
    for (float rate : {44100.0f, 88200.0f, 48000.0f})
    {
        SCOPED_TRACE(rate);
        onepole lp;
        lp.setSampleRate(rate);
        lp.setCutoff(c);
        for (double hz : {100.0, 500.0, 4000.0})
            EXPECT_NEAR(measuredGain(lp, hz, rate), analyticGain(lp, hz, rate), 2e-3) << hz;
        // A one-pole's -3 dB point is close to its pole frequency when that is low.
        EXPECT_NEAR(20.0 * std::log10(measuredGain(lp, 500.0, rate)), -3.01, 0.1);

        onepole hp;
        hp.setSampleRate(rate);
        hp.setType(onepole::kHighPass);
        hp.setCutoff(c);
        for (double hz : {100.0, 500.0, 4000.0})
            EXPECT_NEAR(measuredGain(hp, hz, rate), analyticGain(hp, hz, rate), 2e-3) << hz;
    }
}

TEST(onepole, SettersClampAndTypeChangesClearTheHistory)
{
    onepole filter;
    filter.setCutoff(2.0f);
    EXPECT_EQ(filter.getCutoff(), 1.0f);
    filter.setCutoff(-1.0f);
    EXPECT_EQ(filter.getCutoff(), 0.0f);
    // A NaN is ignored, and the cutoff stays at the 0 set just before.
    filter.setCutoff(std::nanf(""));
    EXPECT_EQ(filter.getCutoff(), 0.0f);

    // The type value loses its fraction and is held to 0..1: 0.9 gives a low pass, 1.7 and 5.0 a
    // high pass, -3.0 a low pass.
    struct
    {
        float value;
        onepole::Type type;
    } const types[] = {{1.7f, onepole::kHighPass},
                       {0.9f, onepole::kLowPass},
                       {1.0f, onepole::kHighPass},
                       {5.0f, onepole::kHighPass},
                       {-3.0f, onepole::kLowPass}};
    for (const auto& t : types)
    {
        filter.setValueReal(0, t.value);
        EXPECT_EQ(filter.getType(), t.type) << t.value;
    }
    filter.setValueReal(1, 0.5f);
    EXPECT_EQ(filter.getCutoff(), 0.5f);

    float x = 1.0f, y;
    filter.process(&x, &y, 1);
    // The last row of the table left a low pass, so this call changes nothing and the history
    // stays. The next call does change the type and clears it.
    filter.setType(onepole::kLowPass);
    EXPECT_NE(filter.y1, 0.0f);
    filter.setType(onepole::kHighPass);
    EXPECT_EQ(filter.x1, 0.0f);
    EXPECT_EQ(filter.y1, 0.0f);

    // A rate of 0 would make the scale infinite and the coefficients NaN.
    filter.setSampleRate(0.0f);
    EXPECT_EQ(filter.rateScale, 1.0f);
    EXPECT_TRUE(std::isfinite(filter.a1));
}

TEST(onepole, TheBoostRaisesTheLowFrequencyGainTowardsFour)
{
    for (onepole::Type type : {onepole::kLowPass, onepole::kHighPass})
    {
        onepole filter;
        filter.setType(type);
        double previous = 0.0;
        for (float cutoff : {1.0f, 0.3f, 0.05f})
        {
            filter.setCutoffWithBoost(cutoff);
            EXPECT_EQ(filter.b1, 0.0f);
            // (1 - a^4) / (1 - a) = 1 + a + a^2 + a^3, whatever the type.
            const double a = filter.a1;
            // The gain at 0 Hz, where z is 1; with b1 at 0 only b0 is left on top. Cutoff 0.3
            // gives a = 0.9504 and a gain of 3.71, and 0.05 comes within 0.001 of 4.
            const double dc = double(filter.b0) / (1.0 - a);
            EXPECT_NEAR(dc, 1.0 + a + a * a + a * a * a, 1e-3 * dc) << cutoff;
            EXPECT_GT(dc, previous) << cutoff;
            previous = dc;
        }
        EXPECT_GT(previous, 3.99);
    }
}

TEST(onepole, InPlaceEqualsSeparateBuffersAndOnlyTheFirstChannelRuns)
{
    std::vector<float> in(300);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(0.1f * float(i)) + ((i % 7) ? 0.0f : 0.5f);
    onepole a, b;
    a.setType(onepole::kHighPass);
    b.setType(onepole::kHighPass);
    a.setCutoff(0.4f);
    b.setCutoff(0.4f);
    std::vector<float> separate(in.size()), same = in;
    a.process(in.data(), separate.data(), in.size());
    b.process(same.data(), same.data(), same.size());
    EXPECT_EQ(separate, same);

    onepole c;
    c.setCutoff(0.4f);
    // Channel 1 holds 7 on both sides. A low pass starting from empty history would give less than
    // 7 at first, so filtering this channel would show.
    std::vector<float> second(in.size(), 7.0f), out0(in.size()), out1(in.size(), 7.0f);
    float* ins[2] = {in.data(), second.data()};
    float* outs[2] = {out0.data(), out1.data()};
    c.process(ins, outs, in.size());
    EXPECT_EQ(out1, second);
}

TEST(Allpass, IndexesFollowWriteAndLength)
{
    Allpass section;
    // With no memory set there is nothing to index, so setLength leaves read alone.
    section.read = 5;
    section.setLength(3);
    EXPECT_EQ(section.read, 5);

    std::vector<float> memory(16, 0.0f);
    // The 4 is a number of index bits: 2^4 = 16 samples and a mask of 15.
    section.setBuffer(memory.data(), 4);
    EXPECT_EQ(section.size, 16);
    EXPECT_EQ(section.mask, 15);
    section.setWrite(0);
    EXPECT_EQ(section.write, 15);
    section.setLength(0);
    EXPECT_EQ(section.read, section.write);
    // At length 0 a sample is read where it has just been written, so it comes out in the same
    // step.
    EXPECT_EQ(section.step(0.75f), 0.75f);
    section.setWrite(20); // wraps on the mask
    EXPECT_EQ(section.write, (15 - 20) & 15);

    section.setModSpeed(0.1f);
    EXPECT_FLOAT_EQ(section.modIncrement, 3.955078e-06f);
    section.setHighDamp(0.5f);
    section.setLowDamp(0.25f);
    EXPECT_EQ(section.getHighDamp(), 0.5f);
    EXPECT_EQ(section.getLowDamp(), 0.25f);
    EXPECT_EQ(section.highDamp.getType(), onepole::kLowPass);
    EXPECT_EQ(section.lowDamp.getType(), onepole::kHighPass);

    // Leaves a sample in the memory, so that mute has something to clear.
    section.step(1.0f);
    section.modPhase = 0.5f;
    section.mute();
    EXPECT_EQ(memory, std::vector<float>(16, 0.0f));
    EXPECT_EQ(section.modPhase, 0.0f);
}

TEST(Allpass, ZeroGainsDelayAndEqualGainsPassEveryFrequencyAlike)
{
    std::vector<float> memory(64, 0.0f);
    Allpass delay;
    delay.setBuffer(memory.data(), 6);
    delay.setWrite(0);
    // An impulse at step 3 has to come out at step 12 and nowhere else.
    delay.setLength(9);
    for (int n = 0; n < 40; ++n)
        EXPECT_EQ(delay.step(n == 3 ? 1.0f : 0.0f), n == 12 ? 1.0f : 0.0f) << n;

    std::vector<float> memory2(256, 0.0f);
    Allpass schroeder;
    schroeder.setBuffer(memory2.data(), 8);
    schroeder.setLength(7);
    schroeder.setFeedback(0.5f);
    schroeder.setFeedforward(0.5f);
    // The response halves every 7 samples, so what lies beyond 2000 is too small to affect the
    // sums below.
    std::vector<double> h(2000);
    for (size_t n = 0; n < h.size(); ++n)
        h[n] = schroeder.step(n == 0 ? 1.0f : 0.0f);
    // (z^-7 - g) / (1 - g z^-7): -g at 0, then 1 - g^2 at 7.
    EXPECT_FLOAT_EQ(float(h[0]), -0.5f);
    EXPECT_FLOAT_EQ(float(h[7]), 0.75f);
    for (double w = 0.01; w < kPi; w += 0.173)
    {
        std::complex<double> sum = 0.0;
        for (size_t n = 0; n < h.size(); ++n)
            sum += h[n] * std::polar(1.0, -w * double(n));
        EXPECT_NEAR(std::abs(sum), 1.0, 1e-5) << w;
    }
}
