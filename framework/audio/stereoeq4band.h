#pragma once

#include "audioobject.h"
#include "eq4band.h"

#include <cstdint>
#include <string>

// Two four-band equalizers on the same settings, left on channel 0 and right on channel 1.
class StereoEQ4Band : public AudioObject
{
public:
    StereoEQ4Band();

    size_t getNumParameters() const override { return EQ4Band::kNumParameters; }
    void setValueReal(int64_t index, float value) override;
    float getValueReal(int64_t index) const override { return left.getValueReal(index); }
    std::string getValueDisplayForValue(int64_t index, float value) const override;
    using ParameterHandler::getValueDisplayForValue;
    void setSampleRate(float rate) override;
    void resume() override;
    float getEqualizerGain(float hz) { return left.getEqualizerGain(hz); }
    using AudioObject::process;
    void process(float** in, float** out, uint64_t count) override;

    EQ4Band left;
    EQ4Band right;
};
