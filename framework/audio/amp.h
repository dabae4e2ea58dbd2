#pragma once

#include "audioobject.h"

#include <cstdint>
#include <string>

// A gain stage: every channel times one linear gain. Its one parameter (index 0) runs
// normalized from -60 dB to 0 dB.
class Amp : public AudioObject
{
public:
    enum
    {
        kGain = 0,
        kNumParameters = 1
    };

    size_t getNumParameters() const override { return kNumParameters; }
    // The linear gain, clamped to 0..1; non-finite values and other indexes change nothing.
    void setValueReal(int64_t index, float value) override;
    float getValueReal(int64_t index) const override { return index == kGain ? gain : 0.0f; }
    void setValueNormalized(int64_t index, float value) override;
    // Index 0: 0.001 x 2^(9.965784 v), so 0 is -60 dB and 1 is 0 dB.
    float convertNormalToRealValue(int64_t index, float value) const override;
    // Decibels for index 0.
    std::string getValueDisplayForValue(int64_t index, float value) const override;
    using AudioObject::process;
    using ParameterHandler::getValueDisplayForValue;
    // Leaves an in-place buffer untouched at unity gain.
    void process(float* in, float* out, uint64_t count) override;
    void setChannelCount(uint64_t n) { channelCount = n; }

    float gain = 1.0f;
};
