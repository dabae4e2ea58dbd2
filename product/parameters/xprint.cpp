/*
 * Turns a parameter value into display text according to its display type, and converts clock
 * values of older sounds. xprint sends list types to kTextList and the other codes through a
 * switch, writing to the caller's buffer either through TextOut or, for clock lengths, through
 * getDelayTicks. The two convert functions search the 128 clock steps for one that suits an old
 * length, while xoldarpclock works out the old clock names by arithmetic alone.
 */
#include "xprint.h"

#include "morvavocabulary.h"
#include "textout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace
{

// Brings a value into 0 to 127 before it goes to getDelayTicks: -5 becomes 0 and 200 becomes 127.
int32_t toClockValue(long long value)
{
    return value < 0 ? 0 : value > 127 ? 127 : int32_t(value);
}

// Plain numbers show -128 as 127.
void addPlainNumber(TextOut& out, long long value)
{
    out.add("%03lld", value == -128 ? 127 : value);
}

// Below, at and above the middle value 64, as one word and a distance from the middle.
void addAroundMiddle(TextOut& out, long long v, const char* below, const char* middle, const char* above)
{
    // The outer two texts are formats that take one long long; the middle one is printed as plain
    // text. With the panorama texts, 60 gives "left 04" and 70 gives "right 06".
    if (v < 64)
        out.add(below, 64 - v);
    else if (v == 64)
        out.add("%s", middle);
    else
        out.add(above, v - 64);
}

// Each band is 12 steps wide and halves the footage: 17 to 28 is 64', 53 to 64 is 8', 89 to 100 is
// 1'. Another shift would give 0, so values above 100 have their own text.
void addOctaveFootage(TextOut& out, long long v)
{
    if (v <= 16)
    {
        out.add("128'");
        return;
    }
    constexpr int upperBounds[7] = {28, 40, 52, 64, 76, 88, 100};
    for (int i = 0; i < 7; ++i)
    {
        if (v <= upperBounds[i])
        {
            out.add("%i'", 64 >> i);
            return;
        }
    }
    out.add("1/2'");
}

void addNoteName(TextOut& out, long long v)
{
    // Floor division, so notes below 0 keep their names instead of indexing before the table.
    long long octave = v / 12;
    // The remainder takes the sign of v, so -1 gives octave 0 and pitch class -1; the correction
    // makes that 11 and octave -1, printed as "B-3 ".
    long long pitchClass = v % 12;
    if (pitchClass < 0)
    {
        pitchClass += 12;
        --octave;
    }
    // Note 60 is octave 5 and pitch class 0, printed as "C3 ". The cast matches the %i in the
    // formats.
    out.add(kKeyName[pitchClass], int(octave - 2));
}

// Type 12 with value 1 reads position 13, "Saw". The sum is formed in 64 bits, and an index
// outside the list gives an empty text; the end of the group itself is not checked.
const char* listText(int64_t type, int32_t value)
{
    const int64_t index = type + value;
    return index >= 0 && index < kNumTextList && kTextList[index] != nullptr ? kTextList[index] : "";
}

// The old rates as cycle lengths: per octave the straight, 3/4 and 2/3 length three times each,
// then the shortest length for the rest of the table.
constexpr std::array<double, 256> makeOldLFORates()
{
    std::array<double, 256> rates{};
    double b = 30720.0;
    // Fifteen octaves of nine entries fill 0 to 134.
    for (int j = 0; j < 15; ++j, b /= 2.0)
    {
        for (int i = 0; i < 3; ++i)
        {
            rates[size_t(9 * j + i)] = b;
            rates[size_t(9 * j + 3 + i)] = 0.75 * b;
            rates[size_t(9 * j + 6 + i)] = b * 2.0 / 3.0;
        }
    }
    // By now b has been halved fifteen times, to 0.9375, just below the last looped entry of 1.25,
    // so the table never rises.
    for (size_t i = 135; i < rates.size(); ++i)
        rates[i] = b;
    return rates;
}

constexpr std::array<double, 256> kOldLFORate = makeOldLFORates();

} // namespace

// Clock cases hand the buffer straight to getDelayTicks and add nothing through out, so each value
// is written by one route only.
void xprint(char* buffer, size_t size, int64_t type, int32_t value)
{
    TextOut out(buffer, size);
    if (type < 0 || type == kCharacterDisplay)
        return;
    // Has to precede the switch: up to this limit a type is a position in kTextList, not a code.
    if (type <= kLastListDisplay)
    {
        out.add("%s", listText(type, value));
        return;
    }

    // Widened so that sums such as v + 1 or 127 - v cannot overflow at the ends of int32_t.
    const long long v = value;
    switch (type)
    {
    case kEffectKindDisplayOld:
    case kEffectKindDisplay:
        if (v >= 0 && v < kNumFXKinds)
            out.add("%s", kFX2List[v].name);
        break;
    case kSignedDisplay:
    case kSignedDisplayToo:
        out.add("%+03lld", v - 64);
        break;
    case kOctaveDisplay:
        addOctaveFootage(out, v);
        break;
    case kFromOneDisplay:
        addPlainNumber(out, v + 1);
        break;
    case kThreeDigitDisplay:
    case kThreeDigitDisplayToo:
        out.add("%03lld", v);
        break;
    case kOffUserNumberDisplay:
        // The numbers start at value 2, which prints "1".
        if (v == 0)
            out.add("off");
        else if (v == 1)
            out.add("User");
        else
            out.add("%lld", v - 1);
        break;
    case kClockDisplay:
        getDelayTicks(toClockValue(v), buffer, size, 96);
        break;
    case kClockLegatoDisplay:
        if (v == 127)
            out.add("legato");
        else
            getDelayTicks(toClockValue(v), buffer, size, 96);
        break;
    // The shift rounds down, so 0 gives -192 - 8 = "-200%", 63 gives "-004%", 65 gives "+003%" and
    // 127 gives 189 + 7 = "+196%".
    case kKeytrackDisplay:
        // Keytrack in percent: 3% per step plus one more every eight, so 127 nearly doubles.
        out.add("%+04lld%%", (v - 64) * 3 + ((v - 64) >> 3));
        break;
    case kFilterBalanceDisplay:
        addAroundMiddle(out, v, "F1 %02lld", "mid", "F2 %02lld");
        break;
    case kPanoramaDisplay:
        addAroundMiddle(out, v, "left %02lld", "center", "right %02lld");
        break;
    case kChannelOmniDisplay:
        if (v == 0)
            out.add("omni");
        else
            out.add("%02lld", v);
        break;
    case kChannelGlobalDisplay:
        if (v == 0)
            out.add("global");
        else if (v == 1)
            out.add("omni");
        else
            out.add("%02lld", v - 1);
        break;
    case kOffNumberDisplay:
        if (v == 0)
            out.add("off");
        else
            out.add("%lld", v);
        break;
    case kByteHexDisplay:
        out.add("%03i (%02X)", value, unsigned(value));
        break;
    case kNoteNameDisplay:
        addNoteName(out, v);
        break;
    case kOffThreeDigitDisplay:
        if (v == 0)
            out.add("off");
        else
            out.add("%03lld", v);
        break;
    case kReversedClockDisplay:
        getDelayTicks(toClockValue(127 - v), buffer, size, 96);
        break;
    case kMasterTuneDisplay:
        // The middle value 64 reads 440.
        out.add("%03lld", v + 376);
        break;
    case kOffDualNumberDisplay:
        if (v == 0)
            out.add("off");
        else if (v == 1)
            out.add("Dual");
        else
            out.add("%lld", v + 1);
        break;
    case kOnOffDisplay:
        out.add(v == 0 ? "off" : "on");
        break;
    case kPercentDisplay:
        out.add("%03lld%%", v);
        break;
    case kSignedPercentDisplay:
        out.add("%+03lld%%", v - 64);
        break;
    case kDelayClockDisplay:
        getDelayTicks(toClockValue(v), buffer, size, 768);
        break;
    // Value 1 gives 0 degrees, 64 gives 23058 >> 7 = 180 and 127 gives 46116 >> 7 = 360.
    case kPhaseDisplay:
        // 0xB0 is the degree sign of the editor's 8-bit bitmap fonts.
        if (v == 0)
            out.add("free");
        else
            out.add("%03lld%s", (v * 366 - 366) >> 7, "\xB0");
        break;
    case kNotAvailableDisplay:
        out.add("n.a.");
        break;
    case kByteHexGlobalDisplay:
        if (v >= 121)
            out.add("global");
        else
            out.add("%03i (%02X)", value, unsigned(value));
        break;
    case kLeftRightDisplay:
        addAroundMiddle(out, v, "L%02lld", "Ctr", "R%02lld");
        break;
    case kChorusStagesDisplay:
        out.add(v == 1 ? "4" : v == 2 ? "6" : "2");
        break;
    case kControlModeDisplay:
        out.add(v == 0 ? "Auto" : v == 1 ? "Circular" : "Linear");
        break;
    default:
        addPlainNumber(out, v);
        break;
    }
}

// Three steps per doubling: b / 3 is the power of two and b % 3 the factor. Value 64 gives b = 19,
// so 1.0 * 2^6 = 64; negative values count as 0 and give 0.75.
float getDelay(int32_t value)
{
    constexpr float Ddiv[3] = {0.75f, 1.0f, 1.125f};
    const int32_t b = value < 0 ? 0 : int32_t(value * 0.3);
    return std::ldexp(Ddiv[b % 3], b / 3);
}

// Versions above 3 and speeds outside the table come back unchanged, which also guards the lookup.
// Otherwise the steps are tried from 127 downwards, and the first whose scaled length fits the old
// cycle wins; j is returned because the new speed counts in reverse.
int32_t lfoConvertOldToNewClock(int32_t oldSpeed, int32_t version)
{
    if (version > 3 || oldSpeed < 0 || oldSpeed >= int32_t(kOldLFORate.size()))
        return oldSpeed;
    const double rate = kOldLFORate[size_t(oldSpeed)];
    for (int32_t j = 0; j < 128; ++j)
    {
        if (clockTicks(127 - j, 96) * 2.5 <= rate)
            return j;
    }
    return oldSpeed;
}

// Finds the first step at least twice as long as the old one, or 0 if none reaches that.
int32_t delayConvertOldPingPongToNew(int32_t oldValue)
{
    const int32_t target = 2 * clockTicks(oldValue, 768);
    for (int32_t i = 0; i < 128; ++i)
    {
        if (clockTicks(i, 768) >= target)
            return i;
    }
    return 0;
}

// Names grow in length with c. From 48 on, five bar counts double each round: h = 24 to 28 gives 5
// to 9 bars, 29 gives 10, and 63 gives 9 << 7 = 1152. Types without a case add no text.
void xoldarpclock(char* buffer, size_t size, int64_t type, int32_t value)
{
    TextOut out(buffer, size);
    long long c = 0;
    switch (type)
    {
    case kClockDisplay:
    case kDelayClockDisplay:
        c = value;
        break;
    case kClockLegatoDisplay:
        if (value > 42)
        {
            out.add("legato");
            return;
        }
        c = 2LL * value;
        break;
    case kReversedClockDisplay:
        // The integer division drops the lowest bit, so 0 and 1 both give 126, and 127 gives 0.
        c = 2 * (63 - value / 2LL);
        break;
    default:
        return;
    }
    // The old clocks held 0..127; beyond that the shifts below would leave the width of an int.
    c = std::clamp(c, 0LL, 127LL);

    const int h = int(c / 2);
    const int e = h - 2;
    if (c <= 3)
        out.add(e == -1 ? "1/32T" : "1/64T");
    else if (c <= 33)
    {
        constexpr const char* suffix[3] = {" ", "T", "."};
        // Straight, triplet and dotted take turns by length: e = 0, 1, 2 gives 1/32, 1/16T, 1/32.
        // with the triplet taken from the next longer note.
        out.add("1/%i%s", 32 >> (e % 3 == 1 ? e / 3 + 1 : e / 3), suffix[e % 3]);
    }
    else if (c <= 47)
    {
        // Runs from 2 to 8 half bars: 2 prints "1 bar" and 3 prints "1.5 bars".
        const int halfBars = h - 15;
        out.add("%i%s bar%s", halfBars / 2, halfBars % 2 != 0 ? ".5" : "", halfBars == 2 ? "" : "s");
    }
    else
        out.add("%i bars", ((h - 24) % 5 + 5) << ((h - 24) / 5));
}
