/*
 * Filters with one pole and one stored input and output sample. The type, cutoff and rate setters
 * all end in update, which derives the coefficients; both process and the inline tick then run the
 * same recursion on the shared history.
 */
#include "onepole.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
}

onepole::onepole()
{
    update();
}

void onepole::setType(Type t)
{
    if (t == type)
        return;
    type = t;
    resume();
    update();
}

void onepole::setCutoff(float c)
{
    // Written so a NaN lands on 0 instead of passing the clamp.
    cutoff = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
    update();
}

void onepole::update()
{
    const double squared = double(cutoff) * double(cutoff);
    const float c4 = float(squared * squared);
    // Cutoff 0.5 at 44100 Hz gives about 0.675. At cutoff 0 it is 1: the high pass then passes its
    // input and the low pass holds its last output.
    const float a = float(std::exp(-kTwoPi * double(rateScale) * double(c4)));
    if (type == kHighPass)
    {
        b0 = 0.5f * (1.0f + a);
        b1 = -0.5f * (1.0f + a);
    }
    else
    {
        b0 = 1.0f - a;
        b1 = 0.0f;
    }
    a1 = a;
}

void onepole::setCutoffWithBoost(float c)
{
    const float c2 = c * c;
    const float c4 = c2 * c2;
    const float a = float(std::exp(-kTwoPi * double(rateScale) * double(c4)));
    const float a2 = a * a;
    a1 = a;
    // Gain at zero frequency is 1 + a + a^2 + a^3, about 2.44 for c 0.5. The cutoff member is
    // untouched, so the next update drops the boost.
    b0 = 1.0f - a2 * a2;
    b1 = 0.0f;
}

void onepole::resume()
{
    x1 = 0.0f;
    y1 = 0.0f;
}

void onepole::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    AudioObject::setSampleRate(rate);
    rateScale = 44100.0f / rate;
    update();
}

void onepole::setValueReal(int64_t index, float value)
{
    if (!std::isfinite(value))
        return;
    if (index == 0)
        setType(value >= 1.0f ? kHighPass : kLowPass);
    else
        setCutoff(value);
}

std::string onepole::getValueDisplayForValue(int64_t, float) const
{
    return {};
}

void onepole::process(float** in, float** out, uint64_t count)
{
    process(in[0], out[0], count);
}

void onepole::process(float* in, float* out, uint64_t count)
{
    float x = x1;
    float y = y1;
    for (uint64_t i = 0; i < count; ++i)
    {
        const float input = in[i];
        y = b1 * x + b0 * input + a1 * y;
        x = input;
        out[i] = y;
    }
    x1 = x;
    y1 = y;
}
