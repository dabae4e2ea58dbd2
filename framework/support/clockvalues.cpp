/*
 * Turns a clock value into ticks and, when given a buffer, a note-length text. getDelayTicks
 * clamps the input; writeClock splits the length into whole bars and a rest, and reduces the rest
 * to a plain, dotted or triplet fraction.
 */
#include "clockvalues.h"
#include "textout.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{

int32_t writeClock(TextOut& out, int32_t value, int32_t ticksPerBar)
{
    const ClockLength length = clockLength(value, ticksPerBar);
    // Only the answer is scaled to the caller's bar; the text works in clockLength's own units.
    // With 192 ticks per bar, value 79 has t = 192 and d = 96: the text is "2 bars", the answer
    // 384.
    const int32_t ticks = clockTicks(value, ticksPerBar);
    const int32_t t = length.ticks;
    const int32_t d = length.barTicks;

    if (value <= 1)
    {
        out.add("1/%iT", int32_t(2LL * d / 3) / t);
        return ticks;
    }

    const int32_t bars = t / d;
    const int32_t q = t % d;
    const char* gap = q != 0 ? " " : "";
    if (t >= 2LL * d)
        out.add("%i bars%s", bars, gap);
    else if (t >= d)
        out.add("%i bar%s", bars, gap);
    if (q == 0)
        return ticks;

    if (q % 3 != 0)
    {
        // Triplet lengths: a third of a bar divides 2d, not d.
        int32_t numerator = q;
        int32_t denominator = d;
        if (q % 2 == 0)
        {
            // With d = 96, q = 8 starts as 8/64 and halves down to "1/8T".
            denominator = int32_t(2LL * d / 3);
            while (numerator % 2 == 0)
            {
                numerator /= 2;
                denominator /= 2;
            }
        }
        out.add("%i/%iT", numerator, denominator);
        return ticks;
    }

    // With d = 96, q = 18 is dotted: 2/16 halves to 1/8 and prints as "1/8.". q = 90 is kept out
    // by the test for 10 and prints as "15/16".
    const bool dotted = q % 9 == 0 && q % 10 != 0;
    int32_t numerator = dotted ? q / 9 : q / 3;
    int32_t denominator = dotted ? d / 6 : d / 3;
    while (numerator % 2 == 0)
    {
        numerator /= 2;
        denominator /= 2;
    }
    if (!dotted)
        out.add("%i/%i", numerator, denominator);
    else if (numerator == 1)
        out.add("%i/%i%s", numerator, denominator, ".");
    else
        out.add("%i/%i", 3 * numerator, 2 * denominator);
    return ticks;
}

} // namespace

int32_t getDelayTicks(int32_t value, char* buffer, size_t size, int32_t ticksPerBar)
{
    const int32_t v = value < 0 ? 0 : value > 127 ? 127 : value;
    if (buffer == nullptr)
        return clockTicks(v, ticksPerBar);
    TextOut out(buffer, size);
    return writeClock(out, v, ticksPerBar < 1 ? 1 : ticksPerBar);
}
