#pragma once

#include "allpass.h"

#include <cstdint>

// An allpass delay line with three slowly modulated read taps. Nothing builds one: the
// effect slots' reverb has its own sections.
class RandomizedComb : public Allpass
{
public:
    static constexpr int kNumTaps = 3;

    struct Tap
    {
        float rate;
        float speed;
        float increment;
        float phase;
        int32_t read;
    };

    RandomizedComb();
    virtual ~RandomizedComb() = default;

    // Rates that are not finite and above 0 are ignored.
    void setSampleRate(float rate);
    // The tap's read position, length samples behind the write index. Taps outside 0..2
    // are ignored.
    void setLength(int tap, int length);
    void setModSpeed(int tap, float speed);

    int32_t flag = 1;
    Tap taps[kNumTaps] = {};

private:
    static float incrementFor(float speed, float rate);
};
