#include "signaltools.h"
#include "sincfir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace signaltools;

namespace
{
// The largest error interpolating a sine of `cycles` per sample at every table phase.
double worstError(const SincFIR& fir, double cycles)
{
    double worst = 0.0;
    auto x = [&](double t) { return std::sin(2.0 * kPi * cycles * t + 0.3); };
    for (int n = 20; n < 60; ++n)
        for (int j = 0; j < SincFIR::kPhases; j += 3)
        {
            double sum = 0.0;
            for (int t = 0; t < SincFIR::kTaps; ++t)
                sum += double(fir.table[j][t]) * x(double(n + t - 7));
            worst = std::max(worst, std::fabs(sum - x(double(n) + double(j) / 256.0)));
        }
    return worst;
}
} // namespace

TEST(SincFIR, PhasesSumToTheGainAndRatiosBelowOne)
{
    SincFIR fir(0.25f, 0.8f);
    EXPECT_EQ(fir.ratio, 1.0f);
    EXPECT_EQ(fir.inverseRatio, 1.0f);
    const SincFIR unit(1.0f, 0.8f);
    for (int j = 0; j < SincFIR::kPhases; ++j)
    {
        double sum = 0.0;
        for (int t = 0; t < SincFIR::kTaps; ++t)
        {
            sum += double(fir.table[j][t]);
            EXPECT_EQ(fir.table[j][t], unit.table[j][t]);
        }
        EXPECT_NEAR(sum, 0.8, 1e-5) << j;
    }
    // Phase 0 is the sample itself.
    EXPECT_NEAR(fir.table[0][7], 0.8f, 1e-6f);
    EXPECT_NEAR(fir.table[0][3], 0.0f, 1e-6f);

    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f})
    {
        SincFIR odd(bad, bad);
        for (const auto& phase : odd.table)
            for (float tap : phase)
                ASSERT_TRUE(std::isfinite(tap)) << bad;
    }
}

// Against the exact value of a band-limited sine between its samples, and a wider sinc (ratio 2) lets through
// only what lies below the new Nyquist.
TEST(SincFIR, InterpolationErrorAgainstTheExactSine)
{
    const SincFIR sinc(1.0f, 1.0f);
    SincFIR linear;
    linear.initLinear(1.0f);
    // Its window spans twice the sixteen taps, so the sinc is cut off at 0.54 of its peak
    // weight: a few percent of error at any frequency, where linear interpolation grows
    // towards Nyquist.
    for (double cycles : {0.02, 0.05, 0.1, 0.2, 0.3, 0.4})
    {
        const double s = worstError(sinc, cycles);
        EXPECT_LT(s, 0.06) << cycles;
        if (cycles >= 0.2)
        {
            EXPECT_LT(s, worstError(linear, cycles) / 4.0) << cycles;
        }
    }

    const SincFIR wide(2.0f, 1.0f);
    EXPECT_LT(worstError(wide, 0.02), 2e-2);
    // 0.4 cycles per sample is above the quarter-rate band of ratio 2: mostly removed.
    auto gain = [&](double cycles)
    {
        double worst = 0.0;
        for (int n = 0; n < 64; ++n)
        {
            double sum = 0.0;
            for (int t = 0; t < SincFIR::kTaps; ++t)
                sum += double(wide.table[0][t]) * std::sin(2.0 * kPi * cycles * double(n + t - 7));
            worst = std::max(worst, std::fabs(sum));
        }
        return worst;
    };
    EXPECT_LT(gain(0.4), 0.1);
    EXPECT_GT(gain(0.05), 0.95);
}
