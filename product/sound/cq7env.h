#pragma once

#include "morvaparameterrows.h"

#include <cmath>
#include <cstdint>

class cq7glb;

// One envelope of a voice, stepped once per 16-sample chunk. Its state doubles as the voice's
// activity flag (amplitude envelope) and, through getrank, orders voices for stealing.
class cq7env
{
public:
    // States.
    static constexpr uint32_t kEnded = 0;
    static constexpr uint32_t kRelease = 1;
    static constexpr uint32_t kLoopRelease = 2; // restarts the attack when done
    static constexpr uint32_t kDecay2 = 3;
    static constexpr uint32_t kDecay = 4; // also the sustain of ADSR
    static constexpr uint32_t kAttack = 5;
    static constexpr uint32_t kStart = 6;
    static constexpr uint32_t kHold = 7;
    static constexpr uint32_t kFade = 8; // forced fade of a stolen voice

    // Modes, the Mode row's values.
    static constexpr uint32_t kADSR = 0;
    static constexpr uint32_t kADS1DS2R = 1;
    static constexpr uint32_t kOneShot = 2;
    static constexpr uint32_t kLoopS1S2 = 3;
    static constexpr uint32_t kLoopAll = 4;

    // Offsets from the envelope's first row of what is read straight from the sound.
    static constexpr int kAttackLevel = kRowFEAttackLevel - kRowFEMode;
    static constexpr int kDecay2Time = kRowFEDecay2 - kRowFEMode;
    static constexpr int kSustain2 = kRowFESustain2 - kRowFEMode;

    // Indexes of process's inputs.
    static constexpr int kInAttack = 0;
    static constexpr int kInDecay = 1;
    static constexpr int kInSustain = 2;
    static constexpr int kInRelease = 3;

    cq7env();
    explicit cq7env(cq7glb* shared);

    void setglb(cq7glb* shared) { glb = shared; }
    // modeByte: the Mode byte; values: the sound values from the Mode row on.
    void start(const uint8_t* modeByte, const float* values);
    // inputs: the modulated attack, decay, sustain and release. Returns the new level.
    // Inline for the common chunk (a decay or sustain at an unchanged decay time); everything
    // else takes processFull, which gives the same result for that chunk too.
    float process(const float* inputs);
    float processFull(const float* inputs);
    void release();
    // A legato restart of the attack from the current level; a forced fade goes on.
    void retrigger();
    float getrank() const;

    // The fields every chunk reads come first, so that they share as few cache lines as they can.
    uint32_t state = kEnded;
    float level = 0.0f;
    float lastDecay = -1.0f;
    float decayCoef = 1.0f;
    const uint8_t* mode;
    cq7glb* glb = nullptr;
    const float* value;
    float lastAttack = -1.0f;
    float attackIncrement = 0.0f;
    float lastDecay2 = -1.0f;
    float decay2Coef = 1.0f;
    float lastRelease = -1.0f;
    float releaseCoef = 0.0f;

private:
    // How near its target a decay counts as there.
    static constexpr float kNear = 0.005f;

    uint32_t currentMode() const;
    float envelopeCoef(const float* table, float input) const;
};

inline float cq7env::process(const float* inputs)
{
    if (state != kDecay || glb == nullptr || inputs[kInDecay] != lastDecay)
        return processFull(inputs);
    float s = inputs[kInSustain];
    // So that a decay toward silence still gets within reach of its target.
    s = s > 0.0f ? (s < 1.0f ? s : 1.0f) : 1e-9f;
    level += (s - level) * decayCoef;
    // Any mode but ADSR, a mode beyond the list counting as ADSR, goes on to the second decay.
    if (uint32_t(*mode - 1u) < kLoopAll && std::fabs(level - s) < kNear)
        state = kDecay2;
    return level;
}
