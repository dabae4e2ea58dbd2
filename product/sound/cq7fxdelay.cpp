// The delay: line A carries the short and the long tap, line B the long one against the LFO.

#include "cq7fxdelay.h"

#include "cq7fxsupport.h"
#include "xprint.h"

#include <cmath>
#include <cstring>

using cq7fxsupport::advance;
using cq7fxsupport::bounded;
using cq7fxsupport::kSlowest;
using cq7fxsupport::rateOf;

namespace
{
// A delay-line read `back` samples behind the write index (1..length), read before writing;
// samples more than `reach` back predate the last clearing and count as 0.
template <uint32_t Length>
inline float readBack(const float* line, uint32_t write, float back, uint32_t reach)
{
    back = back < 1.0f ? 1.0f : (back > float(Length) ? float(Length) : back);
    const auto whole = uint32_t(back);
    const float frac = back - float(whole);
    const uint32_t at = (write - whole) & (Length - 1);
    const float a = whole <= reach ? line[at] : 0.0f;
    const float b = whole < reach ? line[(at - 1) & (Length - 1)] : 0.0f;
    return a + (b - a) * frac;
}
} // namespace

void cq7delay::clear()
{
    written = 0;
    tap[0] = tap[1] = tap[2] = 0.0f;
    write = 0;
    phase = 0.0f;
    rested = 0;
}

void cq7delay::setdelay()
{
    const float rate = rateOf(glb);
    const float spt = glb != nullptr ? glb->samplesPerTick : 0.0f;
    samplesPerTick = spt;
    tempo = glb != nullptr ? glb->tempo : 120.0f;
    double length = 1.0;
    if (bytes[kFxClock] != 0)
    {
        // An unusable tick length counts as 120 BPM, so the halving below always ends.
        const double tick = std::isfinite(spt) && spt > 0.0f ? double(spt) : double(rate) / 48.0;
        length = double(getDelayTicks(bytes[kFxDelay], nullptr, 0, 768)) * 0.125 * tick;
        for (int i = 0; i < 64 && length > double(kLine); ++i)
            length *= 0.5;
        if (!(length <= double(kLine)))
            length = double(kLine);
    }
    else
        length = double(values[kFxDelay]) * values[kFxDelay] * 131052.0 + 1.0;
    if (!(length >= 1.0))
        length = 1.0;
    longDelay = float(length);
    const float spread = values[kFxSpread];
    shortDelay = (spread < 0.5f ? 2.0f * spread : 2.0f - 2.0f * spread) * longDelay;
    if (!(shortDelay >= 1.0f))
        shortDelay = 1.0f;
    lowpass = values[kFxLowPass] * values[kFxLowPass];
    feedback = bytes[kFxPolarity] != 0 ? -values[kFxFeedback] : values[kFxFeedback];
    increment = values[kFxSpeed] * values[kFxSpeed] * 0x1p-12f + kSlowest;
    const float depth2 = values[kFxDepth] * values[kFxDepth];
    shortDepth = (shortDelay - 1.0f) * depth2;
    longDepth = (longDelay - 1.0f) * depth2;
}

int cq7delay::update(int)
{
    stepRested();
    setdelay();
    return replaced(kDelay);
}

int64_t cq7delay::restSpan() const
{
    // The farthest any tap reads, and the samples its interpolation and filter take.
    return int64_t(longDelay) + 4;
}

void cq7delay::rest(int count)
{
    count = bounded(count);
    if (bytes[kFxClock] != 0 && glb != nullptr && glb->samplesPerTick != samplesPerTick)
    {
        stepRested();
        setdelay();
    }
    rested += count;
    if (rested >= cq7fxsupport::kMostRested)
        stepRested();
    write = (write + uint32_t(count)) & (kLine - 1);
}

void cq7delay::stepRested()
{
    cq7fxsupport::stepRested(&phase, &increment, 1, rested);
}

void cq7delay::wake()
{
    // What the lines hold from before the quiet span could be loud, should the delay have
    // grown meanwhile: it counts as silence, and the rest of the lines is below the level.
    written = 0;
}

void cq7delay::process(float* left, float* right, int count)
{
    count = bounded(count);
    stepRested();
    if (bytes[kFxClock] != 0 && glb != nullptr && glb->samplesPerTick != samplesPerTick)
        setdelay();
    const bool swap = values[kFxSpread] >= 0.5f;
    float* lineA = line[0];
    float* lineB = line[1];
    const float c = lowpass;
    float p = phase;
    uint32_t w = write;
    float ys = tap[0];
    float yl = tap[1];
    float yb = tap[2];
    // Once the lines are full every read is of something written since the clearing.
    uint32_t reach = written < kLine ? written : UINT32_MAX;
    for (int i = 0; i < count; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];
        p = advance(p, increment);
        const float l = (4.0f - 4.0f * std::fabs(p)) * p;
        const float l2 = l * l;
        ys += (readBack<kLine>(lineA, w, shortDelay - l2 * shortDepth, reach) - ys) * c;
        yl += (readBack<kLine>(lineA, w, longDelay - l2 * longDepth, reach) - yl) * c;
        yb += (readBack<kLine>(lineB, w, longDelay - (1.0f - l2) * longDepth, reach) - yb) * c;
        lineA[w] = (swap ? inR : inL) + yl * feedback;
        lineB[w] = (swap ? inL : inR) + yb * feedback;
        wet[0][i] = swap ? yb : ys;
        wet[1][i] = swap ? ys : yb;
        w = (w + 1) & (kLine - 1);
        reach = reach < kLine - 1 ? reach + 1 : UINT32_MAX;
    }
    written = reach < kLine ? reach : kLine;
    tap[0] = ys;
    tap[1] = yl;
    tap[2] = yb;
    phase = p;
    write = w;
}
