/*
 * Checks the gain stage in two steps: how a normalized setting becomes a factor and a decibel
 * text, then how that factor acts on samples processed in place.
 */
#include "amp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

TEST(Amp, GainConversionAndDisplay)
{
    Amp amp;
    // The 0 to 1 setting runs linearly in decibels from -60 to 0, so 0 gives a factor of 0.001 and
    // 0.5 gives -30 dB, about 0.0316.
    EXPECT_NEAR(amp.convertNormalToRealValue(Amp::kGain, 0.0f), 0.001f, 1e-7f);
    EXPECT_NEAR(amp.convertNormalToRealValue(Amp::kGain, 1.0f), 1.0f, 1e-5f);
    // An index other than the gain's passes its value through unconverted.
    EXPECT_EQ(amp.convertNormalToRealValue(3, 0.25f), 0.25f);
    EXPECT_EQ(amp.getValueDisplayForValue(Amp::kGain, 0.0f), "-60.00");
    EXPECT_EQ(amp.getValueDisplayForValue(Amp::kGain, 0.5f), "-30.00");
    EXPECT_EQ(amp.getValueDisplayForValue(Amp::kGain, 1.0f), "-0.00");
    amp.setValueNormalized(Amp::kGain, 0.5f);
    EXPECT_NEAR(amp.gain, std::pow(10.0f, -1.5f), 1e-5f);
}

// Unity gain in place touches nothing, not even a NaN's payload; otherwise every channel is
// scaled, and settings outside the gain's range cannot make a sample infinite.
TEST(Amp, Processing)
{
    Amp amp;
    amp.setChannelCount(2);
    std::vector<float> a = {1.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}, b = {4.0f, 8.0f, 0.5f};
    uint32_t payload;
    // The bits are compared because a NaN never equals itself.
    std::memcpy(&payload, &a[2], 4);
    float* io[2] = {a.data(), b.data()};
    amp.process(io, io, 3);
    uint32_t after;
    std::memcpy(&after, &a[2], 4);
    EXPECT_EQ(after, payload);
    EXPECT_EQ(b, (std::vector<float>{4.0f, 8.0f, 0.5f}));

    amp.setValueReal(Amp::kGain, 0.5f);
    a[2] = 3.0f;
    amp.process(io, io, 3);
    EXPECT_EQ(a, (std::vector<float>{0.5f, -1.0f, 1.5f}));
    EXPECT_EQ(b, (std::vector<float>{2.0f, 4.0f, 0.25f}));

    for (float v :
         {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1e30f, -5.0f})
        amp.setValueReal(Amp::kGain, v);
    // Near the float limit of about 3.4e38, a gain of even 1.2 would overflow these.
    std::vector<float> big = {3e38f, -3e38f};
    float* one[1] = {big.data()};
    amp.setChannelCount(1);
    amp.process(one, one, 2);
    EXPECT_TRUE(std::isfinite(big[0]) && std::isfinite(big[1]));
}
