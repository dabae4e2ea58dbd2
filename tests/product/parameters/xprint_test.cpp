#include "xprint.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <string>

namespace
{
std::string printed(int64_t type, int32_t value)
{
    char buffer[32];
    xprint(buffer, sizeof buffer, type, value);
    return buffer;
}

std::string oldClock(int64_t type, int32_t value)
{
    char buffer[32];
    xoldarpclock(buffer, sizeof buffer, type, value);
    return buffer;
}

struct DelaySample
{
    int32_t value;
    int32_t ticksPerBar;
    int32_t ticks;
    const char* text;
};

// Every sample pair the clock lengths were defined by.
constexpr DelaySample kDelaySamples[] = {
    {0, 96, 1, "1/64T"},        {1, 96, 2, "1/32T"},      {2, 96, 3, "1/32"},
    {6, 96, 9, "1/16."},        {9, 96, 16, "1/4T"},      {13, 96, 24, "1/4"},
    {31, 96, 96, "1 bar"},      {32, 96, 102, "1 bar 1/16"}, {55, 96, 192, "2 bars"},
    {79, 96, 384, "4 bars"},    {91, 96, 1536, "16 bars"}, {127, 96, 122880, "1280 bars"},
    {0, 768, 1, "1/512T"},      {31, 768, 96, "1/8"},     {79, 768, 384, "1/2"},
    {103, 768, 768, "1 bar"},   {106, 768, 1344, "1 bar 1/2."}, {127, 768, 9216, "12 bars"},
};
} // namespace

TEST(XPrint, TextsByDisplayType)
{
    const struct
    {
        int64_t type;
        int32_t value;
        const char* text;
    } cases[] = {
        {8, 1, "on"},
        {8, 0, "off"},
        {8, 315, ""},
        {8, -9, ""},
        {-1, 0, ""},
        {0xFFFFFFFF, 1, ""},
        {0x1001, 5, "Reverb"},
        {0x1002, 6, ""},
        {0x1003, -128, "127"},
        {0x1003, -5, "-05"},
        {0x1003, 7, "007"},
        {0x2000, 7, "007"},
        {0x1004, 60, "-04"},
        {0x1005, 64, "8'"},
        {0x1005, 16, "128'"},
        {0x1005, 17, "64'"},
        {0x1005, 100, "1'"},
        {0x1005, 101, "1/2'"},
        {0x1006, -129, "127"},
        {0x1006, 0, "001"},
        {0x1008, 1, "User"},
        {0x1008, 5, "4"},
        {0x1009, 32, "1 bar 1/16"},
        {0x100A, 127, "legato"},
        {0x100B, 0, "-200%"},
        {0x100B, 64, "+000%"},
        {0x100B, 127, "+196%"},
        {0x100C, 60, "F1 04"},
        {0x100C, 64, "mid"},
        {0x100D, 70, "right 06"},
        {0x1010, 0, "global"},
        {0x1010, 1, "omni"},
        {0x1010, 5, "04"},
        {0x1012, 10, "010 (0A)"},
        {0x1013, 61, "C#3"},
        {0x1013, 60, "C3 "},
        {0x1013, 0, "C-2 "},
        {0x1013, -1, "B-3 "},
        {0x1015, 0, "1280 bars"},
        {0x1016, 64, "440"},
        {0x1017, 2, "3"},
        {0x101A, 0, "-64%"},
        {0x101C, 106, "1 bar 1/2."},
        {0x101D, 0, "free"},
        {0x101D, 1, "000\xB0"},
        {0x101D, 127, "360\xB0"},
        {0x101E, 3, "n.a."},
        {0x101F, 121, "global"},
        {0x101F, 26, "026 (1A)"},
        {0x1020, 64, "Ctr"},
        {0x1020, 50, "L14"},
        {0x1021, 1, "4"},
        {0x1021, 9, "2"},
        {0x1022, 1, "Circular"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed(c.type, c.value), c.text) << std::hex << c.type << std::dec << " " << c.value;
}

TEST(XPrint, CutsToTheBufferAndEndsIt)
{
    char buffer[4] = {'x', 'x', 'x', 'x'};
    xprint(buffer, sizeof buffer, 0x100D, 20);
    EXPECT_STREQ(buffer, "lef");

    getDelayTicks(32, buffer, sizeof buffer, 96);
    EXPECT_STREQ(buffer, "1 b");

    xprint(buffer, 0, 8, 1);
    EXPECT_EQ(buffer[0], '1');
}

TEST(XPrint, DecimalCommaLocaleChangesNothing)
{
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    struct Restore
    {
        ~Restore() { std::setlocale(LC_ALL, "C"); }
    } restore;

    char buffer[32];
    EXPECT_EQ(printed(0x100B, 127), "+196%");
    EXPECT_EQ(printed(0x1012, 10000), "10000 (2710)");
    EXPECT_EQ(printed(0x1015, 0), "1280 bars");
    EXPECT_EQ(oldClock(0x1009, 36), "1.5 bars");
    getDelayTicks(106, buffer, sizeof buffer, 768);
    EXPECT_STREQ(buffer, "1 bar 1/2.");
}

TEST(GetDelayTicks, SamplePairs)
{
    for (const auto& s : kDelaySamples)
    {
        char buffer[32];
        EXPECT_EQ(getDelayTicks(s.value, buffer, sizeof buffer, s.ticksPerBar), s.ticks) << s.value;
        EXPECT_STREQ(buffer, s.text) << s.value << " at " << s.ticksPerBar;
        EXPECT_EQ(getDelayTicks(s.value, nullptr, 0, s.ticksPerBar), s.ticks);
        EXPECT_EQ(clockTicks(s.value, s.ticksPerBar), s.ticks);
    }
}

TEST(GetDelayTicks, TripletAndDottedFractions)
{
    const struct
    {
        int32_t value;
        const char* text;
    } cases[] = {
        {10, "1/8."}, {12, "7/32"}, {14, "5/16"},  {16, "1/4."},  {20, "9/16"},
        {21, "7/8T"}, {25, "1/2."}, {26, "13/16"}, {30, "15/16"},
    };
    for (const auto& c : cases)
    {
        char buffer[32];
        getDelayTicks(c.value, buffer, sizeof buffer, 96);
        EXPECT_STREQ(buffer, c.text) << c.value;
    }
}

TEST(GetDelayTicks, ValuesOutsideTheClockRangeCountAsItsEnds)
{
    char buffer[32];
    EXPECT_EQ(getDelayTicks(-1, buffer, sizeof buffer, 96), 1);
    EXPECT_STREQ(buffer, "1/64T");
    EXPECT_EQ(getDelayTicks(INT_MIN, nullptr, 0, 768), 1);
    EXPECT_EQ(getDelayTicks(INT_MAX, nullptr, 0, 96), 122880);
    EXPECT_EQ(printed(0x1015, INT_MIN), "1280 bars");
    EXPECT_EQ(printed(0x1015, INT_MAX), "1/64T");
    EXPECT_EQ(printed(0x1009, INT_MAX), "1280 bars");
    EXPECT_EQ(printed(0x100B, INT_MIN), "-6710886600%");
    EXPECT_EQ(getDelayTicks(5, buffer, sizeof buffer, 0), 8);
    EXPECT_EQ(oldClock(0x1015, INT_MIN), "1152 bars");
    EXPECT_EQ(oldClock(0x100A, INT_MIN), "1/64T");
    EXPECT_FLOAT_EQ(getDelay(-5), 0.75f);
}

TEST(GetDelay, OctaveTimesDivision)
{
    EXPECT_FLOAT_EQ(getDelay(0), 0.75f);
    EXPECT_FLOAT_EQ(getDelay(10), 1.5f);
    EXPECT_FLOAT_EQ(getDelay(17), 2.25f);
    EXPECT_FLOAT_EQ(getDelay(127), 4608.0f);
}

TEST(ClockConversions, LfoSpeedsOfOldVersions)
{
    for (int32_t x : {-1, 0, 6, 64, 255, 300})
        EXPECT_EQ(lfoConvertOldToNewClock(x, 4), x);
    // 30720 ticks per cycle is 12288 clock ticks, clock value 115 = speed 12.
    EXPECT_EQ(lfoConvertOldToNewClock(0, 3), 12);
    EXPECT_EQ(lfoConvertOldToNewClock(2, 0), 12);
    // 20480 per cycle: the longest clock within 8192 ticks is value 109 (7680 ticks).
    EXPECT_EQ(lfoConvertOldToNewClock(6, 3), 18);
    // 640 per cycle is exactly clock value 63 (256 ticks): an equal length counts as fitting.
    EXPECT_EQ(lfoConvertOldToNewClock(51, 3), 64);
    // Faster than any clock, or outside the old table: kept.
    EXPECT_EQ(lfoConvertOldToNewClock(255, 3), 255);
    EXPECT_EQ(lfoConvertOldToNewClock(-1, 3), -1);
    EXPECT_EQ(lfoConvertOldToNewClock(256, 3), 256);
}

TEST(ClockConversions, PingPongDelayBecomesTwiceAsLong)
{
    EXPECT_EQ(delayConvertOldPingPongToNew(31), 55);
    EXPECT_EQ(delayConvertOldPingPongToNew(103), 107);
    EXPECT_EQ(delayConvertOldPingPongToNew(127), 0);
    EXPECT_EQ(delayConvertOldPingPongToNew(-7), 1);
}

TEST(XOldArpClock, TextsOfOldVersions)
{
    const struct
    {
        int64_t type;
        int32_t value;
        const char* text;
    } cases[] = {
        {0x1009, 0, "1/64T"},   {0x1009, 2, "1/32T"},     {0x1009, 4, "1/32 "},    {0x1009, 6, "1/16T"},
        {0x1009, 8, "1/32."},   {0x101C, 28, "1/2 "},     {0x1009, 34, "1 bar"},   {0x1009, 36, "1.5 bars"},
        {0x1009, 47, "4 bars"}, {0x1009, 48, "5 bars"},   {0x1009, 127, "1152 bars"},
        {0x100A, 43, "legato"}, {0x100A, 2, "1/32 "},     {0x1015, 127, "1/64T"},  {0x1015, 0, "1152 bars"},
        {0x1003, 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oldClock(c.type, c.value), c.text) << std::hex << c.type << std::dec << " " << c.value;
}
