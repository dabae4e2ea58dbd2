#pragma once

#include "cphaser.h"
#include "cq7fx.h"

#include <cstdint>

class CNewPhaser : public cq7fx
{
public:
    CNewPhaser();
    int update(int index) override;
    void process(float* left, float* right, int count) override;
    int64_t restSpan() const override;
    void rest(int count) override;

    CPhaser phaser[2];
    // The LFO's values of a block; cleared with the rest of the effect's memory when a slot
    // first takes the phaser.
    float lfo[kWetSize];

protected:
    void clear() override;
};
