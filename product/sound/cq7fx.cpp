/*
 * Holds what the effects share, and by itself acts as the bypass, whose process does nothing and
 * whose update asks for a switch once the slot is active. init comes first, as it sets the row
 * pointers that update and the mixing read. As an insert, run processes a block, tracks quiet and
 * blends the wet buffers into the signal in place. As a send, mix2 or mix2_add fills those same
 * buffers and process_fx2 renders and returns them. The functions at the end turn delay values
 * into text.
 */
#include "cq7fx.h"

#include "cq7fxsupport.h"

#include <charconv>
#include <cmath>
#include <cstring>

using cq7fxsupport::bounded;

// The bypass: its wet buffers stay 0 and mix1 moves the signal toward them by Mix.

void cq7fx::init(uint8_t* typeBytes, float* typeValues)
{
    bytes = typeBytes;
    values = typeValues;
    restState.reset();
    if (!silentWet)
        std::memset(wet, 0, sizeof wet);
    // clear must precede update: the chorus and the delay step their phases over the rested count
    // in update, and that count has to be 0 by then.
    clear();
    update(-1);
}

int cq7fx::update(int)
{
    return active();
}

void cq7fx::process(float*, float*, int) {}

void cq7fx::mixTo(const float* wetLeft, const float* wetRight, float* left, float* right, int count) const
{
    const float m = mix();
    if (m == 0.0f || !active())
        return;
    count = bounded(count);
    if (wetLeft == nullptr)
    {
        for (int i = 0; i < count; ++i)
        {
            left[i] += (0.0f - left[i]) * m;
            right[i] += (0.0f - right[i]) * m;
        }
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        left[i] += (wetLeft[i] - left[i]) * m;
        right[i] += (wetRight[i] - right[i]) * m;
    }
}

void cq7fx::mix1(float* left, float* right, int count)
{
    if (silentWet)
        mixTo(nullptr, nullptr, left, right, count);
    else
        mixTo(wet[0], wet[1], left, right, count);
}

bool cq7fx::run(float* left, float* right, int count, bool quiet)
{
    // Only an effect with a span comes to rest, and at rest it needs none: the reverb reads
    // its whole memory's layout for it.
    const int64_t span = restState.resting ? 1 : restSpan();
    if (span <= 0 || count <= 0)
    {
        process(left, right, count);
        mix1(left, right, count);
        // The bypass only moves its input toward silence.
        return quiet && silentWet;
    }
    count = bounded(count);
    // The input has to be judged here, since mix1 overwrites it below.
    const bool quietIn = quiet || cq7rest::quietIn(left, right, count);
    if (restState.resting)
    {
        // Mixing the silent wet signal in would move the output by less than the level.
        if (quietIn)
        {
            rest(count);
            return true;
        }
        restState.reset();
        wake();
    }
    process(left, right, count);
    // This block is already processed, so rest can begin with the next one at the earliest.
    restState.heard(quietIn && cq7rest::quietIn(wet[0], wet[1], count), count, span);
    mix1(left, right, count);
    return false;
}

// Splits the signal instead of copying it: at Mix 0.25 an input of 0.8 puts 0.2 in the wet buffer
// and leaves 0.6, so addfx straight afterwards restores the input up to rounding.
void cq7fx::mix2(float* left, float* right, int count)
{
    const float m = mix();
    count = bounded(count);
    for (int i = 0; i < count; ++i)
    {
        wet[0][i] = left[i] * m;
        wet[1][i] = right[i] * m;
        left[i] -= wet[0][i];
        right[i] -= wet[1][i];
    }
}

void cq7fx::mix2_add(float* left, float* right, int count)
{
    const float m = mix();
    count = bounded(count);
    for (int i = 0; i < count; ++i)
    {
        const float l = left[i] * m;
        const float r = right[i] * m;
        wet[0][i] += l;
        wet[1][i] += r;
        left[i] -= l;
        right[i] -= r;
    }
}

void cq7fx::addfx(float* left, float* right, int count)
{
    count = bounded(count);
    for (int i = 0; i < count; ++i)
    {
        left[i] += wet[0][i];
        right[i] += wet[1][i];
    }
}

void cq7fx::process_fx2(float* left, float* right, int count)
{
    process(wet[0], wet[1], count);
    addfx(left, right, count);
}

// Delay-time texts.

void d2a(float value, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    const float v = std::isfinite(value) ? value : 0.0f;
    const float scaled = 38.4f * v;
    // The limits apply before the cast, which is undefined for a float outside the range of int. A
    // value of 0.5 scales to 19.2, so step 19 in octave 6, and reads "1/2 ".
    const int a = scaled <= 0.0f ? 0 : (scaled >= 63.0f ? 63 : int(scaled));
    const int octave = a / 3;
    static constexpr double kShare[3] = {0.75, 1.0, 1.125};
    static constexpr char kMark[3] = {'t', ' ', '.'};
    double b = std::ldexp(1.0, octave) * kShare[a % 3];
    char buffer[48];
    char* end = buffer + sizeof buffer;
    char* at = buffer;
    auto put = [&](const char* s)
    {
        while (*s != '\0' && at < end)
            *at++ = *s++;
    };
    if (b < 3.0)
    {
        at = std::to_chars(at, end, 2.0 * b, std::chars_format::fixed, 2).ptr;
        put("/192");
    }
    else if (a < 24)
    {
        put("1/");
        at = std::to_chars(at, end, 128 >> octave).ptr;
        const char mark[3] = {' ', kMark[a % 3], '\0'};
        put(mark);
    }
    else
    {
        // From step 24 on, each octave multiplies the length by four instead of two: step 24 reads
        // 2.0 Bars, step 27 reads 8.0 Bars.
        for (int e = octave; e > 8; --e)
            b *= 2.0;
        at = std::to_chars(at, end, b / 96.0, std::chars_format::fixed, 1).ptr;
        put(" Bars");
    }
    const size_t n = size_t(at - buffer) < size - 1 ? size_t(at - buffer) : size - 1;
    std::memcpy(text, buffer, n);
    text[n] = '\0';
}

void arpd2a(float value, char* text, size_t size)
{
    // The offset is three steps of 1/38.4, one octave, so 0 reads 3.00/192.
    d2a(value + 0.078125f, text, size);
}
