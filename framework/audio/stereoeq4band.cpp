#include "stereoeq4band.h"

StereoEQ4Band::StereoEQ4Band()
{
    left.setSampleRate(sampleRate);
    right.setSampleRate(sampleRate);
}

void StereoEQ4Band::setValueReal(int64_t index, float value)
{
    left.setValueReal(index, value);
    right.setValueReal(index, value);
}

std::string StereoEQ4Band::getValueDisplayForValue(int64_t index, float value) const
{
    return left.getValueDisplayForValue(index, value);
}

void StereoEQ4Band::setSampleRate(float rate)
{
    AudioObject::setSampleRate(rate);
    left.setSampleRate(sampleRate);
    right.setSampleRate(sampleRate);
}

void StereoEQ4Band::resume()
{
    left.resume();
    right.resume();
}

void StereoEQ4Band::process(float** in, float** out, uint64_t count)
{
    float* leftIn[1] = {in[0]};
    float* leftOut[1] = {out[0]};
    float* rightIn[1] = {in[1]};
    float* rightOut[1] = {out[1]};
    left.process(leftIn, leftOut, count);
    right.process(rightIn, rightOut, count);
}
