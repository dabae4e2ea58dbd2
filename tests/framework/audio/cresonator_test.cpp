#include "complex.h"
#include "cresonator.h"
#include "signalmeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.141592653589793;

CResonator make(int type, float hz, float quality, float gain, float rate = 44100.0f)
{
    CResonator r;
    r.setSampleRate(rate);
    r.setType(type);
    r.setValueNormalized(CResonator::kGain, gain);
    r.setCoeffInHz(hz, quality);
    return r;
}

// Magnitude in dB at hz, measured from the impulse response.
double measuredDb(CResonator& r, double hz, size_t n = 1 << 16)
{
    std::vector<float> h(n, 0.0f);
    h[0] = 1.0f;
    r.init();
    r.processReplacing(h.data(), h.data(), int(n));
    return dB(std::abs(dft(h, hz, r.sampleRate)));
}

double responseDb(CResonator& r, float hz)
{
    const complex c = r.H(hz);
    return 20.0 * std::log10(std::hypot(c.re, c.im));
}

// Counts coefficient computations.
struct Counting : CResonator
{
    int computed = 0;
    void calcCoeffs() override
    {
        ++computed;
        CResonator::calcCoeffs();
    }
};
} // namespace

TEST(CResonatorResponse, TypesHaveTheirGainsWhereTheyAreHeardAndDrawn)
{
    const struct
    {
        const char* name;
        int type;
        float hz;
        float quality;
        float gain;
        double probe; // Hz, or at most 0.5: a fraction of the rate
        double expectedDb;
    } cases[] = {
        {"peak +20 at its centre", 11, 1000.0f, 0.3f, 1.0f, 1000.0, 20.0},
        {"peak -20 at its centre", 11, 1000.0f, 0.3f, 0.0f, 1000.0, -20.0},
        {"peak 2 +8", 13, 3000.0f, 0.5f, 0.7f, 3000.0, 8.0},
        {"low shelf +12 at DC", 9, 200.0f, 0.0f, 0.8f, 2.0, 12.0},
        {"low shelf -12 at DC", 9, 200.0f, 0.0f, 0.2f, 2.0, -12.0},
        // The second-order shelf at its cutoff: |H|² = (1 + V²) / 2.
        {"low shelf at its cutoff", 9, 200.0f, 0.0f, 0.8f, 200.0,
         10.0 * std::log10((1.0 + std::pow(10.0, 1.2)) / 2.0)},
        {"high shelf flat at DC", 10, 4000.0f, 0.0f, 0.9f, 2.0, 0.0},
        {"high shelf -16 at half the rate", 10, 2000.0f, 0.0f, 0.1f, 0.5, -16.0},
        {"high shelf +16 at half the rate", 10, 2000.0f, 0.0f, 0.9f, 0.5, 16.0},
        {"Butterworth low pass at its cutoff", 12, 1000.0f, 0.0f, 0.5f, 1000.0, -3.0103},
        {"Butterworth high pass at its cutoff", 14, 1000.0f, 0.0f, 0.5f, 1000.0, -3.0103},
        {"low pass DC gain g/4", 1, 1000.0f, 0.3f, 1.0f, 1.0, 20.0 * std::log10(0.25)},
        {"all pass flat at g", 5, 1000.0f, 0.5f, 0.6f, 3333.0, 20.0 * std::log10(0.6)},
        {"input plus low pass at DC", 7, 1000.0f, 0.3f, 1.0f, 1.0, 20.0 * std::log10(1.25)},
    };
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " at " << rate);
            CResonator r = make(c.type, c.hz, c.quality, c.gain, rate);
            const double probe = c.probe <= 0.5 ? c.probe * rate : c.probe;
            const double measured = measuredDb(r, probe);
            EXPECT_NEAR(measured, c.expectedDb, 0.05);
            EXPECT_NEAR(responseDb(r, float(probe)), measured, 0.02);
        }
}

TEST(CResonatorResponse, MiddleGainIsTheIdentityForTheMixAndEqualizerTypes)
{
    for (int type : {6, 9, 10, 11, 13})
    {
        SCOPED_TRACE(type);
        CResonator r = make(type, 700.0f, 0.4f, 0.5f);
        std::vector<float> in(256), out(256);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = std::sin(0.3f * float(i)) + 0.2f * std::sin(2.1f * float(i));
        r.processReplacing(in.data(), out.data(), int(in.size()));
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR(out[i], in[i], 1e-5f) << i;
    }
}

TEST(CResonatorResponse, RateChangeKeepsTheBandAtItsFrequency)
{
    CResonator r = make(11, 5000.0f, 0.3f, 1.0f, 44100.0f);
    r.setSampleRate(96000.0f);
    EXPECT_NEAR(measuredDb(r, 5000.0), 20.0, 0.05);
    r.setSampleRate(0.0f); // taken as 44100
    EXPECT_EQ(r.sampleRate, 44100.0f);
    EXPECT_NEAR(measuredDb(r, 5000.0), 20.0, 0.05);
}

TEST(CResonatorResponse, CutoffsPastHalfTheRateStayUsable)
{
    // Equalizer bands reach 20 kHz, above half of 32 kHz: the tangent is taken below it.
    for (int type : {9, 10, 11, 12, 14})
    {
        SCOPED_TRACE(type);
        CResonator r = make(type, 20000.0f, 0.5f, 0.9f, 32000.0f);
        std::vector<float> noise(1 << 15);
        uint32_t seed = 1;
        for (float& v : noise)
            v = float(int32_t(seed = seed * 1664525u + 1013904223u)) * 0x1p-31f;
        r.processReplacing(noise.data(), noise.data(), int(noise.size()));
        for (size_t i = noise.size() - 64; i < noise.size(); ++i)
            ASSERT_TRUE(std::isfinite(noise[i]) && std::fabs(noise[i]) < 100.0f) << i;
    }
    // The state-variable types take a cutoff above 1.57 × rate / π as that cutoff.
    double high[5], higher[5];
    make(2, 22050.0f, 0.2f, 1.0f).getCoeffs(high[0], high[1], high[2], high[3], high[4]);
    make(2, 26460.0f, 0.2f, 1.0f).getCoeffs(higher[0], higher[1], higher[2], higher[3], higher[4]);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(high[k], higher[k]);
}

TEST(CResonatorProcessing, LowCutoffsAtHighRatesKeepTheirPrecision)
{
    // A 10 Hz shelf at 96 kHz has poles within 5e-4 of 1: its output must still be what its
    // coefficients give, not float rounding amplified by the recursion.
    for (float gain : {1.0f, 0.0f})
    {
        CResonator r = make(9, 10.0f, 0.0f, gain, 96000.0f);
        double a1, a2, b0, b1, b2;
        r.getCoeffs(a1, a2, b0, b1, b2);
        const int n = 1 << 17;
        std::vector<float> x(n), y(n);
        for (int i = 0; i < n; ++i)
            x[i] = 0.1f * float(std::sin(2.0 * kPi * 1000.0 * i / 96000.0));
        r.processReplacing(x.data(), y.data(), n);
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, error = 0, signal = 0;
        for (int i = 0; i < n; ++i)
        {
            const double v = b0 * x[i] + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
            x2 = x1, x1 = x[i], y2 = y1, y1 = v;
            error += (v - y[i]) * (v - y[i]);
            signal += v * v;
        }
        EXPECT_LT(10.0 * std::log10(error / signal), -120.0) << gain;
    }
}

// Largest pole radius of the recursion y = ... + a1 y[n-1] + a2 y[n-2].
double poleRadius(CResonator& r)
{
    double a1, a2, b0, b1, b2;
    r.getCoeffs(a1, a2, b0, b1, b2);
    const std::complex<double> root = std::sqrt(std::complex<double>(a1 * a1 + 4.0 * a2, 0.0));
    return std::max(std::abs((a1 + root) / 2.0), std::abs((a1 - root) / 2.0));
}

// From 88.2 kHz up the poles of low bands sit closer to the unit circle than float rounding
// can hold: those sections keep them inside, while at 44.1 and 48 kHz every band keeps the
// single-precision coefficients it always had.
TEST(CResonatorProcessing, LowBandsAtHighRatesKeepTheirPolesInside)
{
    struct Band
    {
        int type;
        float lowest, highest;
    };
    const Band bands[] = {
        {9, 10.0f, 1000.0f}, {11, 20.0f, 20000.0f}, {10, 200.0f, 20000.0f}, {1, 10.0f, 1000.0f}};
    for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f})
        for (const Band& band : bands)
        {
            int outside = 0, widened = 0;
            for (int f = 0; f < 128; f += 3)
                for (int g = 0; g < 128; g += 9)
                    for (int q = 0; q < 128; q += 9)
                    {
                        CResonator r;
                        r.setSampleRate(rate);
                        r.setType(band.type);
                        r.setCutoffNormals(band.lowest, band.highest);
                        r.setValueNormalized(CResonator::kCutoff, float(f) / 127.0f);
                        r.setValueNormalized(CResonator::kGain, float(g) / 127.0f);
                        // Quality 1 puts the state-variable poles on the circle by design.
                        r.setValueNormalized(CResonator::kQuality,
                                             float(q) / (band.type < 9 ? 128.0f : 127.0f));
                        outside += poleRadius(r) >= 1.0 ? 1 : 0;
                        double c[5];
                        r.getCoeffs(c[0], c[1], c[2], c[3], c[4]);
                        for (double v : c)
                            widened += double(float(v)) != v ? 1 : 0;
                    }
            EXPECT_EQ(outside, 0) << rate << " Hz, type " << band.type;
            if (rate <= 48000.0f)
            {
                EXPECT_EQ(widened, 0) << rate << " Hz, type " << band.type;
            }
        }
}

TEST(CResonatorProcessing, FullQualityHoldsTheFeedbackAndBlocksJoin)
{
    // At quality 1 the poles sit on the unit circle; the limited form keeps y1 within ±1.
    CResonator ringing = make(0, 1000.0f, 1.0f, 1.0f);
    std::vector<float> x(1 << 17, 0.0f);
    x[0] = 1.0f;
    for (size_t at = 0; at < x.size(); at += 4096)
    {
        ringing.processReplacing(&x[at], &x[at], 4096);
        ASSERT_LE(std::fabs(ringing.y1), 1.0f);
    }
    for (float v : x)
        ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 4.0f);

    // In place equals separate buffers, one call equals two, and process adds the input.
    std::vector<float> in(200);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(0.21f * float(i));
    CResonator a = make(11, 900.0f, 0.5f, 0.8f), b = a, c = a;
    std::vector<float> whole(200), split = in, added(200);
    a.processReplacing(in.data(), whole.data(), 200);
    b.processReplacing(split.data(), split.data(), 77);
    b.processReplacing(split.data() + 77, split.data() + 77, 123);
    c.process(in.data(), added.data(), 200);
    EXPECT_EQ(whole, split);
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_FLOAT_EQ(added[i], whole[i] + in[i]);
}

TEST(CResonatorParameters, SettingAndReadingBack)
{
    Counting r;
    r.setValueNormalized(CResonator::kType, 20.0f);
    EXPECT_EQ(r.getType(), 14);
    r.setValueNormalized(CResonator::kType, -3.0f);
    EXPECT_EQ(r.getType(), 0);
    r.setValueNormalized(CResonator::kType, 6.5f);
    EXPECT_EQ(r.getType(), 7);

    // Unchanged values and an unchanged type recompute nothing; nor do ids above 4 or NaN.
    const int before = r.computed;
    r.setValueNormalized(CResonator::kType, 7.0f);
    r.setType(7);
    r.setValueNormalized(CResonator::kQuality, r.quality);
    r.setValueNormalized(CResonator::kGain, r.gain);
    r.setValueNormalized(5, 0.3f);
    r.setValueNormalized(CResonator::kGain, NAN);
    EXPECT_EQ(r.computed, before);
    r.setValueNormalized(CResonator::kQuality, 0.25f);
    EXPECT_EQ(r.computed, before + 1);
    EXPECT_EQ(r.getValueNormalized(5), 0.0f);
    EXPECT_EQ(r.getNumParameters(), 6);

    r.setCutoffNormals(20.0f, 20000.0f);
    r.setValueNormalized(CResonator::kCutoff, 0.5f);
    EXPECT_NEAR(r.getCutoffInHz(), 632.456f, 0.01f);
    EXPECT_NEAR(r.getValueNormalized(CResonator::kCutoff), 0.5f, 1e-6f);
    r.setValueNormalized(CResonator::kCutoffInHz, 2000.0f);
    EXPECT_EQ(r.getCutoffInHz(), 2000.0f);
    EXPECT_EQ(r.getMinValue(CResonator::kCutoffInHz), 20.0f);
    EXPECT_EQ(r.getMaxValue(CResonator::kCutoffInHz), 20000.0f);
    EXPECT_EQ(r.getMaxValue(CResonator::kType), 14.0f);
    EXPECT_FLOAT_EQ(r.convertNormalToRealValue(CResonator::kGain, 0.75f), 10.0f);
    EXPECT_FLOAT_EQ(r.convertRealToNormalValue(CResonator::kGain, 10.0f), 0.75f);
    EXPECT_NEAR(r.convertRealToNormalValue(CResonator::kCutoffInHz, 632.456f), 0.5f, 1e-6f);
    EXPECT_EQ(r.convertRealToNormalValue(CResonator::kCutoff, 0.3f), 0.3f);
}

TEST(CResonatorParameters, DisplayTexts)
{
    const struct
    {
        int type;
        int id;
        float v;
        const char* text;
    } cases[] = {
        {11, CResonator::kQuality, 0.0f, "0.71%"},   {1, CResonator::kQuality, 0.5f, "50.00%"},
        {11, CResonator::kGain, 0.5f, " 0.00 dB"},   {11, CResonator::kGain, 1.0f, "20.00 dB"},
        {11, CResonator::kCutoff, 0.0f, "11.56 Hz"}, {11, CResonator::kCutoffInHz, 440.0f, "440.00 Hz"},
        {11, CResonator::kType, 3.0f, ""},           {11, 5, 0.5f, ""},
    };
    for (const auto& c : cases)
    {
        CResonator r;
        r.setType(c.type);
        char text[64];
        std::fill(std::begin(text), std::end(text), 'x');
        r.getValueDisplayForNormalizedValue(c.id, c.v, text);
        EXPECT_STREQ(text, c.text) << c.type << " " << c.id;
    }
    CResonator r;
    char small[4];
    r.getValueDisplayForNormalizedValue(CResonator::kCutoffInHz, 12345.0f, small, sizeof small);
    EXPECT_STREQ(small, "123");
}

TEST(Complex, DivisionAngleAndPowers)
{
    const complex a(3.0, 4.0);
    for (const complex& d : {complex(2.0, 1.0), complex(1.0, -5.0)}) // both scaling branches
    {
        const complex q = a / d;
        // q × d gives a back.
        EXPECT_NEAR(q.re * d.re - q.im * d.im, 3.0, 1e-12);
        EXPECT_NEAR(q.re * d.im + q.im * d.re, 4.0, 1e-12);
    }
    EXPECT_EQ(complex(2.0, 0.0).angle(), 0.0);
    EXPECT_EQ(complex(-2.0, 0.0).angle(), 3.141592654);
    EXPECT_EQ(complex(0.0, 1.0).angle(), 1.570796327);
    EXPECT_EQ(complex(0.0, -1.0).angle(), -1.570796327);
    EXPECT_NEAR(complex(-1.0, -1.0).angle(), 3.141592654 + kPi / 4.0, 1e-9);
    const complex square = complex(1.0, 1.0).cexp(2.0);
    EXPECT_NEAR(square.re, 0.0, 1e-9);
    EXPECT_NEAR(square.im, 2.0, 1e-9);
    for (const complex& z : {complex(-4.0, 0.0), complex(3.0, -4.0), complex(0.0, 0.0)})
    {
        const complex r = z.csqrt();
        EXPECT_GE(r.re, 0.0);
        EXPECT_NEAR(r.re * r.re - r.im * r.im, z.re, 1e-12);
        EXPECT_NEAR(2.0 * r.re * r.im, z.im, 1e-12);
    }
}
