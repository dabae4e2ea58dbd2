/*
 * Checks the wavetable data directly through getWave, with no voice running. A wave holds one
 * cycle at seven sizes laid end to end, from 128 samples down to 2, and levelSize and kLevelOffset
 * locate a level inside it. Bounds, loudness and variety are checked across all tables and waves,
 * while spectra are measured by a direct Fourier sum on the waves in kMeasuredWaves. The tests
 * share no mutable state of their own, so their order doesn't matter.
 */
#include "cq7tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <set>
#include <string>

namespace
{
// Each offset is the sum of the sizes before it: 128, then 128 + 64 = 192, up to 252 for the
// two-sample level. The levels therefore end at 254, leaving floats 254 and 255 as padding.
constexpr int kLevelOffset[7] = {0, 128, 192, 224, 240, 248, 252};
// Float rounding of values near 1 summed over at most 128 samples.
constexpr double kFloatNoise = 2e-6;
// The waves whose spectra are measured: both ends of the sweep, the limit and a few between.
constexpr int kMeasuredWaves[] = {0, 1, 2, 17, 31, 46, 59, 60, 61, 62, 63};

int levelSize(int level)
{
    return 128 >> level;
}

// Harmonic k of a level, scaled so that a sine of amplitude a reads a.
std::complex<double> harmonic(const float* level, int n, int k)
{
    std::complex<double> sum;
    for (int i = 0; i < n; ++i)
        sum += static_cast<double>(level[i]) * std::polar(1.0, -2.0 * M_PI * k * i / n);
    // A real sine splits evenly between bins k and n - k, hence the factor 2; bin 0 and the
    // Nyquist bin have no mirror and count once. For amplitude 1 and n = 128 the sum has magnitude
    // 64, and 64 × 2 / 128 = 1.
    return sum * ((k == 0 || 2 * k == n ? 1.0 : 2.0) / n);
}

double peak(const float* x, int n)
{
    double p = 0.0;
    for (int i = 0; i < n; ++i)
        p = std::max(p, static_cast<double>(std::abs(x[i])));
    return p;
}

// Compares the full-size level only, so both pointers need 128 readable samples.
double rmsDifference(const float* a, const float* b)
{
    double sum = 0.0;
    for (int i = 0; i < 128; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / 128.0);
}
} // namespace

TEST(Wavetables, Names)
{
    const struct
    {
        int index;
        const char* name;
    } cases[] = {
        {0, "Alt 1"},        {1, "Alt 2"},          {2, "Resonant "},    {3, "Resonant 2"},
        {5, "Square-Sweep"}, {29, "Formant Vocal"}, {49, "K+Strong 1"},  {52, "1-2-3-4-5"},
        {53, "19/twenty"},   {66, "True PWM"},      {67, "Upper Waves"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(kWavetableName[c.index], c.name) << c.index;

    std::set<std::string> distinct;
    for (int t = 0; t < kNumWavetables; ++t)
    {
        // This has to be an ASSERT: the next line builds a std::string, which must not be given a
        // null pointer.
        ASSERT_NE(kWavetableName[t], nullptr) << t;
        EXPECT_GT(std::string(kWavetableName[t]).size(), 0u) << t;
        distinct.insert(kWavetableName[t]);
    }
    // Duplicate names collapse in the set, so any repeat makes it smaller than the table count.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kNumWavetables));
}

TEST(Wavetables, FirstWaveOfFirstTableIsSilent)
{
    const float* wave = getWave(0, 0);
    for (int i = 0; i < kWaveSize; ++i)
        ASSERT_EQ(wave[i], 0.0f) << i;
}

TEST(Wavetables, ValuesAreBoundedAndThePaddingIsZero)
{
    for (int t = 0; t < kNumWavetables; ++t)
    {
        for (int w = 0; w < kWavesPerTable; ++w)
        {
            const float* wave = getWave(t, w);
            for (int i = 0; i < kWaveSize; ++i)
                ASSERT_TRUE(std::isfinite(wave[i]) && std::abs(wave[i]) <= 1.75f)
                    << t << " " << w << " " << i;
            EXPECT_EQ(wave[254], 0.0f) << t << " " << w;
            EXPECT_EQ(wave[255], 0.0f) << t << " " << w;
        }
    }
}

TEST(Wavetables, EveryTableSoundsAndItsLoudestWavePeaksNearOne)
{
    for (int t = 0; t < kNumWavetables; ++t)
    {
        double loudest = 0.0;
        for (int w = 0; w < kWavesPerTable; ++w)
        {
            const double p = peak(getWave(t, w), 128);
            loudest = std::max(loudest, p);
            // Wave 0 of table 0 is silent and would fail the minimum peak.
            if (t != 0 || w != 0)
            {
                EXPECT_GT(p, 0.25) << t << " " << w;
            }
        }
        EXPECT_NEAR(loudest, 1.0, 0.1) << t;
    }
}

TEST(Wavetables, TablesChangeAlongTheirWaves)
{
    for (int t = 0; t < kNumWavetables; ++t)
    {
        // Only the wave furthest from wave 0 has to differ clearly, so neighbouring waves may be
        // alike.
        double furthest = 0.0;
        for (int w = 1; w < kWavesPerTable; ++w)
            furthest = std::max(furthest, rmsDifference(getWave(t, 0), getWave(t, w)));
        EXPECT_GT(furthest, 0.1) << t;
        // Waves beyond the limit have a sound of their own.
        if (t >= 2)
        {
            EXPECT_GT(rmsDifference(getWave(t, 60), getWave(t, 63)), 0.01) << t;
        }
    }
}

TEST(Wavetables, EachLevelKeepsOnlyHarmonicsBelowItsNyquist)
{
    for (int t = 0; t < kNumWavetables; ++t)
    {
        for (int w : kMeasuredWaves)
        {
            const float* wave = getWave(t, w);
            for (int level = 0; level < 7; ++level)
            {
                const int n = levelSize(level);
                const float* x = wave + kLevelOffset[level];
                // Bin 0 is the mean, so this rules out a DC offset. At level 6, n is 2 and bins 0
                // and 1 are the whole spectrum, so both samples must be practically zero.
                EXPECT_LT(std::abs(harmonic(x, n, 0)), kFloatNoise) << t << " " << w << " level " << level;
                // A level of n samples may hold harmonics 1 .. n/2 - 1; only its Nyquist bin is left to
                // check.
                EXPECT_LT(std::abs(harmonic(x, n, n / 2)), kFloatNoise)
                    << t << " " << w << " level " << level;
            }
        }
    }
}

TEST(Wavetables, NeighbouringLevelsShareTheirHarmonics)
{
    for (int t = 0; t < kNumWavetables; ++t)
    {
        for (int w : kMeasuredWaves)
        {
            const float* wave = getWave(t, w);
            for (int level = 1; level < 7; ++level)
            {
                const int n = levelSize(level);
                // Level 5 has n = 4 and compares only k = 1; level 6 has n = 2 and compares
                // nothing.
                for (int k = 1; k < n / 2; ++k)
                {
                    // Both levels span the same cycle, so k names the same harmonic in each
                    // despite the doubled sample count. Subtracting complex values catches a phase
                    // shift as well as a change in amplitude.
                    const auto upper = harmonic(wave + kLevelOffset[level - 1], 2 * n, k);
                    const auto lower = harmonic(wave + kLevelOffset[level], n, k);
                    EXPECT_LT(std::abs(upper - lower), kFloatNoise)
                        << t << " " << w << " level " << level << " k " << k;
                }
            }
        }
    }
}

TEST(Wavetables, GetWaveClampsItsIndices)
{
    const struct
    {
        int table, wave;
        int expectTable, expectWave;
    } cases[] = {
        {0, 0, 0, 0},
        {67, 63, 67, 63},
        {-1, 5, 0, 5},
        {68, 5, 67, 5},
        {5, -1, 5, 0},
        {5, 64, 5, 63},
        {-100000, 1000, 0, 63},
        {1 << 30, -(1 << 30), 67, 0},
        {INT32_MIN, INT32_MAX, 0, 63},
    };
    // These are pointers, so the addresses are compared, not the samples.
    for (const auto& c : cases)
        EXPECT_EQ(getWave(c.table, c.wave), getWave(c.expectTable, c.expectWave)) << c.table << " " << c.wave;
    // Waves lie contiguously, table after table: the last wave of one table is followed directly
    // by the first of the next.
    EXPECT_EQ(getWave(1, 0), getWave(0, 63) + kWaveSize);
    EXPECT_EQ(getWave(67, 63) - getWave(0, 0), (kNumWavetables * kWavesPerTable - 1) * kWaveSize);
}
