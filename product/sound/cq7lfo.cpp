#include "cq7lfo.h"

#include "cq7glb.h"
#include "cq7tables.h"

#include <cmath>

namespace
{
// Stand-ins until start, so that a fresh LFO never reads through a null pointer.
const uint8_t kNoBytes[12] = {};
const float kNoValues[12] = {};

// Written so that NaN gives 0.
float clamp01(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

double frac(double x)
{
    return x - std::floor(x);
}

bool isSlot(int32_t index)
{
    return index >= 0 && index < cq7lfo::kSlots;
}
} // namespace

cq7lfo::cq7lfo() : byte(kNoBytes), value(kNoValues)
{
    InitFade();
}

cq7lfo::cq7lfo(cq7glb* shared) : byte(kNoBytes), glb(shared), value(kNoValues)
{
    InitFade();
}

float cq7lfo::draw()
{
    return glb != nullptr ? glb->random() : q7random();
}

void cq7lfo::InitFade()
{
    getTables();
}

float cq7lfo::keytrackSpeed(float speed, float keytrack, int note)
{
    return speed + (keytrack - 0.5f) * float(note - 64) / 32.0f;
}

float cq7lfo::calcdelta(float speed)
{
    const float s = clamp01(speed);
    lastSpeed = s;
    if (glb == nullptr)
        return 0.0f;
    const float scaled = s * 128.0f;
    const int i = int(scaled);
    const double f = double(scaled - float(i));
    const double* r = glb->lfoRate;
    const double* k = glb->lfoClock;
    increment = r[i] + (r[i + 1] - r[i]) * f;
    clockLength = k[i] + (k[i + 1] - k[i]) * f;
    return float(clock != 0 ? clockLength : increment);
}

void cq7lfo::advance(uint32_t chunks)
{
    for (; chunks != 0; --chunks)
    {
        phase += increment;
        if (phase >= 1.0)
        {
            phase -= 2.0;
            if (phase >= 1.0)
                phase -= 2.0 * std::floor((phase + 1.0) * 0.5);
        }
    }
}

void cq7lfo::advance(cq7lfo* const* lfos, const uint32_t* chunks, int count)
{
    // Each phase is a chain of sums of its own: stepped side by side, their latencies overlap.
    // A phase below 1 wraps at most once a step while the increment is below 2.
    uint32_t together = 0;
    bool slow = true;
    for (int k = 0; k < count; ++k)
    {
        together = k == 0 || chunks[k] < together ? chunks[k] : together;
        slow = slow && lfos[k]->increment < 2.0 && lfos[k]->phase < 1.0;
    }
    if (count == kTogether && slow && together != 0)
    {
        double p0 = lfos[0]->phase;
        double p1 = lfos[1]->phase;
        double p2 = lfos[2]->phase;
        const double i0 = lfos[0]->increment;
        const double i1 = lfos[1]->increment;
        const double i2 = lfos[2]->increment;
        for (uint32_t c = 0; c < together; ++c)
        {
            p0 += i0;
            p1 += i1;
            p2 += i2;
            if (p0 >= 1.0)
                p0 -= 2.0;
            if (p1 >= 1.0)
                p1 -= 2.0;
            if (p2 >= 1.0)
                p2 -= 2.0;
        }
        lfos[0]->phase = p0;
        lfos[1]->phase = p1;
        lfos[2]->phase = p2;
    }
    else
        together = 0;
    for (int k = 0; k < count; ++k)
        lfos[k]->advance(chunks[k] - together);
}

void cq7lfo::share()
{
    if (isSlot(index))
    {
        glb->lfoSlot[index] = {float(phase), glb->sampleCounter};
        wroteSlot = 1;
    }
}

void cq7lfo::start(const uint8_t* bytes, const float* values, int32_t lfoIndex, float speed,
                   const uint8_t* stepBytes)
{
    byte = bytes != nullptr ? bytes : kNoBytes;
    value = values != nullptr ? values : kNoValues;
    index = isSlot(lfoIndex) ? lfoIndex : -1;
    steps = stepBytes;

    shape = byte[kShapeRow];
    // Only LFO 3 has steps; a shape beyond the list or a Step without steps (a damaged sound)
    // plays the sine.
    if (shape > kStep || (shape == kStep && steps == nullptr))
        shape = kSine;
    clock = byte[kClockRow];
    delay = int32_t(clamp01(value[kDelayRow]) * 10000.0f);
    fadeSign = value[kFadeRow] - 0.5f;
    calcdelta(speed);
    contourPlus1 = 0;
    randomValue = 0.0f;
    randomTarget = 0.0f;

    if (shape == kRandom || shape == kSampleHold)
    {
        randomTarget = draw();
        randomValue = randomTarget;
    }

    const bool hasStartphase = byte[kStartphaseRow] != 0;
    if (hasStartphase)
    {
        const float v = clamp01(value[kStartphaseRow]);
        phase = 2.0 * v;
        if (shape == kStep || shape == kSaw)
            phase -= 1.0;
        if (phase >= 1.0)
            phase -= 2.0;
        startOffset = v + 10.0f;
    }
    else
    {
        const float r = draw();
        phase = r;
        startOffset = r < 0.0f ? r + 1.0f : r;
    }

    fadeAmplitude = byte[kFadeRow] > 64 ? 0.0f : 1.0f;
    updateFreeRun();
    if (glb == nullptr)
        return;

    if (byte[kSyncRow] != 0 && isSlot(index))
    {
        const cq7lfoslot& slot = glb->lfoSlot[index];
        // Counted in unsigned arithmetic so that the running counter may wrap.
        const uint32_t age = uint32_t(glb->sampleCounter) - uint32_t(slot.counter);
        if (age <= 16)
            phase = slot.phase;
        else if (!hasStartphase)
            phase = std::fmod(increment * 0.0625 * double(uint32_t(glb->sampleCounter)), 2.0) - 1.0;
        startOffset = 0.0f;
    }
    share();
}

double cq7lfo::clockCycles() const
{
    // A host without a usable tempo plays at 120 BPM, as the plug-in maps a tempo of 0.
    const double tempo = glb->tempo > 0.0f && std::isfinite(glb->tempo) ? double(glb->tempo) : 120.0;
    const double position = std::isfinite(glb->chunkPosition) ? double(glb->chunkPosition) : 0.0;
    const double e = tempo * position / (double(glb->sampleRate) * clockLength);
    return std::isfinite(e) ? e : 0.0;
}

void cq7lfo::updateContour()
{
    const uint8_t contour = steps[kContour] < 127 ? steps[kContour] : 127;
    if (uint8_t(contour + 1) == contourPlus1)
        return;
    contourPlus1 = uint8_t(contour + 1);
    const double c = 1.0 - 0.007905139 * contour;
    // In clock mode the clock length stands in for the increment, so faster clock speeds
    // smooth more where faster free speeds smooth less; kept as the instrument has it.
    const double m = clock != 0 ? 1.0 - clockLength / glb->lfoClock[0] : 1.0 - increment / glb->lfoRate[128];
    const double g = (c * c - 1.0) * (m > 0.8 ? m : 0.8) + 1.0;
    const double h = g * g;
    contourFactor = float(h > 1e-4 ? h : 1e-4);
}

float cq7lfo::processFull(float speed)
{
    if (glb == nullptr)
        return 0.0f;

    const float s = clamp01(speed);
    if (s != lastSpeed)
    {
        calcdelta(s);
        contourPlus1 = 0;
    }

    const uint8_t fade = byte[kFadeRow] < 127 ? byte[kFadeRow] : 127;
    const bool delaying = delay > 0;
    if (delaying)
    {
        --delay;
        if (fade >= 64)
            return 0.0f;
    }

    bool wrapped = false;
    if (clock != 0)
    {
        const double e = clockCycles();
        if (startOffset >= 10.0f)
            // Kept as the offset from the song grid within one cycle, so that a long song
            // position does not eat the float's precision.
            startOffset = float(double(startOffset) - 10.0 - frac(e));
        const double next = 2.0 * frac(e + double(startOffset)) - 1.0;
        wrapped = next < phase;
        phase = next;
    }
    else
    {
        phase += increment;
        if (phase >= 1.0)
        {
            phase -= 2.0;
            // Only at rates far below any host's can one step pass a whole cycle.
            if (phase >= 1.0)
                phase -= 2.0 * std::floor((phase + 1.0) * 0.5);
            wrapped = true;
        }
    }
    if (deferShare)
        wroteSlot = wroteSlot | uint8_t(isSlot(index));
    else
        share();

    const float p = float(phase);
    float y = 0.0f;
    switch (shape)
    {
    case kSine:
        y = (4.0f - 4.0f * std::fabs(p)) * p;
        break;
    case kTriangle:
        y = 2.0f * std::fabs(p) - 1.0f;
        break;
    case kSquare:
        y = p >= 0.0f ? 1.0f : -1.0f;
        break;
    case kSaw:
        y = p;
        break;
    case kRandom:
    {
        if (wrapped)
            randomTarget = draw();
        // Past one step per chunk the glide would overshoot and grow.
        const float g = increment < 1.0 ? float(increment) : 1.0f;
        randomValue += (randomTarget - randomValue) * g;
        y = randomValue;
        break;
    }
    case kSampleHold:
        if (wrapped)
            randomValue = draw();
        y = randomValue;
        break;
    case kStep:
    {
        updateContour();
        const float x = (0.5f * float(steps[kStepCount]) + 0.5f) * (p + 1.0f);
        const int k = int(x > 0.0f ? x : 0.0f) & 15;
        const float v = float(steps[kFirstStep + k]) / 64.0f - 1.0f;
        randomValue += (v - randomValue) * contourFactor;
        y = randomValue;
        break;
    }
    default:
        break;
    }

    if (fade == 64 || delaying)
        return y;
    if (fade < 64)
    {
        if (fadeAmplitude <= 0.0f)
            return 0.0f;
        // Held at 0 rather than stepping below it, which would flip the sign for a chunk.
        fadeAmplitude -= 0.001f * getTables().Lfade[fade];
        if (fadeAmplitude < 0.0f)
            fadeAmplitude = 0.0f;
    }
    else
    {
        if (fadeAmplitude >= 1.0f)
            return y;
        fadeAmplitude -= 0.001f * getTables().Lfade[fade];
        if (fadeAmplitude > 1.0f)
            fadeAmplitude = 1.0f;
    }
    return y * fadeAmplitude;
}
