#include "hosttime.h"

#include <gtest/gtest.h>

#include <limits>

// The one rule for a host's tempo, and a record that a piece of the block moves on.
TEST(HostTime, TakesTheHostsTimeWithOneTempoRule)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double bpm;
        double expected;
    };
    for (const Case& c : {Case{140.0, 140.0}, Case{0.0, 120.0}, Case{-90.0, 120.0}, Case{nan, 120.0},
                          Case{inf, 120.0}, Case{-inf, 120.0}, Case{0.25, 1.0}, Case{5000.0, 999.0}})
        EXPECT_EQ(HostTime::make(true, c.bpm, 0.0, 0.0).tempo, c.expected) << c.bpm;

    EXPECT_TRUE(HostTime::make(true, 120.0, 8.0, 96000.0).playing);
    EXPECT_FALSE(HostTime::make(false, 120.0, 8.0, 96000.0).playing);
    EXPECT_FALSE(HostTime::make(true, 120.0, nan, 96000.0).playing) << "no usable position";
    EXPECT_FALSE(HostTime::make(true, 120.0, 8.0, inf).playing) << "no usable position";

    HostTime t = HostTime::make(true, 90.0, 8.0, 96000.0);
    t.advance(24000, 48000.0);
    EXPECT_DOUBLE_EQ(t.samplePosition, 120000.0);
    EXPECT_DOUBLE_EQ(t.ppqPosition, 8.75); // half a second at 90 BPM
}
