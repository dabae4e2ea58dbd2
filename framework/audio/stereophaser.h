#pragma once

#include "audioobject.h"
#include "phaser.h"

#include <cstdint>
#include <string>

// Two phasers, the right one's LFO half a cycle on from the left one's.
class StereoPhaser : public AudioObject
{
public:
    StereoPhaser();

    size_t getNumParameters() const override { return Phaser::kNumParameters; }
    // Both phasers, except that the LFO phase offset reaches the right one only.
    void setValueReal(int64_t index, float value) override;
    float getValueReal(int64_t index) const override { return rightPhaser.getValueReal(index); }
    std::string getValueDisplayForValue(int64_t index, float value) const override;
    using ParameterHandler::getValueDisplayForValue;
    void resume() override;
    void setSampleRate(float rate) override;
    using AudioObject::process;
    // Left phaser on channel 0, right on channel 1.
    void process(float** in, float** out, uint64_t count) override;

    Phaser leftPhaser;
    Phaser rightPhaser;
};
