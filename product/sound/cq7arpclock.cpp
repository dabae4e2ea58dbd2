#include "cq7arpclock.h"

#include "xprint.h"

namespace
{
struct ClockTable
{
    int32_t values[128];
};

// Arpeggiator steps run at two ticks per tick of a 96-per-bar clock.
constexpr ClockTable makeStepTicks()
{
    ClockTable table{};
    for (int32_t v = 0; v < 128; ++v)
        table.values[v] = 2 * clockTicks(v, 96);
    return table;
}

constexpr ClockTable kStepTicks = makeStepTicks();

// The clock lengths of the first program versions, in step ticks: groups of ten per octave,
// the straight length four times, then the triplet and the dotted length three times each.
constexpr ClockTable makeOldClockTicks()
{
    ClockTable table{};
    for (int32_t i = 0; i < 127; ++i)
    {
        const int32_t group = i / 10;
        const int32_t slot = i % 10;
        const int32_t scale = group == 0 ? 1 : int32_t(1) << (group - 1);
        const int32_t straight = group == 0 ? 3 : 6 * scale;
        const int32_t longer = group == 0 ? 4 : 8 * scale;
        const int32_t longest = group == 0 ? 5 : 9 * scale;
        table.values[i] = slot < 4 ? straight : slot < 7 ? longer : longest;
    }
    table.values[127] = 18432;
    return table;
}

constexpr ClockTable kOldClockTicks = makeOldClockTicks();
} // namespace

constinit const int32_t (&Nclk)[128] = kStepTicks.values;

int32_t arpConvertOldToNewClock(int32_t value, int32_t version)
{
    if (version > 2)
        return value;

    // Old programs only held 0..127; anything else would index past the old table. Within
    // that range the first version's lookup always finds an entry.
    int32_t r = value < 0 ? 0 : value > 127 ? 127 : value;
    if (version == 0)
    {
        const int32_t wanted = r + 3;
        r = 0;
        while (kOldClockTicks.values[r] < wanted)
            ++r;
    }

    for (int32_t c = 0; c < 128; ++c)
    {
        if (Nclk[c] >= kOldClockTicks.values[r])
            return c;
    }
    return r;
}
