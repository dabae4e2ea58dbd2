#pragma once

#include <atomic>
#include <cstdint>

// The noise source of a voice: white noise from a shift register, coloured by a one-pole low
// pass below colour 0.5 and by a first difference above it.
class cq7noise
{
public:
    void process16(float* out, float colour);

    // For tests: restarts the shared register.
    static void resetRegister(uint32_t value = 1);

    // The low pass's output, or the last input weighted for the difference.
    float state = 0.0f;

    // The register of the engine the voice belongs to, which only that engine's audio thread
    // touches: instances on several audio threads would otherwise pass one cache line between
    // them for every chunk of every voice. None for a voice outside an engine.
    uint32_t* reg = nullptr;

    // The register of voices outside an engine. Those may run on several threads; it is
    // atomic so that they never race, not so that they draw distinct values.
    static std::atomic<uint32_t> m_nreg;
};
