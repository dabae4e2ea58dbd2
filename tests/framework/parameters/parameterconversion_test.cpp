#include "parameterconversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float kNoMin = -1e10f;
constexpr float kNoMax = 1e10f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct NormalToReal
{
    float steps, minValue, maxValue, normal, real;
};
} // namespace

TEST(ParameterConversion, NormalToReal)
{
    const NormalToReal cases[] = {
        {128, 0, 127, 0.5f, 64},          // 64/127 after quantising
        {128, 0, 127, 1.0f, 127},         // 128/127 limited to the maximum
        {128, 0, 127, 0.0f, 0},
        {2, 0, 1, 0.499f, 0},
        {2, 0, 1, 0.5f, 1},
        {256, 1, 256, 0.0f, 1},
        {256, 1, 256, 1.0f, 256},
        {0, 0, 1, 0.3f, 0.3f},            // continuous
        {0, -1, 1, 0.25f, -0.5f},
        {0, 0, 10, 0.2999999f, 3},        // just below a whole number snaps up when max > 1
        {0, 0, 1, 0.9995f, 0.9995f},      // but not within 0..1
        {0, 0, 127, 2.0f, 127},           // clamped
        {0, 0, 127, -1.0f, 0},
        {0, kNoMin, kNoMax, 12345.5f, 12345.5f},
        {0, kNoMin, 5, -7.0f, -7.0f},     // either marker means no range
        {1, 3, 9, 0.7f, 3},               // one step has nowhere to go: the minimum
        {0, 4, 4, 0.7f, 4},               // no extent: the minimum
        {128, 0, 127, kNaN, 0},
        {128, 0, 127, kInf, 127},         // a stepped value beyond 1 lands on the last step
        {128, 0, 127, -kInf, 0},
        {4, kNoMin, kNoMax, kInf, 4.0f / 3.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(convertNormalToReal(c.normal, c.minValue, c.maxValue, c.steps), c.real)
            << c.steps << " steps " << c.minValue << ".." << c.maxValue << " normal " << c.normal;
}

TEST(ParameterConversion, RealToNormal)
{
    EXPECT_FLOAT_EQ(convertRealToNormal(64, 0, 127), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(convertRealToNormal(200, 0, 127), 1.0f);
    EXPECT_FLOAT_EQ(convertRealToNormal(-3, 0, 127), 0.0f);
    EXPECT_FLOAT_EQ(convertRealToNormal(0, -64, 63), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(convertRealToNormal(-42.5f, kNoMin, kNoMax), -42.5f);
    EXPECT_FLOAT_EQ(convertRealToNormal(4, 4, 4), 0.0f);
}

// Every whole value of a stepped parameter survives the trip to the host and back,
// whatever the step count and wherever the range starts: it may come back a hair above
// (float error), never below, where a cast or floor would see the previous step.
TEST(ParameterConversion, SteppedValuesRoundTrip)
{
    for (int steps = 2; steps <= 1024; ++steps)
    {
        for (float first : {0.0f, 1.0f, -static_cast<float>(steps / 2)})
        {
            const float last = first + static_cast<float>(steps - 1);
            for (int k = 0; k < steps; ++k)
            {
                const float real = first + static_cast<float>(k);
                const float normal = convertRealToNormal(real, first, last);
                const float back = convertNormalToReal(normal, first, last, static_cast<float>(steps));
                ASSERT_EQ(std::floor(back), real) << steps << " steps from " << first << ", value " << real;
                ASSERT_NEAR(back, real, 1e-4f) << steps << " steps from " << first << ", value " << real;
            }
        }
    }
}

TEST(ParameterConversion, RoundsHalvesAwayFromZeroForAnyInput)
{
    EXPECT_EQ(roundToLong(2.5), 3);
    EXPECT_EQ(roundToLong(-2.5), -3);
    EXPECT_EQ(roundToLong(2.49), 2);
    EXPECT_EQ(roundToLong(std::nan("")), 0);
    EXPECT_EQ(roundToLong(1e30), std::numeric_limits<long>::max());
    EXPECT_EQ(roundToLong(-1e30), std::numeric_limits<long>::min());
    EXPECT_EQ(roundToLong(-INFINITY), std::numeric_limits<long>::min());
}
