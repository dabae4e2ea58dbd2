/*
 * Steps a voice's envelope through attack, decays, release and fade as a state machine, one step
 * per call. start keeps pointers to the mode byte and the sound's values and rewinds the state;
 * processFull then runs the step of the current state, moves the level and picks the next state,
 * while release and retrigger change the state between steps. Rates come from the shared cq7glb
 * and are worked out again when their input differs from the one last used.
 */
#include "cq7env.h"

#include "cq7glb.h"

#include <cmath>

namespace
{
// Stand-ins until start, so that a fresh envelope never reads through a null pointer.
const uint8_t kNoMode[1] = {0};
const float kNoValues[13] = {};

// Written so that NaN gives 0.
float clamp01(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

constexpr float kSilent = 0.001f; // −60 dB
} // namespace

cq7env::cq7env() : mode(kNoMode), value(kNoValues) {}

cq7env::cq7env(cq7glb* shared) : mode(kNoMode), glb(shared), value(kNoValues) {}

// Both arrays are read through these pointers for as long as the envelope runs, so they must
// outlive it.
void cq7env::start(const uint8_t* modeByte, const float* values)
{
    mode = modeByte != nullptr ? modeByte : kNoMode;
    value = values != nullptr ? values : kNoValues;
    state = kStart;
    level = 0.0f;
    // A clamped attack lies in 0 to 1, so −1 matches none and the first step computes its
    // increment.
    lastAttack = -1.0f;
    lastDecay = -1.0f;
    lastDecay2 = -1.0f;
    lastRelease = -1.0f;
}

uint32_t cq7env::currentMode() const
{
    // A mode byte beyond the list (a damaged sound) behaves as ADSR.
    const uint32_t m = *mode;
    return m <= kLoopAll ? m : kADSR;
}

float cq7env::envelopeCoef(const float* table, float input) const
{
    // The factor keeps the index in 0 to 127: an input of 0.5 gives 63 and 1.0 gives 127.
    return table[int(clamp01(input) * 127.9f)];
}

float cq7env::processFull(const float* inputs)
{
    if (glb == nullptr)
    {
        state = kEnded;
        level = 0.0f;
        return 0.0f;
    }

    switch (state)
    {
    case kStart:
        // Falls through, so the first step after start already rises.
        state = kAttack;
        [[fallthrough]];
    case kAttack:
    {
        const float a = clamp01(inputs[kInAttack]);
        const float target = currentMode() == kADS1DS2R ? clamp01(value[kAttackLevel]) : 1.0f;
        if (a <= 0.0f)
        {
            level = target;
            state = kDecay;
            break;
        }
        if (a != lastAttack)
        {
            lastAttack = a;
            // The rise is linear, and its step shrinks exponentially with the time: 0.5 gives
            // about 1/363 of attackScale.
            attackIncrement = std::exp2(-17.008272f * a) * glb->attackScale;
        }
        level += attackIncrement;
        if (level >= target)
        {
            level = target;
            state = kDecay;
        }
        break;
    }
    case kDecay:
    {
        const float d = inputs[kInDecay];
        if (d != lastDecay)
        {
            lastDecay = d;
            decayCoef = envelopeCoef(glb->decayCoef, d);
        }
        float s = inputs[kInSustain];
        // So that a decay toward silence still gets within reach of its target.
        s = s > 0.0f ? (s < 1.0f ? s : 1.0f) : 1e-9f;
        level += (s - level) * decayCoef;
        // ADSR stays in this state, which so serves as its sustain and follows a moving sustain
        // input.
        if (currentMode() != kADSR && std::fabs(level - s) < kNear)
            state = kDecay2;
        break;
    }
    case kDecay2:
    {
        const float d2 = value[kDecay2Time];
        if (d2 != lastDecay2)
        {
            lastDecay2 = d2;
            decay2Coef = envelopeCoef(glb->decayCoef, d2);
        }
        const float s2 = clamp01(value[kSustain2]);
        level += (s2 - level) * decay2Coef;
        if (std::fabs(level - s2) < kNear)
        {
            // At the second sustain a one-shot releases itself, kLoopS1S2 turns back toward the
            // first sustain and kLoopAll fades before a new attack. kADS1DS2R holds here until
            // release.
            switch (currentMode())
            {
            case kOneShot:
                state = kRelease;
                break;
            case kLoopS1S2:
                state = kDecay;
                break;
            case kLoopAll:
                state = kLoopRelease;
                break;
            default:
                break;
            }
        }
        // An approach to zero by a factor would go on into denormal numbers, which are slow on
        // many processors.
        if (level < 1e-10f)
            level = 0.0f;
        break;
    }
    case kRelease:
    case kLoopRelease:
    {
        const float r = inputs[kInRelease];
        if (r != lastRelease)
        {
            lastRelease = r;
            releaseCoef = envelopeCoef(glb->releaseCoef, r);
        }
        level *= releaseCoef;
        // The looping release attacks again from the small level left here.
        if (level < kSilent)
            state = state == kRelease ? kEnded : kAttack;
        break;
    }
    case kFade:
        // From level 1 ten halvings give 0.00098, so a fade takes at most ten steps.
        level *= 0.5f;
        if (level < kSilent)
        {
            level = 0.0f;
            state = kEnded;
        }
        break;
    case kHold:
        break;
    default:
        // Ended, or a state that no step produces.
        state = kEnded;
        level = 0.0f;
        break;
    }
    return level;
}

void cq7env::release()
{
    // An ended envelope stays ended and a forced fade keeps fading: a note-off reaching a
    // stolen voice must not turn its fast fade back into a slow release.
    if (state == kEnded || state == kFade || currentMode() == kOneShot)
        return;
    // This also ends a loop, since kRelease leads to kEnded where kLoopRelease leads back to the
    // attack.
    state = kRelease;
}

void cq7env::retrigger()
{
    if (state == kFade)
        return;
    state = kAttack;
}

// The state gives the whole part and the level the fraction: a decay at 0.3 ranks 4.3, a release
// at 0.3 ranks 1.3. The attack counts down from 6 to 5 as it rises, so at full level it meets a
// decay starting from 1.
float cq7env::getrank() const
{
    switch (state)
    {
    case kAttack:
        return 6.0f - level;
    case kStart:
        return 6.0f + level;
    case kEnded:
        return 0.0f;
    default:
        return float(state <= kFade ? state : kFade) + level;
    }
}
