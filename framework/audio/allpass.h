#pragma once

#include "onepole.h"

#include <cstdint>

// One power-of-two delay line run as a Schroeder allpass: the buffer (owned by the user),
// the two indexes, the gains, a damping pair and modulation settings. The users run the
// section step inline over these fields:
//   v = feedback * buffer[read] + x; buffer[write] = v;
//   y = buffer[read] - v * feedforward; buffer[read] = y; both indexes advance, masked.
// With both gains 0 that is a pure delay of the set length.
class Allpass
{
public:
    Allpass();
    // Copies would share the user's buffer.
    Allpass(const Allpass&) = delete;
    Allpass& operator=(const Allpass&) = delete;

    // The caller owns and clears the 2^bits floats.
    void setBuffer(float* memory, int bits);
    // The write index, start samples before the end of the line.
    void setWrite(int start) { write = (mask - start) & mask; }
    // The read index, length samples behind the write index; nothing without a buffer.
    void setLength(int length)
    {
        if (size > 0)
            read = (write - length) & mask;
    }
    void setFeedback(float g) { feedback = g; }
    float getFeedback() const { return feedback; }
    void setFeedforward(float g) { feedforward = g; }
    float getFeedforward() const { return feedforward; }
    void setHighDamp(float c) { highDamp.setCutoff(c); }
    float getHighDamp() const { return highDamp.getCutoff(); }
    void setLowDamp(float c) { lowDamp.setCutoff(c); }
    float getLowDamp() const { return lowDamp.getCutoff(); }
    void setModDepth(float depth) { modDepth = depth; }
    void setModSpeed(float speed);
    // Silences the line and restarts the modulation.
    void mute();

    // The section step of the class comment, for one sample.
    float step(float x)
    {
        const float v = feedback * buffer[read] + x;
        buffer[write] = v;
        const float y = buffer[read] - v * feedforward;
        buffer[read] = y;
        read = (read + 1) & mask;
        write = (write + 1) & mask;
        return y;
    }

    float* buffer = nullptr;
    int32_t size = 0;
    int32_t mask = 0;
    int32_t write = 0;
    int32_t read = 0;
    float feedback = 0.0f;
    float feedforward = 0.0f;
    float modDepth = 0.0f;
    float modSpeed = 0.1f;
    float modPhase = 0.0f;
    float modIncrement = 3.955078e-06f;
    uint32_t modState[2] = {0, 0};
    onepole highDamp;
    onepole lowDamp;
};
