#pragma once

#include "cq7fx.h"

#include <cstdint>

class cq7flanger : public cq7fx
{
public:
    static constexpr int kLine = 256;

    int update(int index) override;
    void process(float* left, float* right, int count) override;
    int64_t restSpan() const override;
    void rest(int count) override;
    // The phase stepped over the samples rested since it last was.
    void stepRested();

    float line[2][kLine]; // cleared by init
    uint8_t write = 0;
    float phase = 0.0f;
    float increment = 0.0f;
    float depth = 0.0f;
    float feedback = 0.0f;
    int64_t rested = 0;

protected:
    void clear() override;
};
