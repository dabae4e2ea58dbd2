#pragma once

#include "cq7filter.h"
#include "cq7fx.h"

#include <cstdint>

class cq7drive : public cq7fx
{
public:
    int update(int index) override;
    void process(float* left, float* right, int count) override;
    int64_t restSpan() const override;
    void rest(int count) override;

    cq7filter filter[2]{cq7filter(nullptr), cq7filter(nullptr)};
    // The filters' own Active and Type rows: active, "24dB LP".
    uint8_t filterRows[2][2] = {{1, 0}, {1, 0}};
    float params[3] = {};
    float gain = 1.0f;
    // The clip makes an offset of an uneven wave: a one-pole high-pass at 10 Hz takes it away.
    float dcIn[2] = {}, dcOut[2] = {};

protected:
    void clear() override;
};
