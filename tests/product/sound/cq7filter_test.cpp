#include "cq7filter.h"
#include "cq7glb.h"
#include "cq7tables.h"
#include "signalmeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
using Signal = std::vector<float>;
using cd = std::complex<double>;
constexpr double kPi = 3.141592653589793;

// Types: 0 24dB LP, 1 12dB LP, 2 24dB BP, 3 12dB BP, 4 24dB HP, 5 12dB HP, 6 24dB Notch,
// 7 12dB Notch, 8 Comb+, 9 Comb-.
struct Rig
{
    std::unique_ptr<cq7glb> glb = std::make_unique<cq7glb>();
    std::unique_ptr<cq7filter> filter = std::make_unique<cq7filter>();
    uint8_t bytes[2] = {1, 0}; // Active, Type
    float rate;

    explicit Rig(int type, float sampleRate = 44100.0f) : rate(sampleRate)
    {
        glb->setRate(sampleRate);
        filter->setglb(glb.get());
        bytes[1] = uint8_t(type);
        filter->init(bytes + 1);
    }

    // In 16-sample chunks with the same working values each chunk.
    Signal run(const Signal& in, float cutoff, float resonance, float fm = 0.0f)
    {
        Signal out(in.size(), 0.0f);
        for (size_t at = 0; at + 16 <= in.size(); at += 16)
        {
            float params[3] = {cutoff, resonance, fm};
            filter->process16(&in[at], &out[at], params);
        }
        return out;
    }
};

constexpr float kImpulse = 1e-4f; // small enough that the saturator stays linear

Signal impulse(size_t n, float a = kImpulse)
{
    Signal s(n, 0.0f);
    s[0] = a;
    return s;
}

// Response of an impulse response at hz, relative to the impulse.
cd response(const Signal& h, double hz, double rate)
{
    return dft(h, hz, rate) / double(kImpulse);
}

double cutoffLaw(double c)
{
    return 466.16 * std::exp2(5.3333335 * c);
}

// The filter's transfer function from its documented structure: a state-variable first stage
// (a biquad for the notch) and, in the 24 dB types, a second section with a double real pole
// at 1 − F2. fmF2 replaces the first stage's coefficient as frequency modulation does, and the
// modulated 24 dB types run a second state-variable stage instead of the biquad.
struct Analytic
{
    int type;
    double F2, F, q;
    double fmF2 = 0.0;

    Analytic(int t, double c, double r, double rate) : type(t)
    {
        double w = std::exp2(5.3333335 * c) * (1464.4967 / rate);
        w = std::fmin(w, 1.57);
        F = std::sin(w);
        F2 = 2.0 * F;
        q = r * -0.5156393412 + 0.4843606588;
        if (q < 0.0)
            q = 20.0 * q * (2.0 - F2) + q;
        q *= 2.0 - F2;
    }

    int kind() const { return (type + 2) / 2; }
    bool db24() const { return type % 2 == 0; }

    static cd svf(int kind, double f, double q, cd z1)
    {
        const cd D = 1.0 - (2.0 - f * f - q * f) * z1 + (1.0 - q * f) * z1 * z1;
        switch (kind)
        {
        case 1:
            return 0.25 * f * f * (1.0 + z1) * (1.0 + z1) / D;
        case 2:
            return f * (1.0 - 0.5 * f) * (1.0 + z1) * (1.0 - z1) / D;
        case 3:
            return (1.0 - f * f / 4.0) * (1.0 - z1) * (1.0 - z1) / D;
        default: // notch as the modulated filter forms it: high pass + low pass
            return (1.0 - f * f / 4.0) * ((1.0 - z1) * (1.0 - z1) + f * f) / D;
        }
    }

    cd numerator(cd z1) const
    {
        switch (kind())
        {
        case 1:
            return F * F * (1.0 + 2.0 * z1 + z1 * z1);
        case 2:
            return F2 * (1.0 - F) * (1.0 - z1 * z1);
        case 3:
            return (1.0 - F) * (1.0 - F) * (1.0 - 2.0 * z1 + z1 * z1);
        default:
            return 1.0 + 2.0 * (2.0 * F * F - 1.0) * z1 + z1 * z1;
        }
    }

    cd at(double hz, double rate) const
    {
        const cd z1 = std::polar(1.0, -2.0 * kPi * hz / rate);
        if (fmF2 > 0.0)
        {
            const cd one = svf(kind(), fmF2, q, z1);
            return db24() ? one * svf(kind(), fmF2, q, z1) : one;
        }
        cd h;
        if (kind() == 4)
            h = numerator(z1) / (1.0 - (2.0 - F2 * F2 - q * F2) * z1 + (1.0 - q * F2) * z1 * z1);
        else
            h = svf(kind(), F2, q, z1);
        if (db24())
        {
            const double p = 1.0 - F2;
            h *= numerator(z1) / ((1.0 - p * z1) * (1.0 - p * z1));
        }
        return h;
    }
};

float Q(int row)
{
    return getTables().Qtable[row];
}

// The frequency of the largest response within a quarter octave of hz: a 1/80-octave scan,
// then a 1/800-octave one around its best point.
double peakNear(const Signal& h, double hz, double rate)
{
    auto scan = [&](double centre, double octaves, int half)
    {
        double best = 0.0, where = centre;
        for (int k = -half; k <= half; ++k)
        {
            const double f = centre * std::exp2(k * octaves);
            const double m = std::abs(response(h, f, rate));
            if (m > best)
                best = m, where = f;
        }
        return where;
    };
    return scan(scan(hz, 1.0 / 80.0, 20), 1.0 / 800.0, 10);
}

// From upward zero crossings, interpolated.
double zeroCrossingFrequency(const Signal& s, size_t from, double rate)
{
    double first = -1.0, last = -1.0;
    int count = 0;
    for (size_t i = from + 1; i < s.size(); ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
        {
            const double t = double(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++count;
        }
    return count > 1 ? double(count - 1) * rate / (last - first) : 0.0;
}
} // namespace

TEST(Cq7filterResponse, MeasuredResponseMatchesTheAnalyticOneInEveryType)
{
    const float rates[] = {44100.0f, 96000.0f};
    const struct
    {
        float cutoff;
        int resonanceRow;
    } settings[] = {{-0.5f, 0}, {0.0f, 64}, {0.4f, 100}};
    for (float rate : rates)
        for (int type = 0; type < 8; ++type)
            for (const auto& s : settings)
            {
                SCOPED_TRACE(testing::Message() << "rate " << rate << " type " << type << " cutoff "
                                                << s.cutoff << " resonance row " << s.resonanceRow);
                Rig rig(type, rate);
                const Signal h = rig.run(impulse(1 << 16), s.cutoff, Q(s.resonanceRow));
                const Analytic model(type, s.cutoff, Q(s.resonanceRow), rate);
                // The notch's zero moves with the float rounding of its coefficient, which
                // shows beside the notch at low cutoffs.
                const double tolerance = model.kind() == 4 ? 0.25 : 0.05;
                for (double hz = 20.0; hz < 0.4 * rate; hz *= 1.5)
                {
                    const double expected = std::abs(model.at(hz, rate));
                    if (expected < 1e-3)
                        continue; // below -60 dB the float noise of the impulse dominates
                    EXPECT_NEAR(dB(std::abs(response(h, hz, rate))), dB(expected), tolerance) << hz << " Hz";
                }
            }
}

TEST(Cq7filterResponse, CutoffFollowsTheLawOverTheRowRange)
{
    // The band-pass peak sits at the cutoff: 466 Hz × 2^(5.333 × cutoff), 11.6 Hz to 18.8 kHz.
    for (float rate : {44100.0f, 96000.0f})
        for (float c : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
        {
            SCOPED_TRACE(testing::Message() << "rate " << rate << " cutoff " << c);
            Rig rig(3, rate);
            const Signal h = rig.run(impulse(1 << 18), c, Q(80));
            const double law = cutoffLaw(c);
            EXPECT_NEAR(peakNear(h, law, rate) / law, 1.0, 0.02);
        }
    EXPECT_NEAR(cutoffLaw(-1.0), 11.6, 0.05);
    EXPECT_NEAR(cutoffLaw(1.0), 18794.0, 5.0);
}

TEST(Cq7filterResponse, SlopesOfThe12And24DbTypes)
{
    const struct
    {
        int type;
        float cutoff;
        double from; // as a multiple of the cutoff; one octave up from here
        double slope;
    } cases[] = {
        {1, -0.6f, 8.0, -12.0},    {0, -0.6f, 8.0, -24.0},    // low pass above the cutoff
        {5, 0.5f, 1.0 / 16, 12.0}, {4, 0.5f, 1.0 / 16, 24.0}, // high pass below it
        {3, 0.0f, 1.0 / 16, 6.0},  {2, 0.0f, 1.0 / 16, 12.0}, // band pass below
        {3, -0.6f, 8.0, -6.0},     {2, -0.6f, 8.0, -12.0},    // and above
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " from " << c.from);
        Rig rig(c.type);
        const Signal h = rig.run(impulse(1 << 16), c.cutoff, Q(0));
        const double f = c.from * cutoffLaw(c.cutoff);
        const double slope =
            dB(std::abs(response(h, 2.0 * f, 44100.0))) - dB(std::abs(response(h, f, 44100.0)));
        EXPECT_NEAR(slope, c.slope, 0.6);
    }
}

TEST(Cq7filterResponse, ResonanceRaisesThePeakAndTheLowestRowHasNone)
{
    double previous = -1e9;
    for (int row : {0, 32, 64, 96, 104})
    {
        SCOPED_TRACE(row);
        Rig rig(1);
        const Signal h = rig.run(impulse(1 << 16), 0.0f, Q(row));
        const double peak = dB(std::abs(response(h, peakNear(h, cutoffLaw(0.0), 44100.0), 44100.0)));
        if (row == 0)
        {
            EXPECT_LT(peak, 0.05);
        }
        EXPECT_GT(peak, previous + 1.0);
        previous = peak;
    }
    EXPECT_GT(previous, 25.0);
}

// The saturator holds the oscillation and, the harder it works, the further it pulls the pitch
// below the cutoff: about 5 % at cutoff -0.5, 13 % at +0.5.
TEST(Cq7filterResponse, FullResonanceSelfOscillatesNearTheCutoffWithinTheSaturator)
{
    for (int type : {1, 0, 3})
        for (float c : {-0.5f, 0.0f, 0.5f})
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " cutoff " << c);
            Rig rig(type);
            const Signal out = rig.run(impulse(44100, 1e-3f), c, Q(127));
            float peak = 0.0f;
            for (size_t i = 22050; i < out.size(); ++i)
                peak = std::fmax(peak, std::fabs(out[i]));
            EXPECT_GT(peak, 0.05f);
            EXPECT_LT(peak, 2.0f);
            const double ratio = zeroCrossingFrequency(out, 22050, 44100.0) / cutoffLaw(c);
            EXPECT_GT(ratio, 0.85);
            EXPECT_LT(ratio, 1.0);
        }
}

TEST(Cq7filterResponse, FrequencyModulationScalesTheCoefficientUpToItsCap)
{
    const struct
    {
        int type;
        float source;
        float amount;
    } cases[] = {{1, 0.05f, 0.5f}, {0, 0.05f, 0.5f}, {5, -0.02f, 0.5f}, {3, 0.03f, 1.0f}, {1, 4.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " source " << c.source);
        Rig rig(c.type);
        rig.filter->fmSource = &c.source;
        rig.filter->fmStep = 0;
        rig.filter->fmOn = 1;
        const float cutoff = -0.4f;
        const Signal h = rig.run(impulse(1 << 16), cutoff, Q(40), c.amount);
        Analytic model(c.type, cutoff, Q(40), 44100.0);
        model.fmF2 = std::fmin(1.0, std::fmax(0.0, model.F2 + 32.0 * model.F2 * c.amount * c.source));
        for (double hz = 20.0; hz < 15000.0; hz *= 1.7)
        {
            const double expected = std::abs(model.at(hz, 44100.0));
            if (expected > 1e-3)
            {
                EXPECT_NEAR(dB(std::abs(response(h, hz, 44100.0))), dB(expected), 0.05) << hz << " Hz";
            }
        }
    }
}

TEST(Cq7filterResponse, AudioRateModulationTakesANewSourceSamplePerStep)
{
    // A source of alternating signs lowers and raises the coefficient sample by sample: the
    // output then differs from a constant source of the same mean.
    float alternating[16];
    for (int i = 0; i < 16; ++i)
        alternating[i] = i % 2 ? 0.02f : -0.02f;
    const float zero = 0.0f;
    Signal in(4096);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.3f * std::sin(0.05f * float(i));
    Rig audio(1), control(1);
    audio.filter->fmSource = alternating, audio.filter->fmStep = 1, audio.filter->fmOn = 1;
    control.filter->fmSource = &zero, control.filter->fmStep = 0, control.filter->fmOn = 1;
    const Signal a = audio.run(in, 0.0f, Q(40), 1.0f);
    const Signal b = control.run(in, 0.0f, Q(40), 1.0f);
    double difference = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        difference = std::fmax(difference, std::fabs(a[i] - b[i]));
    EXPECT_GT(difference, 1e-3);
}

TEST(Cq7filterComb, TeethSitAtTheCombFrequency)
{
    // Comb+ peaks at multiples of 880 Hz × 2^(5.333 × cutoff), Comb- halfway between them.
    // (Low teeth of Comb+ sit a little high: its DC blocker adds phase in the loop.)
    for (float rate : {44100.0f, 96000.0f})
        for (float c : {0.0f, 0.3f})
            for (int type : {8, 9})
            {
                SCOPED_TRACE(testing::Message() << "rate " << rate << " cutoff " << c << " type " << type);
                Rig rig(type, rate);
                const Signal h = rig.run(impulse(1 << 16), c, Q(100));
                const double f0 = 880.0 * std::exp2(5.3333335 * c);
                for (double tooth : type == 8 ? std::vector<double>{1.0, 2.0} : std::vector<double>{0.5, 1.5})
                {
                    const double expected = tooth * f0;
                    EXPECT_NEAR(peakNear(h, expected, rate) / expected, 1.0, 0.015) << tooth;
                }
            }
}

// The voice runs its filters in place; a comb must sound the same as with a buffer apart.
TEST(Cq7filterComb, InPlaceSoundsAsWithABufferApart)
{
    for (int type : {8, 9})
    {
        SCOPED_TRACE(testing::Message() << "type " << type);
        Rig apart(type), inPlace(type);
        Signal in(4096);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = 0.3f * float(std::sin(0.05 * double(i))) * (i < 512 ? 1.0f : 0.0f);
        const Signal expected = apart.run(in, 0.2f, Q(90));
        Signal got = in;
        for (size_t at = 0; at + 16 <= got.size(); at += 16)
        {
            float params[3] = {0.2f, Q(90), 0.0f};
            inPlace.filter->process16(&got[at], &got[at], params);
        }
        EXPECT_EQ(got, expected);
    }
}

TEST(Cq7filterComb, DelayIsClampedToTwoAnd4095Samples)
{
    const struct
    {
        float rate;
        float cutoff;
        double delay;
    } cases[] = {
        {44100.0f, 1.0f, 2.0},                                     // 1.24 samples, clamped
        {96000.0f, -1.0f, 4095.0},                                 // 4399 samples, clamped
        {44100.0f, -1.0f, 44100.0 / 880.0 * std::exp2(5.3333335)}, // 2020.5 samples
        {44100.0f, 0.0f, 44100.0 / 880.0},                         // 880 Hz
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " cutoff " << c.cutoff);
        Rig rig(8, c.rate);
        // At the lowest resonance nothing is fed back: the output is the input and one echo.
        const Signal out = rig.run(impulse(8192, 0.5f), c.cutoff, -1.0f);
        const size_t taps = size_t(c.delay);
        const double fraction = c.delay - double(taps);
        for (size_t i = 1; i < taps; ++i)
            ASSERT_EQ(out[i], 0.0f) << i;
        EXPECT_NEAR(out[taps], 0.5 * (1.0 - fraction), 1e-3);
        if (fraction > 0.0)
        {
            EXPECT_NEAR(out[taps + 1], 0.5 * fraction, 2e-3);
        }
    }
}

TEST(Cq7filterComb, FullResonanceStaysBounded)
{
    // At resonance +1 the loop gain is one: a tone on a tooth would grow without end.
    for (int type : {8, 9})
    {
        SCOPED_TRACE(type);
        Rig rig(type);
        const double f0 = 880.0 * (type == 8 ? 1.0 : 0.5);
        Signal in(1 << 20);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = 0.5f * float(std::sin(2.0 * kPi * f0 * double(i) / 44100.0));
        const Signal out = rig.run(in, 0.0f, 1.0f);
        float peak = 0.0f;
        for (float v : out)
        {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::fmax(peak, std::fabs(v));
        }
        // The input and a fed-back value held to ±1 (after the positive comb's DC blocker,
        // which can overshoot to ±2).
        EXPECT_LE(peak, type == 8 ? 2.5f : 1.5f);
        EXPECT_GT(peak, 0.9f); // it does resonate
    }
}

TEST(Cq7filterState, InactiveFilterCopiesExactlyAndHighTypesBecomeZero)
{
    Rig rig(1);
    rig.bytes[0] = 0;
    rig.bytes[1] = 3;
    rig.filter->init(rig.bytes + 1);
    Signal in(64);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 3.0f * std::sin(float(i)); // far beyond the saturator
    EXPECT_EQ(rig.run(in, 0.3f, 0.9f), in);

    rig.bytes[0] = 1;
    rig.bytes[1] = 12;
    rig.filter->init(rig.bytes + 1);
    EXPECT_EQ(rig.bytes[1], 0);
    EXPECT_EQ(rig.filter->kind, cq7filter::kLowPass);
    EXPECT_EQ(rig.filter->db24, 1);
}

TEST(Cq7filterState, CutoffJumpsGlideAtFivePercentPerChunkAndSmallOnesApplyAtOnce)
{
    Rig rig(1);
    const Signal silence(16, 0.0f);
    rig.run(silence, -0.2f, 0.0f);
    EXPECT_FLOAT_EQ(rig.filter->cutoff, -0.2f); // the first chunk takes the cutoff as it is
    rig.run(silence, 0.3f, 0.0f);
    EXPECT_FLOAT_EQ(rig.filter->cutoff, -0.2f + 0.05f * 0.5f);
    for (int k = 0; k < 200; ++k)
        rig.run(silence, 0.3f, 0.0f);
    EXPECT_FLOAT_EQ(rig.filter->cutoff, 0.3f);
    rig.run(silence, 0.305f, 0.0f);
    EXPECT_FLOAT_EQ(rig.filter->cutoff, 0.305f);

    // Out-of-range working values are clamped and written back.
    float params[3] = {3.0f, -7.0f, 0.0f};
    rig.filter->process16(silence.data(), Signal(16).data(), params);
    EXPECT_EQ(params[0], 1.0f);
    EXPECT_EQ(params[1], -1.0f);
}

TEST(Cq7filterState, InitClearsTheMemoryOfThePreviousNote)
{
    Rig rig(1);
    Signal loud(1024, 0.5f);
    rig.run(loud, 0.0f, Q(110));
    rig.filter->init(rig.bytes + 1);
    const Signal out = rig.run(Signal(64, 0.0f), 0.0f, Q(110));
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

TEST(Cq7filterState, ScaleSetsTheLevelAndBlocksOfAnyLengthMatchChunks)
{
    for (int type : {0, 1})
    {
        SCOPED_TRACE(type);
        Rig rig(type);
        const Signal dc(4096, 0.01f);
        Signal out = rig.run(dc, -0.3f, Q(0));
        EXPECT_NEAR(out.back(), 0.01f, 1e-5f);
        rig.filter->setScale(0.5f);
        out = rig.run(dc, -0.3f, Q(0));
        EXPECT_NEAR(out.back(), 0.005f, 1e-5f);
    }

    // processn in blocks of 37, in place, against process16 in chunks.
    Signal in(37 * 16);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.2f * std::sin(0.1f * float(i)) + 0.1f * std::sin(0.77f * float(i));
    for (int type = 0; type < 8; ++type)
    {
        SCOPED_TRACE(type);
        Rig chunks(type), blocks(type);
        const Signal expected = chunks.run(in, 0.1f, Q(90));
        Signal buffer = in;
        for (size_t at = 0; at < buffer.size(); at += 37)
        {
            float params[3] = {0.1f, Q(90), 0.0f};
            blocks.filter->processn(&buffer[at], &buffer[at], params, 37);
        }
        EXPECT_EQ(buffer, expected);
    }
}

TEST(Cq7filterState, TwentyFourDbTypesRunBothStagesInOnePassAsOneAfterTheOther)
{
    // Loud enough to reach the saturator; cutoff and resonance change every chunk.
    Signal in(64 * 16);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 1.5f * std::sin(0.05f * float(i)) + 0.7f * std::sin(1.3f * float(i));
    for (int type : {0, 2, 4, 6})
        for (bool inPlace : {false, true})
        {
            SCOPED_TRACE(type * 2 + int(inPlace));
            Rig fused(type), staged(type);
            Signal got = in;
            Signal want(in.size());
            for (size_t at = 0; at < in.size(); at += 16)
            {
                const float cutoff = -0.9f + 1.8f * float(at % 320) / 320.0f;
                const float resonance = float(at % 112) / 56.0f - 1.0f;
                float p1[3] = {cutoff, resonance, 0.0f};
                float p2[3] = {cutoff, resonance, 0.0f};
                fused.filter->process16(inPlace ? &got[at] : &in[at], &got[at], p1);
                cq7filter& f = *staged.filter;
                f.calcCoefficients(p2);
                f.svfn(&in[at], &want[at], f.stage1, 16);
                f.filtern(&want[at], &want[at], f.stage2, 16);
            }
            EXPECT_EQ(got, want);
        }
}

TEST(Cq7filterState, SaturatorRoundsAsTheCubicWrittenPlainly)
{
    const float knee = 1.1547005f;
    for (float v : {0.0f, -0.0f, 1e-30f, 1e-12f, 3e-4f, 0.1f, 0.3333333f, 0.5f, 0.75f, 0.999f, 1.0f, 1.1f,
                    knee, 1.2f, 5.0f, 1e30f})
        for (float sign : {1.0f, -1.0f})
        {
            const float x = sign * v;
            const float c = x > knee ? knee : (x < -knee ? -knee : x);
            EXPECT_EQ(cq7sat(x), c - c * c * c * 0.25f) << x;
        }
    for (int i = -2000; i <= 2000; ++i)
    {
        const float x = float(i) * 0.000613f;
        const float c = x > knee ? knee : (x < -knee ? -knee : x);
        ASSERT_EQ(cq7sat(x), c - c * c * c * 0.25f) << x;
    }
}

TEST(Cq7filterState, TopCutoffAtLowRatesStaysBounded)
{
    // Below about 37.6 kHz the top cutoff reaches the coefficient's limit, where the first
    // stage is marginal and the second stage's pole sits at -1: the saturator and the clamp
    // of the fed-back value hold them.
    Signal noise(1 << 16);
    uint32_t seed = 7;
    for (float& v : noise)
        v = 0.5f * float(int32_t(seed = seed * 1664525u + 1013904223u)) * 0x1p-31f;
    for (int type = 0; type < 10; ++type)
        for (float resonance : {-1.0f, Q(127), 1.0f})
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " resonance " << resonance);
            Rig rig(type, 22050.0f);
            const Signal out = rig.run(noise, 1.0f, resonance);
            for (float v : out)
                ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 16.0f) << v;
        }
}
