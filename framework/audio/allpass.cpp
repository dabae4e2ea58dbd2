/*
 * Sets up and resets the delay line; setBuffer has to come before setWrite and setLength, which
 * wrap with its mask.
 */
#include "allpass.h"

#include <algorithm>

Allpass::Allpass()
{
    highDamp.setType(onepole::kLowPass);
    highDamp.setCutoff(1.0f);
    lowDamp.setType(onepole::kHighPass);
    lowDamp.setCutoff(0.0f);
}

void Allpass::setBuffer(float* memory, int bits)
{
    buffer = memory;
    size = int32_t(1) << bits;
    mask = size - 1;
}

void Allpass::setModSpeed(float speed)
{
    modSpeed = speed;
    // The default speed 0.1 gives 3.955078e-06, the field's initial value.
    modIncrement = speed * speed * (1.0f / 4096.0f) + 1.5136719e-06f;
}

void Allpass::mute()
{
    if (size > 0 && buffer)
        std::fill(buffer, buffer + size, 0.0f);
    modPhase = 0.0f;
}
