#include "randomizedcomb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(RandomizedComb, TapsAndDampers)
{
    RandomizedComb comb;
    EXPECT_EQ(comb.flag, 1);
    for (const auto& tap : comb.taps)
    {
        EXPECT_EQ(tap.rate, 44100.0f);
        EXPECT_EQ(tap.speed, 0.5f);
        EXPECT_FLOAT_EQ(tap.increment, 2.7584033f / 44100.0f);
    }
    EXPECT_EQ(comb.highDamp.getType(), onepole::kLowPass);
    EXPECT_EQ(comb.highDamp.getCutoff(), 1.0f);
    EXPECT_EQ(comb.lowDamp.getType(), onepole::kHighPass);
    EXPECT_EQ(comb.lowDamp.getCutoff(), 0.0f);

    // The constructor's increment is the rate formula at speed 0.5.
    comb.setSampleRate(44100.0f);
    EXPECT_FLOAT_EQ(comb.taps[0].increment, 2.7584033f / 44100.0f);
    comb.setSampleRate(48000.0f);
    comb.setModSpeed(1, 2.0f);
    EXPECT_FLOAT_EQ(comb.taps[1].increment, (4.0f * 10.766602f + 0.06675293f) / 48000.0f);
    EXPECT_EQ(comb.taps[1].rate, 48000.0f);
    comb.setModSpeed(2, 1e6f);
    EXPECT_EQ(comb.taps[2].increment, 1.0f);
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        comb.setSampleRate(bad);
    EXPECT_EQ(comb.taps[0].rate, 48000.0f);
    comb.setModSpeed(7, 1.0f);
    comb.setModSpeed(-1, 1.0f);
}

TEST(RandomizedComb, LengthsAreMaskedIntoTheLine)
{
    RandomizedComb comb;
    std::vector<float> memory(1024, 0.0f);
    comb.setBuffer(memory.data(), 10);
    comb.setWrite(0);
    comb.setLength(0, 100);
    comb.setLength(2, 5000);
    EXPECT_EQ(comb.taps[0].read, (comb.write - 100) & 1023);
    EXPECT_EQ(comb.taps[2].read, (comb.write - 5000) & 1023);
    comb.setLength(3, 10);
    EXPECT_EQ(comb.taps[1].read, 0);
}
