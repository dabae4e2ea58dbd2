#pragma once

#include "morvaparameterrows.h"

#include <cmath>
#include <cstdint>

class cq7glb;

// One LFO of a voice, stepped once per 16-sample chunk, running free or locked to the song
// position, with a start phase, a delay, a fade in or out, and a part-wide shared phase.
class cq7lfo
{
public:
    // Shapes, the Shape row's values.
    static constexpr uint32_t kSine = 0;
    static constexpr uint32_t kTriangle = 1;
    static constexpr uint32_t kSquare = 2;
    static constexpr uint32_t kSaw = 3;
    static constexpr uint32_t kRandom = 4;
    static constexpr uint32_t kSampleHold = 5;
    static constexpr uint32_t kStep = 6;

    // Offsets from the LFO's first row (Shape).
    static constexpr int kShapeRow = kRowLFO1Shape - kRowLFO1Shape;
    static constexpr int kSpeedRow = kRowLFO1Speed - kRowLFO1Shape;
    static constexpr int kSyncRow = kRowLFO1Sync - kRowLFO1Shape;
    static constexpr int kClockRow = kRowLFO1Clock - kRowLFO1Shape;
    static constexpr int kStartphaseRow = kRowLFO1Startphase - kRowLFO1Shape;
    static constexpr int kDelayRow = kRowLFO1Delay - kRowLFO1Shape;
    static constexpr int kFadeRow = kRowLFO1Fade - kRowLFO1Shape;
    static constexpr int kKeytrackRow = kRowLFO1Keytrack - kRowLFO1Shape;

    // Offsets in the step bytes, which begin at the Step Count row.
    static constexpr int kStepCount = kRowLFO3StepCount - kRowLFO3StepCount;
    static constexpr int kFirstStep = kRowLFO3Step1 - kRowLFO3StepCount;
    static constexpr int kContour = kRowLFO3Contour - kRowLFO3StepCount;

    static constexpr int kSlots = 12;

    cq7lfo();
    explicit cq7lfo(cq7glb* shared);

    void setglb(cq7glb* shared)
    {
        glb = shared;
        updateFreeRun();
    }
    // bytes and values: the sound from the Shape row on; index: part + 4 × LFO number;
    // speed: the current speed destination. stepBytes: LFO 3's, else null.
    void start(const uint8_t* bytes, const float* values, int32_t index, float speed,
               const uint8_t* stepBytes = nullptr);
    // Inline for the common chunk (free-running, past its delay, no fade, speed unchanged);
    // everything else takes processFull, which gives the same result for that chunk too.
    float process(float speed);
    float processFull(float speed);
    // Whether the next chunk at an unchanged speed takes the inline step: the LFO runs free,
    // past its delay, without a fade.
    bool stepsInline() const { return freeRun && delay == 0 && byte[kFadeRow] == 64; }
    // The phase of that many such chunks, the slot left as it was.
    void advance(uint32_t chunks);
    // advance of count LFOs, lfos[k] by chunks[k]; quickest for kTogether of them.
    static constexpr int kTogether = 3;
    static void advance(cq7lfo* const* lfos, const uint32_t* chunks, int count);
    float calcdelta(float speed);

    // The shared Lfade table is built once per process with the other engine tables; this
    // only makes sure it exists and never rebuilds it while another instance reads it.
    static void InitFade();

    // The speed destination with keytrack: a keytrack of 96 moves the speed one row per
    // semitone around note 64, which above speed 46 is one semitone of rate per semitone.
    static float keytrackSpeed(float speed, float keytrack, int note);

    // The fields every chunk reads come first, so that they share as few cache lines as they can.
    double phase = 0.0;
    double increment = 0.0;
    const uint8_t* byte;
    cq7glb* glb = nullptr;
    int32_t delay = 0;
    int32_t index = -1;
    float lastSpeed = -1.0f;
    uint32_t shape = kSine;
    // Set whenever the LFO writes its part-wide slot; the voice groups clear it before a span
    // and replay the last writes after it in voice order, so the slot ends as one voice after
    // another would have left it.
    uint8_t wroteSlot = 0;
    // Set by a caller that replays the writes after a span: the chunks only note that they
    // would have written.
    uint8_t deferShare = 0;
    // Derived from glb, clock and shape whenever start or setglb sets them: the LFO has the
    // shared state, runs free and has a shape that draws no random values.
    uint8_t freeRun = 0;
    uint8_t contourPlus1 = 0;
    float fadeAmplitude = 1.0f;
    const uint8_t* steps = nullptr;
    uint32_t clock = 0;
    float contourFactor = 1.0f;
    double clockLength = 1.0;
    float fadeSign = 0.0f;
    float randomTarget = 0.0f;
    float randomValue = 0.0f;
    float startOffset = 0.0f;
    const float* value;

    // Writes the phase into the part-wide slot that newly started voices take theirs from.
    void share();

private:
    void updateFreeRun() { freeRun = uint8_t(glb != nullptr && clock == 0 && shape <= kSaw); }
    void updateContour();
    double clockCycles() const;
    // From the engine's register; an LFO outside an engine draws from the process's.
    float draw();
};

inline float cq7lfo::process(float speed)
{
    // speed == lastSpeed, which start keeps within 0 to 1, is clamp01(speed) == lastSpeed.
    if (!freeRun || speed != lastSpeed || delay != 0 || byte[kFadeRow] != 64)
        return processFull(speed);
    phase += increment;
    if (phase >= 1.0)
    {
        phase -= 2.0;
        if (phase >= 1.0)
            phase -= 2.0 * std::floor((phase + 1.0) * 0.5);
    }
    if (deferShare)
        wroteSlot = wroteSlot | uint8_t(index >= 0 && index < kSlots);
    else
        share();
    const float p = float(phase);
    switch (shape)
    {
    case kSine:
        return (4.0f - 4.0f * std::fabs(p)) * p;
    case kTriangle:
        return 2.0f * std::fabs(p) - 1.0f;
    case kSquare:
        return p >= 0.0f ? 1.0f : -1.0f;
    default:
        return p;
    }
}
