#include "stereophaser.h"

StereoPhaser::StereoPhaser()
{
    leftPhaser.setSampleRate(sampleRate);
    rightPhaser.setSampleRate(sampleRate);
    rightPhaser.setValueReal(Phaser::kLFOPhase, 0.5f);
}

void StereoPhaser::setValueReal(int64_t index, float value)
{
    rightPhaser.setValueReal(index, value);
    leftPhaser.setValueReal(index, index == Phaser::kLFOPhase ? 0.0f : value);
}

std::string StereoPhaser::getValueDisplayForValue(int64_t index, float value) const
{
    return rightPhaser.getValueDisplayForValue(index, value);
}

void StereoPhaser::resume()
{
    leftPhaser.resume();
    rightPhaser.resume();
}

void StereoPhaser::setSampleRate(float rate)
{
    // The base stores the rate (when usable) first, so both phasers follow it.
    AudioObject::setSampleRate(rate);
    leftPhaser.setSampleRate(sampleRate);
    rightPhaser.setSampleRate(sampleRate);
}

void StereoPhaser::process(float** in, float** out, uint64_t count)
{
    float* leftIn[1] = {in[0]};
    float* leftOut[1] = {out[0]};
    float* rightIn[1] = {in[1]};
    float* rightOut[1] = {out[1]};
    leftPhaser.process(leftIn, leftOut, count);
    rightPhaser.process(rightIn, rightOut, count);
}
