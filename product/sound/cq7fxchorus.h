#pragma once

#include "cq7fx.h"

#include <cstdint>

class cq7chorus : public cq7fx
{
public:
    static constexpr int kLine = 2048;

    int update(int index) override;
    void process(float* left, float* right, int count) override;
    void process2Stages(float* left, float* right, int count);
    void process4Stages(float* left, float* right, int count);
    void process6Stages(float* left, float* right, int count);
    int64_t restSpan() const override;
    void rest(int count) override;
    // The phases stepped over the samples rested since they last were.
    void stepRested();

    uint8_t stages = 0;
    float feedback = 0.0f;
    float offset = 0.66f;
    float line[2][kLine]; // cleared by init
    uint32_t write = 0;
    float phase[3] = {};
    float increment[3] = {};
    float depth = 0.0f;
    int32_t base[3] = {};
    uint8_t realign = 0;
    int64_t rested = 0;

protected:
    void clear() override;
    // Without spread the LFOs sit a third of a cycle apart, set at the block after an update.
    void alignPhases();
};
