/*
 * Applies one linear gain to each sample, with the parameter mapped exponentially so equal steps
 * of it are equal steps in decibels.
 */
#include "amp.h"

#include "audiotext.h"

#include <algorithm>
#include <cmath>

void Amp::setValueReal(int64_t index, float value)
{
    if (index != kGain || !std::isfinite(value))
        return;
    gain = std::clamp(value, 0.0f, 1.0f);
}

void Amp::setValueNormalized(int64_t index, float value)
{
    setValueReal(index, convertNormalToRealValue(index, value));
}

float Amp::convertNormalToRealValue(int64_t index, float value) const
{
    if (index != kGain)
        return value;
    return 0.001f * std::exp2(9.965784f * value);
}

std::string Amp::getValueDisplayForValue(int64_t index, float value) const
{
    if (index != kGain)
        return printFixed(value, 2, 2);
    const float v = displayValue(value);
    // Takes the normalized value, not the gain: 0.5 gives 0.0316, which is -30 dB.
    return printFixed(20.0 * std::log10(0.001 * std::exp2(9.965784 * double(v))), 2, 2);
}

void Amp::process(float* in, float* out, uint64_t count)
{
    // With separate buffers unity gain still has to copy.
    if (gain == 1.0f && in == out)
        return;
    const float g = gain;
    for (uint64_t i = 0; i < count; ++i)
        out[i] = in[i] * g;
}
