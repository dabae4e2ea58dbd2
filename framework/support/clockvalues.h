#pragma once

#include <cstddef>
#include <cstdint>

// Musical clock values 0..127: note lengths from a 1/16 triplet to many bars, in ticks of a
// given resolution, and their texts.

// Length of clock value 0..127 in ticks when a bar of four quarters is ticksPerBar ticks;
// with a buffer also its note-length text. Values outside 0..127 count as the nearest end.
int32_t getDelayTicks(int32_t value, char* buffer, size_t size, int32_t ticksPerBar);

// A clock value's length before it is scaled to the caller's bar: ticks counted in bars of
// barTicks. At resolutions finer than 96 per bar the long values count in half bars.
struct ClockLength
{
    int32_t ticks;
    int32_t barTicks;
    bool halfBars;
};

constexpr ClockLength clockLength(int32_t value, int32_t ticksPerBar)
{
    const int32_t v = value < 0 ? 0 : value > 127 ? 127 : value;
    const int32_t perBar = ticksPerBar < 1 ? 1 : ticksPerBar;
    if (v <= 1)
        return {v + 1, perBar, false};

    const bool halfBars = perBar >= 97 && v >= 79;
    const int32_t k = halfBars ? v - 25 : v - 1;
    int32_t ticks = 0;
    if (k <= 77)
    {
        constexpr int32_t myDiv[6] = {0, 3, 4, 6, 8, 9};
        const int32_t g = k / 6;
        const int32_t m = myDiv[k % 6];
        if (k <= 11)
            ticks = 12 * g + m;
        else if (k <= 53)
            ticks = 24 * g - 24 + 2 * m;
        else
            ticks = 48 * g - 240 + 4 * m;
    }
    else if (k <= 89)
        ticks = 96 * k - 7104;
    else if (k <= 121)
    {
        const int32_t octave = int32_t(1) << ((k - 90) / 8);
        ticks = 1536 * octave + 192 * octave * ((k - 90) % 8);
    }
    else
        ticks = 24576 * k - 2973696;
    return {ticks, halfBars ? perBar / 2 : perBar, halfBars};
}

// getDelayTicks without the text, for tables built at compile time.
constexpr int32_t clockTicks(int32_t value, int32_t ticksPerBar)
{
    const ClockLength length = clockLength(value, ticksPerBar);
    if (!length.halfBars)
        return length.ticks;
    return int32_t(int64_t(length.ticks) * ticksPerBar / length.barTicks);
}
