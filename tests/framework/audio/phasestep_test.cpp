#include "cphaser.h"
#include "phasestep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
float wrapTwo(float p)
{
    return p > 1.0f ? p - 2.0f : p;
}
float wrapOne(float p)
{
    return p >= 1.0f ? p - 1.0f : p;
}
} // namespace

// The jump lands where the per-sample loop does, bit for bit: across powers of two, through
// zero, at the wrap, with sums that round exactly halfway, and with steps too small to move.
TEST(PhaseStep, LandsWhereTheLoopDoes)
{
    struct Case
    {
        float start;
        float increment;
    };
    std::vector<Case> cases = {
        {-1.0f, 1.5136719e-6f}, {0.99f, 1.5136719e-6f}, {-0.001f, 3.0f * 0x1p-25f}, {0.5f, 0x1p-25f},
        {0.75f, 0x1p-26f},      {0.0f, 0.25f},          {1.0f, 0.004f},             {-0.3f, 1.9f},
        {0.2f, 1e-30f},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> start(-1.0f, 1.0f), exponent(-24.0f, -1.0f);
    for (int i = 0; i < 200; ++i)
        cases.push_back({start(random), std::exp2(exponent(random))});
    for (const Case& c : cases)
        for (int64_t n : {int64_t(1), int64_t(511), int64_t(100000)})
        {
            float loopTwo = c.start, loopOne = std::fabs(c.start);
            for (int64_t i = 0; i < n; ++i)
            {
                loopTwo = wrapTwo(loopTwo + c.increment);
                loopOne = wrapOne(loopOne + c.increment);
            }
            EXPECT_EQ(stepPhase(c.start, c.increment, n, wrapTwo), loopTwo)
                << c.start << " + " << c.increment << " x " << n;
            EXPECT_EQ(stepPhase(std::fabs(c.start), c.increment, n, wrapOne), loopOne)
                << c.start << " + " << c.increment << " x " << n;
        }
}

// A phaser that skips a stretch has its sweep and smoother where processing would have
// left them.
TEST(PhaseStep, APhaserThatSkipsKeepsItsSweep)
{
    CPhaser played, skipped;
    for (CPhaser* p : {&played, &skipped})
    {
        p->setSampleRate(48000.0f);
        p->setLFORate(3.7f);
        p->setLFOPhase(0.5f);
        p->setBaseFrequency(0.8f);
    }
    std::vector<float> in(4096, 0.0f), out(4096), lfo(4096);
    for (int block = 0; block < 50; ++block)
    {
        played.process(in.data(), out.data(), lfo.data(), 4096);
        skipped.skip(4096);
    }
    EXPECT_EQ(skipped.lfoPosition, played.lfoPosition);
    EXPECT_EQ(skipped.smoothedBase, played.smoothedBase);
}
