#include "randomizedcomb.h"

#include <algorithm>
#include <cmath>

RandomizedComb::RandomizedComb()
{
    highDamp.setType(onepole::kLowPass);
    highDamp.setCutoff(1.0f);
    lowDamp.setType(onepole::kHighPass);
    lowDamp.setCutoff(0.0f);
    for (Tap& tap : taps)
    {
        tap.rate = 44100.0f;
        tap.increment = std::min(tap.speed * tap.speed * (1.0f / 4096.0f) + 1.5136719e-6f, 1.0f);
    }
    for (Tap& tap : taps)
    {
        tap.speed = 0.5f;
        tap.increment = std::min(2.7584033f / tap.rate, 1.0f);
    }
}

float RandomizedComb::incrementFor(float speed, float rate)
{
    return std::min((speed * speed * 10.766602f + 0.06675293f) / rate, 1.0f);
}

void RandomizedComb::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    for (Tap& tap : taps)
    {
        tap.rate = rate;
        tap.increment = incrementFor(tap.speed, rate);
    }
}

void RandomizedComb::setLength(int tap, int length)
{
    if (tap < 0 || tap >= kNumTaps)
        return;
    taps[tap].read = (write - length) & mask;
}

void RandomizedComb::setModSpeed(int tap, float speed)
{
    if (tap < 0 || tap >= kNumTaps || !std::isfinite(speed))
        return;
    taps[tap].speed = speed;
    taps[tap].increment = incrementFor(speed, taps[tap].rate);
}
