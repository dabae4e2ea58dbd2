#pragma once

#include "cq7fx.h"
#include "gardnerreverb.h"

#include <cstdint>

// Effect parameter k to the reverb's parameter, -1 where none is passed.
extern const int kMorvaToGardnerIndex[16];

class MorvaReverb : public cq7fx
{
public:
    int update(int index) override;
    void process(float* left, float* right, int count) override;
    int64_t restSpan() const override;
    void wake() override;

    GardnerReverb reverb;
    // A value equal to the reverb's is not passed again (a new size silences the tail), but
    // until the first update has passed them all, the reverb's zeros stand for no value.
    bool primed = false;

protected:
    void clear() override;
};
