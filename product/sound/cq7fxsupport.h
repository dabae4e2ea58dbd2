#pragma once

#include "cq7fx.h"
#include "cq7glb.h"
#include "phasestep.h"

#include <cstdint>

// What the effects of the slots share: bounds, the rate and the LFO phase. For the effect
// files only.
namespace cq7fxsupport
{
inline constexpr float kSlowest = 1.513671875e-6f;

inline int bounded(int count)
{
    return count < 0 ? 0 : (count > cq7fx::kWetSize ? cq7fx::kWetSize : count);
}

inline float rateOf(const cq7glb* glb)
{
    return glb != nullptr && glb->rate > 0.0f ? glb->rate : 44100.0f;
}

// An LFO phase runs over -1..1 and wraps from 1 to -1.
inline float wrap(float phase)
{
    return phase > 1.0f ? phase - 2.0f : phase;
}

inline float advance(float phase, float increment)
{
    return wrap(phase + increment);
}

// A resting effect counts the samples it rested and steps its LFO phases over all of them at
// once (stepPhase lands where block after block would) before anything reads or changes a
// phase, and at the latest once this many have gathered, so that no step takes long.
inline constexpr int64_t kMostRested = int64_t(1) << 16;

// count phases stepped over the samples rested, which then count none.
inline void stepRested(float* phases, const float* increments, int count, int64_t& rested)
{
    if (rested == 0)
        return;
    for (int k = 0; k < count; ++k)
        phases[k] = stepPhase(phases[k], increments[k], rested, wrap);
    rested = 0;
}
} // namespace cq7fxsupport
