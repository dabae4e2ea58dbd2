/*
 * Pins the engine's lookup tables, pitch conversions and transforms to values worked out here from
 * closed formulas, direct summation and fixed samples. Two kinds of table are under test: those
 * inside a cq7glb, which follow the rate given to setRate, and the rate-independent set that
 * getTables shares between callers. Small helpers turn increments and periods back into hertz and
 * wave tables into harmonics, so those tests compare frequencies and spectra, while memcmp serves
 * where the stored bits must agree. The random register behind q7random belongs to the process and
 * keeps its position between tests, so a test that compares its draws calls resetEngineRandom
 * first.
 */
#include "cq7bandlimited.h"
#include "cq7fft.h"
#include "cq7glb.h"
#include "cq7tables.h"
#include "signalmeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <latch>
#include <limits>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace
{
constexpr float kRates[] = {44100.0f, 48000.0f, 96000.0f};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The frequency a pitch is meant to sound at, from the definition of pitch units.
double nominalHz(double pitch)
{
    // Pitch 0 gives 256 / 19.72527652 ≈ 12.98 Hz. A semitone is 1/128 of pitch, so adding 12/128
    // doubles the frequency. Example: 0.4765625 is 61/128, and 12.978 × 2^(61/12) ≈ 440 Hz.
    return 256.0 / 19.72527652 * std::exp2(pitch * 128.0 / 12.0);
}

double hzFromIncrement(const cq7glb& g, float pitch)
{
    // The increment is the phase step per output sample on a counter where 2^32 is one whole
    // cycle, so dividing by 2^32 gives cycles per sample.
    return double(g.increment(pitch)) * g.sampleRate / 0x1p32;
}

double hzFromPeriod(const cq7glb& g, float pitch)
{
    // The period counts a cycle's length in 1/256 of a sample, hence the 256 in the numerator.
    return 256.0 * g.sampleRate / double(g.period(pitch));
}

cq7glb at(float rate)
{
    cq7glb g;
    g.setRate(rate);
    return g;
}

// Deterministic test signals.
struct Lcg
{
    uint32_t state = 12345;

    float next()
    {
        // Unsigned arithmetic wraps modulo 2^32, as the generator needs. Read as signed and scaled
        // by 2^-31, the state becomes a value from -1 to 1. A test that makes its own Lcg starts
        // from the same seed, so its input does not depend on test order.
        state = state * 1664525u + 1013904223u;
        return float(int32_t(state)) * 0x1p-31f;
    }
};

// Harmonics 0..h of a 2048-sample period by direct summation, in amplitude per harmonic.
std::vector<std::complex<double>> harmonics(const float* x, int h)
{
    constexpr int n = kWaveTableSize;
    // Built once, on the first call, and reused. The factors repeat every n steps, so (k * i) % n
    // finds the right one; the largest product, 725 × 2047, is about 1.5 million and fits an int.
    static const std::vector<std::complex<double>> twiddle = [] {
        std::vector<std::complex<double>> w(n);
        for (int k = 0; k < n; ++k)
            w[k] = std::polar(1.0, -2.0 * std::numbers::pi * k / n);
        return w;
    }();
    std::vector<std::complex<double>> out(h + 1);
    for (int k = 0; k <= h; ++k)
    {
        std::complex<double> sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += double(x[i]) * twiddle[(k * i) % n];
        out[k] = sum;
    }
    return out;
}

double energy(const float* x)
{
    // Covers one period only. The extra entry at index 2048 repeats entry 0 and would count the
    // first sample twice.
    double sum = 0.0;
    for (int i = 0; i < kWaveTableSize; ++i)
        sum += double(x[i]) * x[i];
    return sum;
}

int harmonicCount(int level)
{
    // Each level keeps about 1/√2 of the harmonics of the one below, cut to a whole number: 725 at
    // level 1, 512 at level 2, 362 at level 3. The last level keeps the fundamental alone,
    // whatever the formula gives. Callers start at level 1, since level 0 holds the unfiltered
    // shapes.
    return level == kBandLimitedLevels - 1 ? 1 : int(725.0 * std::pow(0.7071067812, level - 1));
}
} // namespace

TEST(Cq7glbEnvelope, EntryZeroIsInstantAndStepsSpanHalfAMillisecondToAMinute)
{
    const cq7glb g;
    EXPECT_EQ(g.releaseCoef[0], 0.0f);
    EXPECT_EQ(g.decayCoef[0], 1.0f);

    // The time constant back from the stored decay fraction, 1 − c².
    const auto seconds = [&](int k) {
        // With c = √(1 − d), the plain 1 − c would lose digits when d is tiny, as it is for long
        // times; d / (1 + c) is the same number without that subtraction. c is the factor for 8
        // samples, so (1 − c) × rate / 8 is the decay per second and its inverse the time
        // constant.
        const double d = g.decayCoef[k];
        const double oneMinusC = d / (1.0 + std::sqrt(1.0 - d));
        return 1.0 / (oneMinusC * 0.125 * g.sampleRate);
    };
    // Both expectations follow 0.0005 × 10^(k / 25) seconds: k = 1 gives 0.548 ms and k = 127
    // gives 60.1 s.
    EXPECT_NEAR(seconds(1), 0.548e-3, 0.001e-3);
    EXPECT_NEAR(seconds(127), 60.1, 0.05);
    for (int k = 0; k < cq7glb::kEnvelopeSteps; ++k)
        EXPECT_NEAR(g.releaseCoef[k] + g.decayCoef[k], 1.0f, 1e-7f) << k;
}

TEST(Cq7glbEnvelope, ReleaseTakesTheSameTimeAtEveryRate)
{
    for (float rate : kRates)
    {
        const cq7glb g = at(rate);
        for (int k : {30, 60, 90})
        {
            const double t = 0.0005 * std::pow(10.0, k / 25.0);
            // A release coefficient covers 16 samples, so t × rate / 16 is the number of times it
            // is applied within t. For k = 30, t is 7.92 ms, or about 21.8 applications at 44100.
            // The level left should be 1/e; the 2 % allows for a stepwise decay falling slightly
            // faster than a true exponential.
            const double level = std::pow(double(g.releaseCoef[k]), t * rate / 16.0);
            EXPECT_NEAR(level, std::exp(-1.0), 0.02 * std::exp(-1.0)) << rate << " " << k;
        }
    }

    // mkdrtbl takes chunks per second where setRate takes the rate.
    cq7glb g = at(44100.0f);
    const cq7glb g48 = at(48000.0f);
    // The engine starts at 44100, so the tables can match the 48000 ones only if this call
    // rewrites them. 48000 / 16 is 3000 chunks per second.
    g.mkdrtbl(48000.0f / 16.0f);
    EXPECT_EQ(0, std::memcmp(g.releaseCoef, g48.releaseCoef, sizeof g.releaseCoef));
    EXPECT_EQ(0, std::memcmp(g.decayCoef, g48.decayCoef, sizeof g.decayCoef));
}

TEST(Cq7glbRate, UnusableRatesKeepThePreviousTables)
{
    const cq7glb before = at(48000.0f);
    for (double bad : {0.0, -44100.0, kNaN, kInf, -kInf})
    {
        // A fresh copy for each value, so that one bad rate cannot hide or cause a difference in
        // the next. The tables are compared bit by bit, which also catches a rebuild that was
        // begun and then given up.
        cq7glb g = before;
        g.setRate(float(bad));
        g.mkdrtbl(float(bad));
        EXPECT_EQ(g.sampleRate, 48000.0f) << bad;
        EXPECT_EQ(g.rate, 48000.0f) << bad;
        EXPECT_EQ(g.mipBase, before.mipBase) << bad;
        EXPECT_EQ(g.rateRatio, before.rateRatio) << bad;
        EXPECT_EQ(0, std::memcmp(g.lfoRate, before.lfoRate, sizeof g.lfoRate)) << bad;
        EXPECT_EQ(0, std::memcmp(g.releaseCoef, before.releaseCoef, sizeof g.releaseCoef)) << bad;
        EXPECT_EQ(0, std::memcmp(g.decayCoef, before.decayCoef, sizeof g.decayCoef)) << bad;
        EXPECT_EQ(0, std::memcmp(g.periodTable, before.periodTable, sizeof g.periodTable)) << bad;
        EXPECT_EQ(0, std::memcmp(g.incrementTable, before.incrementTable, sizeof g.incrementTable))
            << bad;
    }
}

// The quick conversion answers what the remainder by 2^32 answers, on both sides of zero,
// between whole samples, at the wrap and beyond where it would not be exact.
TEST(Cq7glbCounter, TheCounterAtAPositionIsItsRemainderBy2To32)
{
    // The expected value drops the fraction towards zero and then keeps the low 32 bits: 15.75
    // gives 15, -15.75 gives -15, 2^32 - 0.5 gives -1 and 2^32 + 17 gives 17. Doubles as large as
    // 2^62 or 2^70 + 2^60 are whole multiples of 2^32 and give 0.
    for (double position : {0.0, 15.75, -15.75, 0x1p32 - 0.5, 0x1p32, 0x1p32 + 17.0, -0x1p32 - 17.0, 0x1p40 + 3.0,
                            -0x1p52 - 6.0, 0x1p62, -0x1p63, 0x1p70 + 0x1p60})
        EXPECT_EQ(cq7glb::counterAt(position), int32_t(uint32_t(int64_t(std::fmod(position, 0x1p32)))))
            << position;
    // Tested apart from the list because fmod answers NaN for both inputs, and converting NaN to
    // an integer is undefined, so the formula above cannot supply the expectation.
    EXPECT_EQ(cq7glb::counterAt(std::nan("")), 0);
    EXPECT_EQ(cq7glb::counterAt(-HUGE_VAL), 0);
}

TEST(Cq7glbRate, DerivedFieldsFollowTheRate)
{
    // A rate other than 44100 is needed here: at 44100 the ratio is 1, and a formula that left it
    // out would still pass. At 96000 it is 0.459375.
    const cq7glb g = at(96000.0f);
    EXPECT_FLOAT_EQ(g.periodScale, 19.72527652f * 96000.0f);
    EXPECT_FLOAT_EQ(g.piOverRate, float(std::numbers::pi / 96000.0));
    EXPECT_FLOAT_EQ(g.filterScale, 1464.4967f / 96000.0f);
    EXPECT_FLOAT_EQ(g.combScale, 96000.0f / 880.0f);
    EXPECT_FLOAT_EQ(g.rateRatio, 44100.0f / 96000.0f);
    EXPECT_FLOAT_EQ(g.attackScale, 44100.0f / 96000.0f * 0.725624f);
    EXPECT_EQ(g.tune, 0.0f);
}

TEST(Cq7glbLfo, FreeSpeedsHitTheirNamedFrequencies)
{
    const cq7glb g;
    const struct
    {
        int speed;
        double hz;
        double tolerance;
    } cases[] = {
        {0, 1.0 / 128.0, 1e-10}, {8, 0.125, 1e-8},  {14, 0.25, 1e-8},   {30, 1.0, 1e-7},
        {46, 4.0, 1e-12},        {64, 11.56, 0.005}, {100, 92.5, 0.005},
    };
    // A table entry is the fraction of a cycle covered in 32 samples, so entry × rate / 32 is
    // hertz. At speed 30 the entry is 32 / 44100, which is 1 Hz.
    for (const auto& c : cases)
        EXPECT_NEAR(g.lfoRate[c.speed] * 44100.0 / 32.0, c.hz, c.tolerance) << c.speed;

    // The last pair compared is 146 and 147, so the rise is strict right up to the first entry at
    // the ceiling of one cycle per 32 samples.
    for (int s = 0; s < 147; ++s)
        EXPECT_LT(g.lfoRate[s], g.lfoRate[s + 1]) << s;
    for (int s = 147; s < cq7glb::kLfoRates; ++s)
        EXPECT_EQ(g.lfoRate[s], 1.0) << s;
}

TEST(Cq7glbLfo, SpeedsFrom127OnIgnoreTheRate)
{
    for (float rate : kRates)
    {
        const cq7glb g = at(rate);
        // The same stored number at every rate means the frequency scales with the rate: 0.31927 ×
        // 44100 / 32 is 440 Hz, but at 48000 it is 479 Hz. Entry 126 behaves the other way round:
        // it is stored per rate and stays at 415.3 Hz.
        EXPECT_DOUBLE_EQ(g.lfoRate[127], 0.31927437641723355) << rate;
        EXPECT_NEAR(g.lfoRate[128], 0.3383, 0.00005) << rate;
        EXPECT_NEAR(g.lfoRate[126] * rate / 32.0, 415.3, 0.01) << rate;
    }
    EXPECT_NEAR(at(48000.0f).lfoRate[127] * 48000.0 / 32.0, 479.0, 0.1);
}

TEST(Cq7glbLfo, ClockSpeedsAreCycleLengthsInTicks)
{
    const cq7glb g;
    // The factor 2.5 makes a quarter of 24 ticks come to 60, so an entry divided by a tempo in
    // quarters per minute is a length in seconds: 60 / 120 = 0.5.
    EXPECT_EQ(g.lfoClock[127], 2.5);          // the shortest clock value, 1 tick
    EXPECT_EQ(g.lfoClock[114], 2.5 * 24.0);   // a quarter
    EXPECT_EQ(g.lfoClock[0], 2.5 * 122880.0); // the longest
    for (int j = 0; j < 127; ++j)
        EXPECT_GT(g.lfoClock[j], g.lfoClock[j + 1]) << j;
    // Beyond the clock values the entries are no longer lengths but one constant, the semitone
    // ratio 2^(1/12).
    for (int j = 128; j < cq7glb::kLfoRates; ++j)
        EXPECT_EQ(g.lfoClock[j], 1.0594630943592953) << j;
}

TEST(Cq7glbPitch, Note69WithDefaultRowsSoundsAt440)
{
    for (float rate : kRates)
    {
        const cq7glb g = at(rate);
        EXPECT_LT(std::fabs(cents(hzFromIncrement(g, 0.4765625f), 440.0)), 0.72) << rate;
        EXPECT_LT(std::fabs(cents(hzFromPeriod(g, 0.4765625f), 440.0)), 0.72) << rate;
    }
}

TEST(Cq7glbPitch, ExactAtSegmentPointsAndWithinACentBetween)
{
    for (float rate : kRates)
    {
        const cq7glb g = at(rate);
        double worst = 0.0;
        // Stops at k = 254, pitch 126/128, so that the readings between points end below 127/128.
        // Above that the tables are flat and the nominal frequency would no longer apply.
        for (int k = 0; k < 255; ++k)
        {
            const float pitch = -1.0f + float(k) / 128.0f;
            ASSERT_LT(std::fabs(cents(hzFromIncrement(g, pitch), nominalHz(pitch))), 0.01) << k;
            ASSERT_LT(std::fabs(cents(hzFromPeriod(g, pitch), nominalHz(pitch))), 0.01) << k;
            for (float step : {0.25f, 0.5f, 0.75f})
            {
                const float between = pitch + step / 128.0f;
                for (double hz : {hzFromIncrement(g, between), hzFromPeriod(g, between)})
                    worst = std::max(worst, std::fabs(cents(hz, nominalHz(between))));
            }
        }
        // A straight line across one semitone of an exponential strays by at most about (ln 2 /
        // 12)² / 8 = 0.042 %, or 0.72 cent, in the middle of the segment. The upper bound sits
        // just above that. An interpolated increment reads sharp and an interpolated period flat,
        // hence the absolute values.
        EXPECT_LT(worst, 0.73) << rate;
        EXPECT_GT(worst, 0.5) << rate; // the reading does interpolate
    }
}

TEST(Cq7glbPitch, ReadingsStayInsideTheTables)
{
    const cq7glb g;
    // 0.9921875 is 127/128, the last point with a value of its own. Pitches above it read the
    // same, those below -1 read as -1, and NaN takes the low end as well.
    const float top = g.increment(0.9921875f);
    const struct
    {
        double pitch;
        float expected;
    } cases[] = {
        {-2.0, g.increment(-1.0f)}, {-kInf, g.increment(-1.0f)}, {kNaN, g.increment(-1.0f)},
        {1.0, top},                 {1.5, top},                  {kInf, top},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.increment(float(c.pitch)), c.expected) << c.pitch;
    // The top semitone is flat.
    EXPECT_EQ(g.period(1.0f), g.period(0.9921875f));
    EXPECT_EQ(g.period(0.996f), g.period(0.9921875f));
}

TEST(Cq7glbWinfo, RecordsTileTheWave)
{
    const cq7glb g;
    for (int level = 0; level < cq7glb::kMipLevels; ++level)
    {
        const cq7winfo& w = g.winfo[level];
        const int length = 128 >> level;
        // Each record must end where the next begins. Lengths 128, 64, 32, 16, 8, 4 and 2 add up
        // to 254, the end expected after the last level. At level 0 the index is the top 7 bits of
        // the phase (shift 25) and the sinc row the next 8 (shift 17).
        const int next = level + 1 < cq7glb::kMipLevels ? g.winfo[level + 1].offset : 254;
        EXPECT_EQ(w.offset + length, next) << level;
        EXPECT_EQ(w.mask + 1, length) << level;
        // The index is the phase's top bits, the sinc row the eight bits below them.
        EXPECT_EQ(w.indexShift + int(std::log2(length)), 32) << level;
        EXPECT_EQ(w.sincShift + 8, w.indexShift) << level;
    }
    EXPECT_EQ(g.winfo[0].indexShift, 25);
    EXPECT_EQ(g.winfo[6].sincShift, 23);
    EXPECT_EQ(g.winfo[6].offset, 252);
}

TEST(Cq7glbWinfo, LevelRisesPerOctaveAboveTheBase)
{
    const cq7glb g;
    // Twelve semitones of 1/128 make 0.09375 of pitch. Six octaves above the base, at 0.5625, the
    // last level is reached, and everything higher stays on it.
    const double octave = 12.0 / 128.0;
    const struct
    {
        double pitch;
        int level;
    } cases[] = {
        {-1.0, 0},
        {g.mipBase - 0.01, 0},
        {g.mipBase + 0.05, 0},
        {g.mipBase + 1 * octave + 1e-4, 1},
        {g.mipBase + 3 * octave + 1e-4, 3},
        {g.mipBase + 0.5625 - 1e-4, 5},
        {g.mipBase + 0.5625 + 1e-4, 6},
        {1.0, 6},
        {kInf, 6},
        {kNaN, 0},
    };
    // Addresses are compared, so getwinfo must return a reference to the engine's own record and
    // not to an equal copy.
    for (const auto& c : cases)
        EXPECT_EQ(&g.getwinfo(float(c.pitch)), &g.winfo[c.level]) << c.pitch;
}

TEST(Cq7glbWinfo, EveryLevelKeepsItsHarmonicsBelowNyquist)
{
    // At the top of each level's octave the level's table advances by just under one sample per
    // output sample, so its highest harmonic (half the table length) stays below Nyquist.
    // Levels that begin above the top of the pitch range are not reached.
    for (float rate : kRates)
    {
        const cq7glb g = at(rate);
        // The last level is left out because it has no upper octave limit: it serves all pitches
        // above its start.
        for (int level = 0; level < cq7glb::kMipLevels - 1; ++level)
        {
            const float top = g.mipBase + float(level + 1) * 0.09375f - 1e-4f;
            if (top > 0.99f)
                continue;
            const cq7winfo& w = g.getwinfo(top);
            ASSERT_EQ(&w, &g.winfo[level]) << rate;
            // Increment / 2^32 is cycles per output sample, and times the table length it is table
            // samples per output sample. At 0.97, the highest harmonic of the 128-sample table,
            // number 64, runs at 0.485 of the rate. The lower bound shows that the level does not
            // change earlier than it needs to.
            const double samplesPerSample = double(g.increment(top)) * (w.mask + 1) / 0x1p32;
            EXPECT_LT(samplesPerSample, 0.97) << rate << " " << level;
            EXPECT_GT(samplesPerSample, 0.9) << rate << " " << level;
        }
    }
}

TEST(Fft, MatchesTheDirectTransform)
{
    for (int n : {2, 8, 64, 512})
    {
        for (int sign : {-1, 1})
        {
            Lcg lcg;
            std::vector<float> re(n), im(n);
            for (int i = 0; i < n; ++i)
            {
                re[i] = lcg.next();
                im[i] = lcg.next();
            }
            std::vector<float> outRe = re, outIm = im;
            fft(outRe.data(), outIm.data(), n, sign);
            for (int k = 0; k < n; ++k)
            {
                std::complex<double> sum = 0.0;
                for (int i = 0; i < n; ++i)
                    sum += std::complex<double>(re[i], im[i]) *
                           std::polar(1.0, sign * 2.0 * std::numbers::pi * double(k) * i / n);
                // Neither direction is scaled, so the outputs grow with n and the tolerance grows
                // with them.
                ASSERT_NEAR(outRe[k], sum.real(), 1e-5 * n) << n << " " << sign << " " << k;
                ASSERT_NEAR(outIm[k], sum.imag(), 1e-5 * n) << n << " " << sign << " " << k;
            }
        }
    }
}

// The wavetable generator's transform: double arrays, either twiddle step.
TEST(Fft, InDoubleBothTwiddleStepsMatchTheDirectTransform)
{
    constexpr int n = 1024;
    Lcg lcg;
    std::vector<double> re(n), im(n);
    for (int i = 0; i < n; ++i)
    {
        re[i] = lcg.next();
        im[i] = lcg.next();
    }
    // Summed once and used for both variants. Taking k * i modulo n keeps the angle within one
    // turn, which holds the reference's own rounding below the 1e-11 tolerance.
    std::vector<std::complex<double>> direct(n);
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i)
            direct[k] += std::complex<double>(re[i], im[i]) *
                         std::polar(1.0, -2.0 * std::numbers::pi * double(k * i % n) / n);
    for (bool rotation : {false, true})
    {
        std::vector<double> outRe = re, outIm = im;
        if (rotation)
            fft<cq7twiddles::rotation>(outRe.data(), outIm.data(), n, -1);
        else
            fft<cq7twiddles::recurrence>(outRe.data(), outIm.data(), n, -1);
        for (int k = 0; k < n; ++k)
        {
            ASSERT_NEAR(outRe[k], direct[k].real(), 1e-11) << rotation << " " << k;
            ASSERT_NEAR(outIm[k], direct[k].imag(), 1e-11) << rotation << " " << k;
        }
    }
}

TEST(Fft, RoundTripGivesTheInputTimesN)
{
    constexpr int n = kWaveTableSize;
    Lcg lcg;
    std::vector<float> re(n), im(n);
    for (int i = 0; i < n; ++i)
    {
        re[i] = lcg.next();
        im[i] = lcg.next();
    }
    std::vector<float> outRe = re, outIm = im;
    // Both calls work in place, so the second transforms the first one's output. Each direction
    // sums without scaling, which is where the factor n comes from.
    fft(outRe.data(), outIm.data(), n, -1);
    fft(outRe.data(), outIm.data(), n, 1);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_NEAR(outRe[i] / n, re[i], 1e-5) << i;
        ASSERT_NEAR(outIm[i] / n, im[i], 1e-5) << i;
    }
}

TEST(Fft, LeavesOtherLengthsAlone)
{
    for (int n : {0, 1, 3, 6, 100})
    {
        // The buffers hold 100 values, enough for the longest length tried. Every entry is counted
        // afterwards, so a single changed value fails the test.
        std::vector<float> re(100, 0.5f), im(100, -0.5f);
        fft(re.data(), im.data(), n, -1);
        EXPECT_EQ(std::count(re.begin(), re.end(), 0.5f), 100) << n;
        EXPECT_EQ(std::count(im.begin(), im.end(), -0.5f), 100) << n;
    }
}

// The tables are built at build time and copied in: they must be what their code builds here.
TEST(BandLimitedWaves, TheBuiltInLevelsAreWhatTheirCodeBuilds)
{
    // Kept on the heap because the levels, at 2049 floats each, add up to a large object for a
    // stack.
    auto built = std::make_unique<BandLimitedWaves>();
    buildBandLimitedWaves(*built);
    const cq7tables& t = getTables();
    EXPECT_EQ(std::memcmp(t.SawTable, built->saw, sizeof built->saw), 0);
    EXPECT_EQ(std::memcmp(t.TriTable, built->tri, sizeof built->tri), 0);
    EXPECT_EQ(std::memcmp(t.SineTable, built->sine, sizeof built->sine), 0);
}

// A plain read without brilliance stores its interpolation as the sample, which is what adding
// the zero step gives only if no interpolation is a negative zero: no entry is one, and every
// other entry is far enough from zero that no sum or product of two of them, scaled by a
// weight of 1/256 or more, lands in the flushed range below the smallest normal number.
TEST(BandLimitedWaves, NoEntryIsANegativeZeroOrNearTheFlushedRange)
{
    const cq7tables& t = getTables();
    auto check = [](const float* level, int count, const char* name, int number)
    {
        for (int i = 0; i < count; ++i)
        {
            // A comparison with 0.0f is true for both zeros, so signbit is needed to tell the
            // negative one apart. The count of kWaveTableSize + 1 takes in the closing entry too.
            const float v = level[i];
            ASSERT_FALSE(v == 0.0f && std::signbit(v)) << name << " " << number << " entry " << i;
            ASSERT_TRUE(v == 0.0f || std::fabs(v) >= 0x1p-100f) << name << " " << number << " entry " << i;
        }
    };
    for (int level = 0; level < kBandLimitedLevels; ++level)
    {
        check(t.SawTable[level], kWaveTableSize + 1, "saw", level);
        check(t.TriTable[level], kWaveTableSize + 1, "triangle", level);
    }
    check(t.SineTable, kWaveTableSize + 1, "sine", 0);
}

TEST(BandLimitedWaves, LevelZeroHoldsTheNaiveShapes)
{
    const cq7tables& t = getTables();
    // The saw is 0.1 × (i / 1024 - 1), so it starts at -0.1, crosses zero at 1024 and ends one
    // step short of 0.1. The triangle starts at its lowest point and peaks at 1024.
    EXPECT_FLOAT_EQ(t.SawTable[0][0], -0.1f);
    EXPECT_FLOAT_EQ(t.SawTable[0][1024], 0.0f);
    EXPECT_FLOAT_EQ(t.SawTable[0][2047], 0.1f * 1023.0f / 1024.0f);
    EXPECT_FLOAT_EQ(t.TriTable[0][0], -0.315f);
    EXPECT_FLOAT_EQ(t.TriTable[0][512], 0.0f);
    EXPECT_FLOAT_EQ(t.TriTable[0][1024], 0.315f);
    EXPECT_FLOAT_EQ(t.TriTable[0][1536], 0.0f);
    EXPECT_FLOAT_EQ(t.SineTable[512], 0.25f);
    // The extra entry repeats the first, so interpolation from index 2047 can read the next entry
    // without wrapping.
    EXPECT_EQ(t.SineTable[kWaveTableSize], t.SineTable[0]);
    for (int level = 0; level < kBandLimitedLevels; ++level)
    {
        EXPECT_EQ(t.SawTable[level][kWaveTableSize], t.SawTable[level][0]) << level;
        EXPECT_EQ(t.TriTable[level][kWaveTableSize], t.TriTable[level][0]) << level;
    }
}

TEST(BandLimitedWaves, EachLevelKeepsItsHarmonicsAndNothingAbove)
{
    const cq7tables& t = getTables();
    // Level 1 keeps the most harmonics of the filtered levels, 725, so these two lists hold every
    // harmonic the loop looks up.
    const auto naiveSaw = harmonics(t.SawTable[0], harmonicCount(1));
    const auto naiveTri = harmonics(t.TriTable[0], harmonicCount(1));
    for (int level = 1; level < kBandLimitedLevels; ++level)
    {
        const int h = harmonicCount(level);
        for (int shape = 0; shape < 2; ++shape)
        {
            const float* x = shape == 0 ? t.SawTable[level] : t.TriTable[level];
            const auto bins = harmonics(x, h);
            // Parseval: what harmonics 0..h do not account for lies above h.
            double kept = std::norm(bins[0]);
            // The signal is real, so each harmonic above 0 has an equal partner at a negative
            // frequency and counts twice. The bins are unscaled sums; dividing by the table size
            // afterwards puts them in the same units as energy().
            for (int k = 1; k <= h; ++k)
                kept += 2.0 * std::norm(bins[k]);
            kept /= kWaveTableSize;
            const double total = energy(x);
            EXPECT_GT(total, 1.0) << level << " " << shape; // never silent
            EXPECT_LT(std::fabs(total - kept), 1e-6 * total) << level << " " << shape;

            if (shape == 0)
            {
                // The level's offsets move only the cosine parts; the top harmonic is whole.
                EXPECT_NEAR(bins[h].imag(), naiveSaw[h].imag(), 1e-3 * std::abs(naiveSaw[h]))
                    << level;
            }
            else
            {
                // The triangle has odd harmonics only. When the limit is even, as with 512 at
                // level 2, the highest one present is the one below, 511.
                const int top = h % 2 == 1 ? h : h - 1;
                EXPECT_NEAR(std::abs(bins[top]), std::abs(naiveTri[top]),
                            0.05 * std::abs(naiveTri[top]))
                    << level;
                // Still half-wave symmetric: no even harmonics leak in from the saw.
                double even = 0.0;
                for (int k = 2; k <= h; k += 2)
                    even += 2.0 * std::norm(bins[k]) / kWaveTableSize;
                EXPECT_LT(even, 1e-9 * total) << level;
            }
        }
    }
}

TEST(BandLimitedWaves, BasesPickFewerHarmonicsHigherUp)
{
    const cq7tables& t = getTables();
    // The entries from 65 on fit one new level every three entries: 1 + (100 - 65) / 3 is 12 in
    // whole numbers, and 1 + (116 - 65) / 3 is 18, the level that entry 127 still uses.
    const struct
    {
        int entry;
        int level;
    } cases[] = {{0, 0}, {61, 0}, {62, 0}, {64, 0}, {65, 1}, {100, 12}, {116, 18}, {127, 18}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(t.SawBase[c.entry], t.SawTable[c.level]) << c.entry;
        EXPECT_EQ(t.TriBase[c.entry], t.TriTable[c.level]) << c.entry;
    }
    for (int i = 0; i < 128; ++i)
    {
        // A sine has no upper harmonics to remove, so one table serves every entry.
        EXPECT_EQ(t.SineBase[i], t.SineTable) << i;
        if (i > 0)
        {
            // The levels lie one after another in a single array, so a pointer that does not fall
            // means a level that does not fall.
            EXPECT_GE(t.SawBase[i], t.SawBase[i - 1]) << i;
        }
    }
}

TEST(Sinc, RowsSumToAQuarterAndMirrorEachOther)
{
    const cq7tables& t = getTables();
    for (int i = 0; i < 256; ++i)
    {
        double sum = 0.0;
        for (float tap : t.Sinc[i])
            sum += tap;
        // Equal sums give a step the same height wherever it falls between two samples.
        EXPECT_NEAR(sum, 0.25, 1e-6) << i;
        // Row i describes the same edge as row 256 - i seen from the other side, with its taps
        // reversed. Row 0 is skipped because its partner would be row 256, beyond the eight-bit
        // row index.
        for (int j = 0; i > 0 && j < 8; ++j)
            EXPECT_NEAR(t.Sinc[i][j], t.Sinc[256 - i][7 - j], 2e-6) << i << " " << j;
    }
    // An edge on the sample boundary is centred on tap 3.
    EXPECT_EQ(std::max_element(t.Sinc[0], t.Sinc[0] + 8) - t.Sinc[0], 3);
    // Row 128 is its own mirror image, halfway between samples, so its first four taps must equal
    // its last four reversed.
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(t.Sinc[128][j], t.Sinc[128][7 - j], 1e-6) << j;
}

TEST(SharedTables, FadeAndInterpolationSteps)
{
    const cq7tables& t = getTables();
    EXPECT_NEAR(t.Lfade[0], 0.9266, 0.0001);
    EXPECT_NEAR(t.Lfade[63], 0.00759, 0.00001);
    EXPECT_EQ(t.Lfade[64], 0.0f);
    EXPECT_NEAR(t.Lfade[65], -0.9266, 0.0001);
    for (int k = 1; k < 64; ++k)
    {
        // The second half is the first negated and moved up by 65 places: entry 65 is minus entry
        // 0, entry 127 minus entry 62.
        EXPECT_EQ(t.Lfade[64 + k], -t.Lfade[k - 1]) << k;
        EXPECT_LT(t.Lfade[k], t.Lfade[k - 1]) << k;
    }
    EXPECT_EQ(t.Intp[0], 0.0f);
    // Entries are i / 256, so the weight stays below 1; a full step belongs to the next index with
    // weight 0.
    EXPECT_EQ(t.Intp[192], 0.75f);
    EXPECT_EQ(t.Intp[255], 255.0f / 256.0f);
}

TEST(SharedTables, AmountIsBipolarAndUnchangedByFurtherEngines)
{
    // The second pass builds another engine and then expects the very same values, which would
    // fail if constructing one rescaled the shared table.
    for (int engines = 1; engines <= 2; ++engines)
    {
        const cq7glb g;
        (void)g;
        const cq7tables& t = getTables();
        EXPECT_EQ(t.Amount[0], -1.0f) << engines;
        EXPECT_EQ(t.Amount[1], -0.9375f) << engines;
        EXPECT_EQ(t.Amount[64], 0.0f) << engines;
        EXPECT_EQ(t.Amount[65], 0x1p-15f) << engines;
        EXPECT_EQ(t.Amount[127], 1.0f) << engines;
        // Ends at k = 62 because the outermost pair is not symmetric: entry 1 is -0.9375 while
        // entry 127 is 1.
        for (int k = 1; k < 63; ++k)
            EXPECT_EQ(t.Amount[64 - k], -t.Amount[64 + k]) << k;
        for (int i = 1; i < 128; ++i)
            EXPECT_GE(t.Amount[i], t.Amount[i - 1]) << i;
    }
}

TEST(SharedTables, ResonanceCurveRisesThroughItsAnchors)
{
    const cq7tables& t = getTables();
    const struct
    {
        int index;
        float value;
    } anchors[] = {{0, -1.0f},       {1, -0.939063f},  {8, -0.561437f},  {16, -0.219043f},
                   {32, 0.256967f},  {48, 0.547105f},  {64, 0.723951f},  {80, 0.831742f},
                   {96, 0.897443f},  {112, 0.937489f}, {127, 0.960701f}};
    for (const auto& a : anchors)
        EXPECT_FLOAT_EQ(t.Qtable[a.index], a.value) << a.index;
    for (int i = 1; i < 128; ++i)
        EXPECT_GT(t.Qtable[i], t.Qtable[i - 1]) << i;
}

TEST(SharedTables, OctaveValueOfEveryOctaveRow)
{
    // Octave rows read as the integer part of row / 128 × 32 give the value of the 12-row step
    // (counted from row 4) they fall in; the lowest rows a near-zero offset.
    const cq7tables& t = getTables();
    for (int row = 0; row < 128; ++row)
    {
        // The index row * 32 / 128 is row / 4, and the steps begin at rows 4, 16, 28 and so on,
        // all multiples of 4, so no entry straddles two steps. Row 15 reads entry 3 and expects
        // 4/128; row 16 reads entry 4 and expects 16/128.
        const float expected = row < 4 ? 1.0f / 512.0f : float(4 + 12 * ((row - 4) / 12)) / 128.0f;
        EXPECT_EQ(t.kOct[row * 32 / 128], expected) << row;
    }
    // Rows reach entry 31 at most, so these are past anything a row can read.
    EXPECT_EQ(t.kOct[34], 0.0f);
    EXPECT_EQ(t.kOct[35], 0.0f);
}

TEST(SharedTables, SmoothingPerDestination)
{
    const cq7tables& t = getTables();
    int slow = 0;
    for (int d = 0; d < 58; ++d)
    {
        const bool listed = d == 20 || d == 24 || d == 25 || (d >= 29 && d <= 33);
        EXPECT_EQ(t.Softcoeff[d], listed ? 0.01f : 0.02f) << d;
        // Adding the bool counts the listed destinations, which guards the condition above itself:
        // 3 single ones and 5 in the range 29 to 33.
        slow += listed;
    }
    EXPECT_EQ(slow, 8);
}

TEST(SharedTables, LowNoiseIsATinyBalancedDither)
{
    const cq7tables& t = getTables();
    // Fixes the order of the signs, which the count further down cannot see.
    const char* firstSigns = "-+---+-+--+-";
    for (int i = 0; firstSigns[i] != 0; ++i)
        EXPECT_EQ(t.Glownoise[i], firstSigns[i] == '-' ? -1e-12f : 1e-12f) << i;
    int positive = 0;
    for (float v : t.Glownoise)
    {
        ASSERT_TRUE(v == 1e-12f || v == -1e-12f);
        positive += v > 0.0f;
    }
    EXPECT_NEAR(positive, 512, 64);
}

// The process's register and each engine's own run the one sequence from the same start.
TEST(Q7random, FirstValuesOfTheSequence)
{
    // Earlier tests may have drawn from the process's register, so it goes back to the start here;
    // the engine's own begins there on construction.
    resetEngineRandom();
    cq7glb engine;
    for (float expected : {0.46566128730773926f, -0.6030161380767822f, 0.19095158576965332f, 0.57285475730896f})
    {
        EXPECT_FLOAT_EQ(q7random(), expected);
        EXPECT_FLOAT_EQ(engine.random(), expected);
    }
}

TEST(SharedTables, ConcurrentFirstUseSeesOneSetAndDrawsEveryValueOnce)
{
    constexpr int kThreads = 4;
    constexpr int kDraws = 2000;
    resetEngineRandom();
    std::latch start(kThreads);
    const cq7tables* seen[kThreads] = {};
    double sums[kThreads] = {};
    std::vector<float> drawn[kThreads];
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // Holds every thread until all have arrived, so that their reads and draws overlap as
            // much as possible.
            start.arrive_and_wait();
            const cq7tables& t = getTables();
            // Each thread writes only its own element of seen, sums and drawn, so these need no
            // lock; the main thread reads them after join.
            seen[i] = &t;
            double sum = 0.0;
            for (int level = 0; level < kBandLimitedLevels; ++level)
                for (int k = 0; k <= kWaveTableSize; ++k)
                    sum += t.SawTable[level][k] * (k + 1) + t.TriTable[level][k];
            for (const auto& row : t.Sinc)
                for (float tap : row)
                    sum += tap;
            sums[i] = sum;
            for (int d = 0; d < kDraws; ++d)
                drawn[i].push_back(q7random());
        });
    for (auto& thread : threads)
        thread.join();

    std::vector<float> all;
    for (int i = 0; i < kThreads; ++i)
    {
        EXPECT_EQ(seen[i], seen[0]);
        // Exact equality is fair because every thread adds the same numbers in the same order.
        EXPECT_EQ(sums[i], sums[0]);
        all.insert(all.end(), drawn[i].begin(), drawn[i].end());
    }
    resetEngineRandom();
    std::vector<float> sequence;
    for (int d = 0; d < kThreads * kDraws; ++d)
        sequence.push_back(q7random());
    // Which thread gets which value is left to scheduling, so only the sorted collections can be
    // compared. If two threads had drawn the same step of the sequence, or one had been lost, the
    // 8000 values would differ.
    std::sort(all.begin(), all.end());
    std::sort(sequence.begin(), sequence.end());
    EXPECT_EQ(all, sequence);
}
