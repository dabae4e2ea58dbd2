#include "cq7arpclock.h"

#include "xprint.h"

#include <gtest/gtest.h>

TEST(Nclk, StepTicksAreTwiceTheClockTicks)
{
    EXPECT_EQ(Nclk[0], 2);
    EXPECT_EQ(Nclk[13], 48);
    EXPECT_EQ(Nclk[31], 192);
    EXPECT_EQ(Nclk[127], 245760);
    for (int32_t v = 0; v < 128; ++v)
        EXPECT_EQ(Nclk[v], 2 * getDelayTicks(v, nullptr, 0, 96)) << v;
}

TEST(ArpConvertOldToNewClock, OldClockValues)
{
    const struct
    {
        int32_t value;
        int32_t version;
        int32_t result;
    } cases[] = {
        // First version: value + 3 is looked up in the old table, then mapped as version 2.
        {0, 0, 1},
        {1, 0, 1},
        {3, 0, 2},
        {10, 0, 5},
        {127, 0, 25},
        {-10, 0, 1},
        // Versions 1 and 2: the old length of the value, 3 ticks at 0, 18432 at 127.
        {0, 2, 1},
        {10, 1, 2},
        {20, 2, 4},
        {27, 2, 6},
        {127, 2, 111},
        {500, 2, 111},
        // Later versions are already in today's scale.
        {50, 3, 50},
        {500, 3, 500},
        {-4, 7, -4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(arpConvertOldToNewClock(c.value, c.version), c.result) << c.value << " v" << c.version;
}
