#include "morvalinegraphics.h"

#include "cq7tables.h"
#include "morva.h"

#include <algorithm>
#include <cmath>

const uint8_t kOscShapes[4] = {3, 2, 1, 0};
const uint8_t kLFOShapes[8] = {0, 1, 3, 2, 4, 5, 8, 0};
const uint8_t kFilterTypes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0};

// clang-format off
const int8_t gNewLFOShape[] = {
    4, 0, 48, 89, 117, 126, 117, 89, 48, 0, -48, -89, -117, -126, -117, -89, -48, 0,
    2, 0, 127, 0, -127, 0,
    4, -127, -112, -96, -80, -64, -48, -32, -16, 0, 16, 32, 48, 64, 80, 96, 112, 127,
};
// clang-format on

const WAVEDISPLAY gNoise{WAVEDISPLAY::kRandom, nullptr, 4, 0, 127.0f, 0, 64, 1};

namespace
{
// The drawing cases.
constexpr int kCaseSine = 0;
constexpr int kCaseTriangle = 1;
constexpr int kCaseRamp = 2;
constexpr int kCasePulse = 3;
constexpr int kCaseRandom = 4;
constexpr int kCaseSampleHold = 5;
constexpr int kCaseSteps = 8;

constexpr int kShapeTables = 3;
// The triangle tables start at 0 where the engine's triangles start at their low point.
constexpr int kTriangleStart = 96;

// Offsets from an oscillator's Octave row.
constexpr int64_t kOscSemitone = kRowOsc1Semitone - kRowOsc1Octave;
constexpr int64_t kOscDetune = kRowOsc1Detune - kRowOsc1Octave;
constexpr int64_t kOscShape = kRowOsc1Shape - kRowOsc1Octave;
constexpr int64_t kOscWave = kRowOsc1Wave - kRowOsc1Octave;
constexpr int64_t kOscLimitWavetable = kRowOsc1LimitWavetable - kRowOsc1Octave;
constexpr int64_t kOscStartphase = kRowOsc1Startphase - kRowOsc1Octave;

// Offsets from an LFO's Shape row.
constexpr int64_t kLFOSpeed = kRowLFO1Speed - kRowLFO1Shape;
constexpr int64_t kLFOStartphase = kRowLFO1Startphase - kRowLFO1Shape;
constexpr int64_t kLFODelay = kRowLFO1Delay - kRowLFO1Shape;
constexpr int64_t kLFOFade = kRowLFO1Fade - kRowLFO1Shape;

constexpr int kWavetableShape = 4;
constexpr int kWaveLevelSize = 128;
constexpr int kWavetableExponent = 7;

struct RowRange
{
    int64_t from;
    int64_t to;
    int64_t first;
};
constexpr RowRange kOscRowRanges[] = {
    {kRowOsc1Active, kRowOsc1Brilliance, kRowOsc1Octave},
    {kRowOsc2Active, kRowOsc2Brilliance, kRowOsc2Octave},
    {kRowOsc3Active, kRowOsc3Brilliance, kRowOsc3Octave},
};
constexpr RowRange kLFORowRanges[] = {
    {kRowLFO1Shape, kRowLFO2Shape - 1, kRowLFO1Shape},
    {kRowLFO2Shape, kRowLFO3Shape - 1, kRowLFO2Shape},
    {kRowLFO3Shape, kRowLFO3Keytrack, kRowLFO3Shape},
};
constexpr int64_t kFilter1Last = kRowF2Active - 1;
constexpr int64_t kFilter2Last = kRowF2Active + (kRowF2Active - kRowF1Active) - 1;
} // namespace

const int8_t* MorvaLineGraphics::getShapeTable(int32_t k)
{
    if (k < 0 || k >= kShapeTables)
        return nullptr;
    const int8_t* table = gNewLFOShape;
    for (int32_t skipped = 0; skipped < k; ++skipped)
        table += (1 << table[0]) + 2;
    return table;
}

int8_t MorvaLineGraphics::lookupTable(const int8_t* points, int32_t position, int32_t shift)
{
    // The weights sum to the whole step, so that the points themselves are met.
    const int32_t whole = 1 << shift;
    const int32_t i = position >> shift;
    const int32_t d = position & (whole - 1);
    return int8_t(((whole - d) * points[i] + d * points[i + 1]) >> shift);
}

uint8_t MorvaLineGraphics::getCachedValue(int32_t part, int64_t row)
{
    const float real = plugIn->getValueReal(part, row);
    if (!std::isfinite(real))
        return 0;
    return uint8_t(std::clamp(std::lround(real), 0L, 255L));
}

void MorvaLineGraphics::drawShape(float* points, int32_t count, int32_t part, int64_t row)
{
    if (!points || count <= 0)
        return;
    part = std::clamp(part, 0, kNumParts - 1);
    for (const RowRange& range : kOscRowRanges)
        if (row >= range.from && row <= range.to)
            return showOsc(points, count, part, range.first);
    for (const RowRange& range : kLFORowRanges)
        if (row >= range.from && row <= range.to)
            return showLFO(points, count, part, range.first);
    if (row >= kRowEQActive && row <= kRowEQHighGain)
        return plugIn->drawEq(points, count, part, row);
    if (row >= kRowF1Active && row <= kFilter2Last)
    {
        plugIn->getEngine().plotResponse(points, count, row <= kFilter1Last ? 0 : 1, part);
        for (int32_t i = 0; i < count; ++i)
            points[i] = std::clamp(0.5f * points[i] + 0.5f, 0.0f, 1.0f);
    }
}

void MorvaLineGraphics::showWaveform(float* points, int32_t count, const WAVEDISPLAY& display)
{
    if (!points || count <= 0)
        return;
    const bool table = display.mode == WAVEDISPLAY::kTable && display.points && display.n <= 10;
    const int32_t shift = table ? 10 - display.n : 0;
    float step = display.cycles > 0 ? float(display.cycles) * 1024.0f / float(count)
                                    : (display.rate * 128.0f + 128.0f) / float(count + 1);
    if (display.mode == WAVEDISPLAY::kRandom && display.cycles == 0)
        step *= 8.0f;
    // A cycle per point or more shows nothing a display could resolve.
    if (!std::isfinite(step) || step < 0.0f)
        step = 0.0f;
    step = std::fmod(step, 1024.0f);
    const int stepCount = std::clamp<int>(display.stepCount, 1, WAVEDISPLAY::kMaxSteps);

    float r = display.startAt >= 0.0f && display.startAt < 1024.0f ? display.startAt : float(display.startPhase) * 8.0f;
    while (r >= 1024.0f)
        r -= 1024.0f;
    int32_t m = 183;
    int32_t c = 119;

    const bool fadeIn = display.fade > 63;
    float amplitude = fadeIn ? 0.0f : 1.0f;
    const double L = fadeIn ? std::exp2(9.965784 - (display.fade - 64) * 0.15571538)
                            : std::exp2(9.965784 - display.fade * 0.15818706);
    const float change = float(L * (fadeIn ? 0.001 : -0.0001));
    const int64_t fadeFrom = int64_t(count) * display.delay / 256;

    for (int32_t i = 0; i < count; ++i)
    {
        float y = 0.0f;
        switch (display.mode)
        {
        case WAVEDISPLAY::kPulse:
            y = r < 4.0f * float(display.width) ? 1.0f : -1.0f;
            break;
        case WAVEDISPLAY::kRandom:
        {
            const int32_t u = display.width == 0 ? 0 : int32_t(r / 4.0f) & 255;
            y = float(u * (c - 128) + (m - 128) * (u ^ 255)) * 3.0757874e-5f;
            break;
        }
        case WAVEDISPLAY::kSteps:
            y = display.steps[std::min(int(r * float(stepCount) / 1024.0f), stepCount - 1)];
            break;
        case WAVEDISPLAY::kTable:
            if (table)
                y = float(lookupTable(display.points, int32_t(r), shift) + 1) / 127.0f;
            break;
        }
        if (i >= fadeFrom)
            amplitude = std::clamp(amplitude + change, 0.0f, 1.0f);
        points[i] = y * amplitude;
        r += step;
        if (r >= 1024.0f)
        {
            r -= 1024.0f;
            m = c;
            c = uint8_t(103 - 119 * c);
        }
    }
}

int MorvaLineGraphics::oscillatorCycles(float rate)
{
    // The cycles the rate would run over a buffer, taken an octave a cycle.
    const double running = (double(rate) + 1.0) / 8.0;
    if (!(running > 0.0) || !std::isfinite(running))
        return 1;
    return int(std::clamp(std::lround(std::log2(running)) + 1, 1L, 6L));
}

void MorvaLineGraphics::showNoise(float* points, int32_t count)
{
    showWaveform(points, count, gNoise);
}

void MorvaLineGraphics::showOsc(float* points, int32_t count, int32_t part, int64_t first)
{
    const int shape = getCachedValue(part, first + kOscShape);
    const float detune = float(getCachedValue(part, first + kOscDetune)) * 0.01f;
    const float octave = getCachedValue(part, first);
    const float semitone = getCachedValue(part, first + kOscSemitone);
    const int wave = std::min<int>(getCachedValue(part, first + kOscWave), 127);

    WAVEDISPLAY display;
    display.rate = float(std::exp2((detune + octave + semitone) / 12.0f - 6.72f));
    // Whole cycles end where the picture ends: no sliver of another.
    display.cycles = uint8_t(oscillatorCycles(display.rate));
    display.startPhase = getCachedValue(part, first + kOscStartphase);
    // Oscillator 3 has no wavetables, and shapes past the lists play silence.
    const int shapes = first == kRowOsc3Octave ? kWavetableShape : kWavetableShape + kNumWavetables;
    if (shape >= shapes)
    {
        std::fill(points, points + count, 0.0f);
        return;
    }

    int8_t wavetable[1 + (1 << kWavetableExponent) + 1];
    const int drawCase = shape < kWavetableShape ? kOscShapes[shape] : -1;
    if (drawCase == kCasePulse)
    {
        // The high part of the period as the oscillator plays it: half the squared width.
        const float v = float(wave) / 128.0f;
        const float duty = v >= 0.99f ? 0.5f : 0.5f * v * v;
        display.mode = WAVEDISPLAY::kPulse;
        display.width = uint8_t(std::clamp(std::lround(duty * 256.0f), 1L, 128L));
    }
    else if (drawCase >= 0)
    {
        const int8_t* shapeTable = getShapeTable(drawCase);
        display.mode = WAVEDISPLAY::kTable;
        display.n = uint8_t(shapeTable[0]);
        display.points = shapeTable + 1;
        if (drawCase == kCaseTriangle)
            display.startPhase = uint8_t((display.startPhase + kTriangleStart) & 127);
    }
    else
    {
        const int table = shape - kWavetableShape;
        const bool limited = first != kRowOsc3Octave && table >= 2 && getCachedValue(part, first + kOscLimitWavetable) != 0;
        const int last = limited ? 60 : kWavesPerTable - 1;
        int m = wave / 2;
        float t = (wave & 1) != 0 ? 0.5f : 0.0f;
        if (m >= last)
        {
            m = last;
            t = 0.0f;
        }
        const float* a = plugIn->getEngine().getWave(table, m);
        const float* b = plugIn->getEngine().getWave(table, t > 0.0f ? m + 1 : m);
        int8_t* p = wavetable + 1;
        for (int j = 0; j < kWaveLevelSize; ++j)
        {
            const int at = (j + 3) % kWaveLevelSize;
            const float level = 127.0f * (a[at] + (b[at] - a[at]) * t);
            p[j] = int8_t(std::isfinite(level) ? std::clamp(level, -127.0f, 127.0f) : 0.0f);
        }
        p[kWaveLevelSize] = p[0];
        wavetable[0] = kWavetableExponent;
        display.mode = WAVEDISPLAY::kTable;
        display.n = kWavetableExponent;
        display.points = p;
    }
    // The first point where the oscillator starts its cycle: a start phase s from 1 on is
    // (s - 1) 126ths of it.
    const int startphase = getCachedValue(part, first + kOscStartphase);
    if (startphase >= 1 && display.mode == WAVEDISPLAY::kTable)
    {
        const double played = double(std::min(startphase, 127) - 1) * 34087042.0 * 0x1p-32 * 1024.0;
        const double shifted = played + (drawCase == kCaseTriangle ? kTriangleStart * 8.0 : 0.0);
        display.startAt = float(std::fmod(shifted, 1024.0));
    }
    showWaveform(points, count, display);
}

void MorvaLineGraphics::showLFO(float* points, int32_t count, int32_t part, int64_t first)
{
    const int shape = getCachedValue(part, first);
    // Shapes past the list play the sine, as does a Step without steps (LFOs 1 and 2).
    int drawCase = shape < 8 ? kLFOShapes[shape] : kCaseSine;
    if (drawCase == kCaseSteps && first != kRowLFO3Shape)
        drawCase = kCaseSine;

    WAVEDISPLAY display;
    display.rate = float(getCachedValue(part, first + kLFOSpeed));
    display.startPhase = getCachedValue(part, first + kLFOStartphase);
    display.delay = getCachedValue(part, first + kLFODelay);
    display.fade = std::min<uint8_t>(getCachedValue(part, first + kLFOFade), 127);
    switch (drawCase)
    {
    case kCaseSine:
    case kCaseTriangle:
    case kCaseRamp:
    {
        const int8_t* shapeTable = getShapeTable(drawCase);
        display.mode = WAVEDISPLAY::kTable;
        display.n = uint8_t(shapeTable[0]);
        display.points = shapeTable + 1;
        if (drawCase == kCaseTriangle)
            display.startPhase = uint8_t((display.startPhase + kTriangleStart) & 127);
        break;
    }
    case kCasePulse:
        display.mode = WAVEDISPLAY::kPulse;
        display.width = 127;
        break;
    case kCaseRandom:
    case kCaseSampleHold:
        display.mode = WAVEDISPLAY::kRandom;
        display.width = drawCase == kCaseRandom ? 127 : 0;
        break;
    case kCaseSteps:
    {
        display.mode = WAVEDISPLAY::kSteps;
        display.stepCount =
            uint8_t(std::min<int>(getCachedValue(part, kRowLFO3StepCount), WAVEDISPLAY::kMaxSteps - 1) + 1);
        for (int k = 0; k < WAVEDISPLAY::kMaxSteps; ++k)
            display.steps[k] = float(getCachedValue(part, kRowLFO3Step1 + k)) / 64.0f - 1.0f;
        break;
    }
    default:
        break;
    }
    showWaveform(points, count, display);
}

void MorvaLineGraphics::showFilterResponse(float*, int32_t, int32_t, int64_t) {}

void MorvaLineGraphics::showComb(float*, int32_t, int32_t, int64_t) {}
