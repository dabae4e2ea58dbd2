#pragma once

#include "morvaparameterrows.h"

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

    void setglb(cq7glb* shared) { glb = shared; }
    // bytes and values: the sound from the Shape row on; index: part + 4 × LFO number;
    // speed: the current speed destination. stepBytes: LFO 3's, else null.
    void start(const uint8_t* bytes, const float* values, int32_t index, float speed,
               const uint8_t* stepBytes = nullptr);
    float process(float speed);
    float calcdelta(float speed);

    // The shared Lfade table is built once per process with the other engine tables; this
    // only makes sure it exists and never rebuilds it while another instance reads it.
    static void InitFade();

    // The speed destination with keytrack: a keytrack of 96 moves the speed one row per
    // semitone around note 64, which above speed 46 is one semitone of rate per semitone.
    static float keytrackSpeed(float speed, float keytrack, int note);

    uint32_t shape = kSine;
    int32_t delay = 0;
    const uint8_t* steps = nullptr;
    uint32_t clock = 0;
    int32_t index = -1;
    uint8_t contourPlus1 = 0;
    float contourFactor = 1.0f;
    double phase = 0.0;
    double increment = 0.0;
    double clockLength = 1.0;
    float fadeAmplitude = 1.0f;
    float fadeSign = 0.0f;
    float lastSpeed = -1.0f;
    float randomTarget = 0.0f;
    float randomValue = 0.0f;
    float startOffset = 0.0f;
    const float* value;
    const uint8_t* byte;
    cq7glb* glb = nullptr;
    // Set whenever the LFO writes its part-wide slot; the voice groups clear it before a span
    // and replay the writes after it in voice order, so the slot ends as one voice after
    // another would have left it.
    uint8_t wroteSlot = 0;
    // Set by the voice groups for a span: the writes of the chunks would all be replayed
    // after it, so the chunks only note that they would have written.
    uint8_t deferShare = 0;

    // Writes the phase into the part-wide slot that newly started voices take theirs from.
    void share();

private:
    void updateContour();
    double clockCycles() const;
};
