#include "cq7engine.h"
#include "cq7filter.h"
#include "cq7glb.h"
#include "cq7tables.h"
#include "signalmeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.141592653589793;

// Rows of the equalizer: 445 active, then frequency, quality and gain of each band.
int freqRow(int band)
{
    return 446 + 3 * band;
}
int qualityRow(int band)
{
    return 447 + 3 * band;
}
int gainRow(int band)
{
    return 448 + 3 * band;
}

struct Rig
{
    std::unique_ptr<cq7engine> e = std::make_unique<cq7engine>();

    Rig()
    {
        row(kRowPartActive, 1); // Part Active
        row(kRowInput, 1);      // the input pair into the part
        row(kRowEQActive, 1);
        for (int b = 0; b < 4; ++b)
            row(gainRow(b), 64); // 0 dB
    }

    void row(int r, int byte) { e->update(0, r, float(byte) / 128.0f); }

    // Plays a sine through the engine's input into part 0 and answers the gain in dB at hz,
    // from Hann-windowed transforms of the output's and the input's settled halves.
    double heardDb(double hz, float rate)
    {
        const int n = 1 << 15;
        std::vector<float> inL(2 * n), inR(2 * n), out[8];
        for (auto& o : out)
            o.assign(2 * n, 0.0f);
        for (int i = 0; i < 2 * n; ++i)
            inL[i] = inR[i] = 0.1f * float(std::sin(2.0 * kPi * hz * i / rate));
        for (int at = 0; at < 2 * n; at += 512)
        {
            float* o[8];
            for (int c = 0; c < 8; ++c)
                o[c] = out[c].data() + at;
            float* in[2] = {inL.data() + at, inR.data() + at};
            e->process(o, in, 512, nullptr);
        }
        auto bin = [&](const std::vector<float>& s) { return std::abs(dft(s, hz, rate, n, 2 * n, true)); };
        const double left = 20.0 * std::log10(bin(out[0]) / bin(inL));
        const double right = 20.0 * std::log10(bin(out[1]) / bin(inR));
        EXPECT_NEAR(left, right, 1e-3);
        return left;
    }

    double drawnDb(float hz) { return 20.0 * std::log10(e->getEqGain(0, hz)); }
};
} // namespace

TEST(Cq7engineEq, BandsGiveTheirGainsAtTheirCentresAndTheCurveIsWhatIsHeard)
{
    const struct
    {
        const char* name;
        int band;
        int freq;
        int quality;
        int gain;
    } cases[] = {
        {"low shelf boost", 0, 50, 0, 112},         {"mid 1 peak boost", 1, 56, 38, 127},
        {"mid 2 peak cut", 2, 89, 90, 0},           {"high shelf boost", 3, 80, 0, 100},
        {"mid 1 narrow and high", 1, 120, 100, 96},
    };
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " at " << rate);
            Rig rig;
            rig.row(freqRow(c.band), c.freq);
            rig.row(qualityRow(c.band), c.quality);
            rig.row(gainRow(c.band), c.gain);
            rig.e->setRate(rate); // a host sets the rate after the sound is in
            CResonator& band = rig.e->eq[0][0][c.band];
            const float centre = band.getCutoffInHz();
            const double G = 40.0 * band.gain - 20.0;
            const double V = std::pow(10.0, G / 20.0);
            // A peak gives its gain at its centre, a second-order shelf (1 + V²) / 2 in power.
            const double expected = c.band == 1 || c.band == 2 ? G : 10.0 * std::log10((1.0 + V * V) / 2.0);
            EXPECT_NEAR(rig.heardDb(centre, rate), expected, 0.05);
            for (double f : {centre / 4.0, centre * 1.0, centre * 3.0})
                if (f < 0.45 * rate)
                {
                    EXPECT_NEAR(rig.drawnDb(float(f)), rig.heardDb(f, rate), 0.05) << f << " Hz";
                }
        }
}

TEST(Cq7engineEq, OffMeansFlatAndUntouched)
{
    Rig rig;
    rig.row(gainRow(1), 127);
    EXPECT_GT(rig.drawnDb(1000.0f), 1.0);
    rig.row(kRowEQActive, 0);
    EXPECT_EQ(rig.e->getEqGain(0, 1000.0f), 1.0f);
    EXPECT_NEAR(rig.heardDb(1000.0, 44100.0f), 0.0, 1e-4);
    EXPECT_EQ(rig.e->getEqGain(7, 1000.0f), 1.0f);
    EXPECT_EQ(rig.e->getEqGain(0, NAN), 1.0f);
}

TEST(Cq7engineEq, RowTextsShowWhatTheBandPlays)
{
    Rig rig;
    for (int byte : {0, 40, 64, 65, 100, 127})
        for (int r = 446; r <= 457; ++r)
        {
            SCOPED_TRACE(testing::Message() << "row " << r << " value " << byte);
            rig.row(r, byte);
            const int band = (r - 446) / 3;
            CResonator& left = rig.e->eq[0][0][band];
            char text[64] = "untouched";
            rig.e->getValueDisplayForRealValue(0, r, float(byte), text);
            char expected[64];
            switch ((r - 446) % 3)
            {
            case 0:
                std::snprintf(expected, sizeof expected, "%5.2f Hz", double(left.getCutoffInHz()));
                break;
            case 1:
                left.getValueDisplayForNormalizedValue(CResonator::kQuality, left.quality, expected);
                break;
            default:
                std::snprintf(expected, sizeof expected, "%5.2f dB", double(40.0f * left.gain - 20.0f));
                break;
            }
            EXPECT_STREQ(text, expected);
        }
    char text[64] = "untouched";
    rig.e->getValueDisplayForRealValue(0, 445, 1.0f, text);
    rig.e->getValueDisplayForRealValue(4, 446, 1.0f, text);
    rig.e->getValueDisplayForRealValue(0, 458, 1.0f, text);
    EXPECT_STREQ(text, "untouched");
    rig.e->getValueDisplayForRealValue(0, 448, 64.0f, text);
    EXPECT_STREQ(text, " 0.00 dB");
    rig.e->getValueDisplayForRealValue(0, 446, 0.0f, text);
    EXPECT_STREQ(text, "10.00 Hz");
}

TEST(Cq7engineFilterDisplay, CurvesOfTheFilterTypes)
{
    Rig rig;
    constexpr int n = 200;
    float curve[n + 1];

    // Nothing is written for no points.
    curve[0] = 42.0f;
    rig.e->plotResponse(curve, 0, 0, 0);
    EXPECT_EQ(curve[0], 42.0f);

    // Low passes at cutoff 0 (466 Hz): flat at 5 Hz, 24 dB falling about twice as far.
    rig.row(kRowF1Cutoff, 64);
    rig.row(kRowF1Resonance, 0);
    float lp12[n], lp24[n];
    rig.row(kRowF1Type, 1);
    rig.e->plotResponse(lp12, n, 0, 0);
    rig.row(kRowF1Type, 0);
    rig.e->plotResponse(lp24, n, 0, 0);
    EXPECT_NEAR(lp12[0], 0.0f, 0.001f);
    EXPECT_NEAR(lp24[0], 0.0f, 0.001f);
    EXPECT_LT(lp12[n - 1], -2.0f);
    EXPECT_NEAR(lp24[n - 1] / lp12[n - 1], 2.0f, 0.2f);
    for (int k = 1; k < n; ++k)
        EXPECT_LE(lp24[k], lp24[k - 1] + 1e-6f) << k;

    // Resonance raises a peak; the lowest row has none. Filter 2 reads its own rows.
    float flat[n], peaked[n];
    rig.row(kRowF2Type, 3);
    rig.row(kRowF2Cutoff, 64);
    rig.row(kRowF2Resonance, 0);
    rig.e->plotResponse(flat, n, 1, 0);
    rig.row(kRowF2Resonance, 110);
    rig.e->plotResponse(peaked, n, 1, 0);
    EXPECT_LE(*std::max_element(flat, flat + n), 0.01f);
    EXPECT_GT(*std::max_element(peaked, peaked + n), 0.5f);

    // An unknown part or filter draws a flat line.
    rig.e->plotResponse(curve, n, 2, 0);
    EXPECT_EQ(*std::max_element(curve, curve + n), 0.0f);
    EXPECT_EQ(*std::min_element(curve, curve + n), 0.0f);
}

TEST(Cq7engineFilterDisplay, CombTeethSitWhereTheCombPlaysThem)
{
    // Cutoff row 32 (-0.5): the comb plays teeth every 880 Hz × 2^(-2.667) = 139 Hz, a delay
    // of 318 samples at 44.1 kHz; the display runs over 0..7 kHz (one radian per sample at
    // 44.1 kHz).
    Rig rig;
    constexpr int n = 512;
    rig.row(kRowF1Cutoff, 32);
    rig.row(kRowF1Resonance, 100);
    const double d = 44100.0 / 880.0 * std::exp2(5.3333335 * 0.5);
    for (int type : {8, 9})
    {
        SCOPED_TRACE(type);
        rig.row(kRowF1Type, type);
        float curve[n];
        rig.e->plotResponse(curve, n, 0, 0);
        const double expected = (type == 8 ? 2.0 : 1.0) * kPi * n / d;
        // Past the positive comb's tooth at DC, which its loop's DC blocker moves off zero.
        int firstPeak = -1;
        for (int k = int(expected / 2.0); k + 1 < n && firstPeak < 0; ++k)
            if (curve[k] > curve[k - 1] && curve[k] >= curve[k + 1] && curve[k] > 0.0f)
                firstPeak = k;
        EXPECT_NEAR(firstPeak, expected, 1.0);
    }
}

TEST(Cq7engineFilterDisplay, CurveIsWhatTheFilterPlaysAtTheEnginesRate)
{
    // The curve's points against the impulse response of a voice filter at the same rows and
    // rate, at amplitudes where the saturator and the combs' clamps stay linear.
    constexpr int n = 200;
    constexpr float kImpulse = 1e-4f;
    const struct
    {
        int cutoff;
        int resonance;
    } settings[] = {{20, 0}, {64, 64}, {100, 100}, {90, 112}};
    for (float rate : {44100.0f, 96000.0f})
        for (int type = 0; type < 10; ++type)
            for (const auto& s : settings)
            {
                SCOPED_TRACE(testing::Message() << "rate " << rate << " type " << type << " cutoff row "
                                                << s.cutoff << " resonance row " << s.resonance);
                const bool comb = type >= 8;
                if (comb && s.resonance > 64)
                    continue; // sharp teeth would need a far longer response to resolve
                Rig rig;
                rig.e->setRate(rate);
                rig.row(85, type);
                rig.row(86, s.cutoff);
                rig.row(88, s.resonance);
                float curve[n];
                rig.e->plotResponse(curve, n, 0, 0);

                const auto glb = std::make_unique<cq7glb>();
                const auto filter = std::make_unique<cq7filter>();
                glb->setRate(rate);
                filter->setglb(glb.get());
                uint8_t bytes[2] = {1, uint8_t(type)}; // Active, Type
                filter->init(bytes + 1);
                std::vector<float> impulse(1 << 17, 0.0f), h(impulse.size());
                impulse[0] = kImpulse;
                for (size_t at = 0; at < h.size(); at += 16)
                {
                    float params[3] = {2.0f * float(s.cutoff) / 128.0f - 1.0f,
                                       getTables().Qtable[s.resonance], 0.0f};
                    filter->process16(&impulse[at], &h[at], params);
                }
                for (int k = 10; k < n; k += 21)
                {
                    const double hz =
                        comb ? double(k) / n * 44100.0 / (2.0 * kPi) : 5.0 * std::pow(2000.0, double(k) / n);
                    const double drawn = 20.0 * curve[k];
                    if (hz > 0.45 * rate || drawn < -60.0)
                        continue; // down there the float noise of the impulse dominates
                    EXPECT_NEAR(dB(std::abs(dft(h, hz, rate)) / kImpulse), drawn, 0.05) << hz << " Hz";
                }
            }
}

TEST(Cq7engineWaves, LookupsForwardToTheBuiltInTables)
{
    const auto e = std::make_unique<cq7engine>();
    EXPECT_EQ(e->getWave(3, 17), getWave(3, 17));
    EXPECT_EQ(e->getWave(99, -4), getWave(67, 0)); // clamped to the tables
    EXPECT_STREQ(e->getWavetableName(0), "Alt 1");
    EXPECT_STREQ(e->getWavetableName(67), "Upper Waves");
    EXPECT_STREQ(e->getWavetableName(68), "");
    EXPECT_STREQ(e->getWavetableName(-1), "");
}
