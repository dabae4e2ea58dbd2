// The flanger.

#include "cq7fxflanger.h"

#include "cq7fxsupport.h"

#include <cmath>
#include <cstring>

using cq7fxsupport::advance;
using cq7fxsupport::bounded;
using cq7fxsupport::kSlowest;

// Delays each channel through its own 256-sample line, with one LFO phase sweeping both delays.
// process leaves the delayed signal alone in wet and feeds part of it back into the lines. While
// the effect rests, samples are only counted, and the phase catches up before update or process
// uses it.
void cq7flanger::clear()
{
    std::memset(line, 0, sizeof line);
    write = 0;
    phase = 0.0f;
    rested = 0;
}

int cq7flanger::update(int)
{
    // Samples already rested belong to the old increment, so they are stepped before it changes.
    stepRested();
    increment = values[kFxSpeed] * values[kFxSpeed] * 0x1p-12f + kSlowest;
    depth = values[kFxDepth] * values[kFxDepth] * 100.0f;
    feedback = bytes[kFxPolarity] != 0 ? -values[kFxFeedback] : values[kFxFeedback];
    return replaced(kFlanger);
}

int64_t cq7flanger::restSpan() const
{
    return kLine;
}

void cq7flanger::rest(int count)
{
    count = bounded(count);
    rested += count;
    if (rested >= cq7fxsupport::kMostRested)
        stepRested();
    write = uint8_t(write + count);
}

void cq7flanger::stepRested()
{
    cq7fxsupport::stepRested(&phase, &increment, 1, rested);
}

void cq7flanger::process(float* left, float* right, int count)
{
    count = bounded(count);
    stepRested();
    float p = phase;
    uint8_t w = write;
    for (int i = 0; i < count; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];
        p = advance(p, increment);
        // The curve peaks at 0.25 for p = 0.5, so a depth of 100 sweeps the delay between 103 and
        // 153 samples.
        const float back = 128.0f - p * depth * (1.0f - std::fabs(p));
        const auto whole = uint8_t(int(back));
        const float frac = back - float(int(back));
        const uint8_t a = uint8_t(w - whole);
        // One sample older than a; both indices wrap at 256, the line's length.
        const uint8_t b = uint8_t(a - 1);
        const float outL = line[0][a] + (line[0][b] - line[0][a]) * frac;
        const float outR = line[1][a] + (line[1][b] - line[1][a]) * frac;
        line[0][w] = inL + outL * feedback;
        line[1][w] = inR + outR * feedback;
        wet[0][i] = outL;
        wet[1][i] = outR;
        ++w;
    }
    phase = p;
    write = w;
}
