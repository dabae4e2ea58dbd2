#include "eq4band.h"
#include "parametricequalizer.h"
#include "signaltools.h"
#include "stereoeq4band.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace signaltools;

namespace
{
// Gain in dB of a sine at hz through channel `channel`, measured after the filters settle.
double renderedGainDb(AudioObject& eq, float rate, double hz, int channel = 0)
{
    const size_t n = size_t(rate) / 2;
    std::vector<float> l(n), r(n);
    for (size_t i = 0; i < n; ++i)
        l[i] = r[i] = float(0.25 * std::sin(2.0 * kPi * hz * double(i) / double(rate)));
    const std::vector<float> dry = l;
    float* io[2] = {l.data(), r.data()};
    eq.process(io, io, n);
    const std::vector<float>& wet = channel == 0 ? l : r;
    double a = 0.0, b = 0.0;
    for (size_t i = n / 2; i < n; ++i)
    {
        a += double(wet[i]) * double(wet[i]);
        b += double(dry[i]) * double(dry[i]);
    }
    return 10.0 * std::log10(a / b);
}

// Band b's values at once: type unchanged, normalized cutoff, quality, gain.
void setBand(EQ4Band& eq, int band, float cutoff, float quality, float gain)
{
    eq.setValueReal(band * 4 + EQ4Band::kBandCutoff, cutoff);
    eq.setValueReal(band * 4 + EQ4Band::kBandQuality, quality);
    eq.setValueReal(band * 4 + EQ4Band::kBandGain, gain);
}
} // namespace

TEST(EQ4Band, BandMap)
{
    EQ4Band eq;
    eq.setValueReal(6, 0.3f);
    EXPECT_FLOAT_EQ(eq.bands[1].quality, 0.3f);
    eq.setValueReal(15, 0.8f);
    EXPECT_FLOAT_EQ(eq.bands[3].gain, 0.8f);
    eq.setValueReal(4, 12.0f);
    EXPECT_EQ(eq.bands[1].getType(), 12);
    eq.setValueReal(9, 0.5f);
    EXPECT_NEAR(eq.bands[2].getCutoffInHz(), 20.0f * std::sqrt(1000.0f), 0.01f);
    // Beyond the four bands nothing is written.
    eq.setValueReal(16, 0.1f);
    eq.setValueReal(-1, 0.1f);
    EXPECT_EQ(eq.getValueDisplayForValue(16, 0.5f), "");
    EXPECT_EQ(eq.getValueDisplayForValue(3, 0.75f), "10.00 dB");
    EXPECT_EQ(eq.bands[0].getType(), CResonator::kLowShelf);
    EXPECT_EQ(eq.bands[3].getType(), CResonator::kHighShelf);
    ParametricEqualizer empty;
    EXPECT_TRUE(empty.bands.empty());
}

// A peak and the two shelves, rendered at each rate, give at their centres what the
// resonators' responses promise and what the gain values ask for.
TEST(EQ4Band, RenderedGainsAtTheCentresMatchTheResponse)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        EQ4Band eq;
        eq.setSampleRate(rate);
        for (int b = 0; b < 4; ++b)
            setBand(eq, b, 0.5f, 0.3f, 0.5f);
        EXPECT_NEAR(eq.getEqualizerGain(1000.0f), 1.0f, 1e-4f);
        EXPECT_NEAR(renderedGainDb(eq, rate, 1000.0), 0.0, 0.01);

        struct Case
        {
            int band;
            float cutoff, gain;
            double hz, expectedDb;
        };
        // Peak cutoffs: 20 x 1000^v Hz. Shelves: well inside the shelf.
        const Case cases[] = {
            {1, 0.5f, 0.75f, 20.0 * std::sqrt(1000.0), 10.0},
            {2, 0.8f, 0.25f, 20.0 * std::pow(1000.0, 0.8), -10.0},
            {0, 0.5f, 0.7f, 12.0, 8.0},
            {3, 0.2f, 0.3f, 15000.0, -8.0},
        };
        for (const Case& c : cases)
        {
            EQ4Band one;
            one.setSampleRate(rate);
            for (int b = 0; b < 4; ++b)
                setBand(one, b, 0.5f, 0.3f, 0.5f);
            setBand(one, c.band, c.cutoff, 0.3f, c.gain);
            const double promised = 20.0 * std::log10(double(one.getEqualizerGain(float(c.hz))));
            const double rendered = renderedGainDb(one, rate, c.hz);
            EXPECT_NEAR(rendered, promised, 0.05) << rate << " band " << c.band;
            EXPECT_NEAR(rendered, c.expectedDb, 0.5) << rate << " band " << c.band;
        }
    }
}

// A rate change reaches the bands, so a band stays at its frequency.
TEST(StereoEQ4Band, RateAndChannels)
{
    StereoEQ4Band eq;
    for (int b = 0; b < 4; ++b)
        eq.setValueReal(b * 4 + EQ4Band::kBandGain, 0.5f);
    eq.setValueReal(4 + EQ4Band::kBandCutoff, 0.5f);
    eq.setValueReal(4 + EQ4Band::kBandGain, 0.75f);
    eq.setSampleRate(96000.0f);
    EXPECT_EQ(eq.left.bands[1].sampleRate, 96000.0f);
    EXPECT_EQ(eq.right.bands[3].sampleRate, 96000.0f);
    const double centre = 20.0 * std::sqrt(1000.0);
    EXPECT_NEAR(renderedGainDb(eq, 96000.0f, centre, 0), 10.0, 0.3);
    eq.resume();
    EXPECT_NEAR(renderedGainDb(eq, 96000.0f, centre, 1), 10.0, 0.3);
    EXPECT_FLOAT_EQ(eq.getEqualizerGain(float(centre)), eq.right.getEqualizerGain(float(centre)));
}

TEST(EQ4Band, BadSettingsAndRates)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EQ4Band eq;
    eq.setSampleRate(0.0f);
    eq.setSampleRate(nan);
    EXPECT_EQ(eq.bands[0].sampleRate, 44100.0f);
    for (int64_t id = -1; id <= EQ4Band::kNumParameters; ++id)
        for (float v : {nan, inf, -inf, -3.0f, 7.0f})
            eq.setValueReal(id, v);
    std::vector<float> x(44100);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float(std::sin(0.05 * double(i)));
    float* io[1] = {x.data()};
    eq.process(io, io, x.size());
    eq.process(io, io, 0);
    EXPECT_TRUE(clean(x));
}
