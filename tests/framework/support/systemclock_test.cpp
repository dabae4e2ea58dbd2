/*
 * Checks that the clock behind ElapsedTime follows getMilliseconds and that normalizedRandom
 * yields values from 0 up to but not including 1.
 */
#include "systemclock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
TEST(SystemClockTest, ElapsedTimeReadsTheMillisecondClock)
{
    const int64_t before = getMilliseconds();
    const double now = ElapsedTime();
    const int64_t after = getMilliseconds();
    EXPECT_LE(static_cast<double>(before), now);
    EXPECT_LE(now, static_cast<double>(after));

    double start = now;
    const double elapsed = ElapsedTime(&start);
    EXPECT_GE(elapsed, 0.0);
    // The start value is no earlier than `before`, and the clock is read here after the call
    // returned, so this difference bounds the elapsed time.
    EXPECT_LE(elapsed, static_cast<double>(getMilliseconds() - before));
}

TEST(SystemClockTest, NormalizedRandomStaysInTheUnitInterval)
{
    std::srand(1);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 100000; ++i)
    {
        const float value = normalizedRandom();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // Scaled over the whole range, not a corner of it.
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
}
} // namespace
