// The chorus: two, four or six modulated taps per channel.

#include "cq7fxchorus.h"

#include "cq7fxsupport.h"

#include <cmath>
#include <cstring>

using cq7fxsupport::advance;
using cq7fxsupport::bounded;
using cq7fxsupport::rateOf;

namespace
{
// The chorus tap: base + m samples ahead of the write index, which is 2048 - base - m back.
inline float chorusTap(const float* line, uint32_t write, int32_t base, float phase, float depth2)
{
    // The phase runs from -1 to 1, so w squared peaks at 0.0625, at phases -0.5 and 0.5. depth2
    // arrives as twice the member depth, 8000 at full Depth, which makes a sweep of 500 samples,
    // in one direction and twice per cycle.
    const float w = (1.0f - std::fabs(phase)) * phase;
    const float pos = float(base) + w * w * depth2;
    const auto whole = int32_t(pos);
    const float frac = pos - float(whole);
    const uint32_t at = (write + uint32_t(whole)) & (cq7chorus::kLine - 1);
    const float a = line[at];
    return a + (line[(at + 1) & (cq7chorus::kLine - 1)] - a) * frac;
}
} // namespace

void cq7chorus::clear()
{
    std::memset(line, 0, sizeof line);
    write = 0;
    for (int k = 0; k < 3; ++k)
        phase[k] = 0.0f;
    rested = 0;
}

int cq7chorus::update(int)
{
    // Samples already rested belong to the old increments, so they are stepped before those
    // change.
    stepRested();
    const float rate = rateOf(glb);
    const float spread = values[kFxSpread];
    const float depth2 = values[kFxDepth] * values[kFxDepth];
    stages = bytes[kFxStages];
    offset = 0.5f * spread;
    feedback = bytes[kFxPolarity] != 0 ? -values[kFxFeedback] : values[kFxFeedback];
    // The chorus alone keeps its sweep in Hz at every rate.
    const float d = (values[kFxSpeed] * values[kFxSpeed] * 0x1p-12f + 1.5136719e-6f) * (44100.0f / rate);
    increment[0] = d;
    increment[1] = d * (1.0f + 0.0375f * spread);
    increment[2] = d * (1.0f - 0.0235f * spread);
    depth = depth2 * 4000.0f;
    // The delay stays at least 16 samples plus twice what the sweep can take off it. With Delay
    // and Depth both 1 it is limited to 1024, so base[0] is 1024 and the tap moves between 1024
    // and 524 samples back.
    const float wanted = std::fmax(2000.0f * values[kFxDelay], 16.0f + 1000.0f * depth2);
    base[0] = int32_t(2048.0f - std::fmin(2024.0f - 1000.0f * depth2, wanted));
    const float second = float(base[0]) + spread * 0.0015f * rate;
    base[1] = int32_t(std::fmin(second, 2032.0f));
    base[2] = int32_t(std::fmax(second, 16.0f));
    realign = 1;
    return replaced(kChorus);
}

template <int Taps> static void chorusStages(cq7chorus& c, float* left, float* right, int count)
{
    constexpr uint32_t mask = cq7chorus::kLine - 1;
    const float depth2 = 2.0f * c.depth;
    const float fb = c.feedback;
    float* lineL = c.line[0];
    float* lineR = c.line[1];
    uint32_t w = c.write;
    float p[3] = {c.phase[0], c.phase[1], c.phase[2]};
    for (int i = 0; i < count; ++i)
    {
        lineL[w] = left[i];
        lineR[w] = right[i];
        float outL = 0.0f;
        float outR = 0.0f;
        float lastL = 0.0f;
        float lastR = 0.0f;
        // All three phases advance even when fewer taps are heard, just as stepRested moves them
        // at rest.
        for (int k = 0; k < 3; ++k)
            p[k] = advance(p[k], c.increment[k]);
        for (int k = 0; k < Taps; ++k)
        {
            float pr = p[k] + c.offset;
            pr = pr > 1.0f ? pr - 2.0f : pr;
            lastL = chorusTap(lineL, w, c.base[k], p[k], depth2);
            lastR = chorusTap(lineR, w, c.base[k], pr, depth2);
            outL += lastL;
            outR += lastR;
        }
        // Only the last tap feeds back, so extra taps do not add to the loop gain. Both inputs
        // were stored before the wet samples are written, which lets left and right be the wet
        // buffers.
        lineL[w] += lastL * fb;
        lineR[w] += lastR * fb;
        c.wet[0][i] = outL;
        c.wet[1][i] = outR;
        w = (w + 1) & mask;
    }
    c.write = w;
    for (int k = 0; k < 3; ++k)
        c.phase[k] = p[k];
}

void cq7chorus::process2Stages(float* left, float* right, int count)
{
    chorusStages<1>(*this, left, right, count);
}

void cq7chorus::process4Stages(float* left, float* right, int count)
{
    chorusStages<2>(*this, left, right, count);
}

void cq7chorus::process6Stages(float* left, float* right, int count)
{
    chorusStages<3>(*this, left, right, count);
}

int64_t cq7chorus::restSpan() const
{
    return kLine;
}

void cq7chorus::rest(int count)
{
    count = bounded(count);
    // Processing would have aligned the phases in this block, so rest does too. Pending samples
    // are stepped first, because the alignment derives the other two phases from phase[0].
    if (realign != 0)
    {
        stepRested();
        alignPhases();
    }
    rested += count;
    if (rested >= cq7fxsupport::kMostRested)
        stepRested();
    write = (write + uint32_t(count)) & (kLine - 1);
}

void cq7chorus::stepRested()
{
    cq7fxsupport::stepRested(phase, increment, 3, rested);
}

void cq7chorus::alignPhases()
{
    // With spread the increments differ and the phases drift freely; without it they would keep
    // whatever gap they had. From 0.5 the second becomes 1.16, wrapped to -0.84, and the third
    // -0.18.
    if (realign != 0 && values[kFxSpread] == 0.0f)
    {
        // Without spread the LFOs sit a third of a cycle apart.
        phase[1] = phase[0] + 0.66f;
        phase[1] = phase[1] > 1.0f ? phase[1] - 2.0f : phase[1];
        phase[2] = phase[1] + 0.66f;
        phase[2] = phase[2] > 1.0f ? phase[2] - 2.0f : phase[2];
    }
    realign = 0;
}

void cq7chorus::process(float* left, float* right, int count)
{
    count = bounded(count);
    stepRested();
    alignPhases();
    // Any value but 1 or 2 runs a single tap per channel.
    if (stages == 1)
        process4Stages(left, right, count);
    else if (stages == 2)
        process6Stages(left, right, count);
    else
        process2Stages(left, right, count);
}
