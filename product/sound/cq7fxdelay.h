#pragma once

#include "cq7fx.h"

#include <cstdint>

class cq7delay : public cq7fx
{
public:
    static constexpr int kLine = 131072;

    int update(int index) override;
    void process(float* left, float* right, int count) override;
    void setdelay();
    int64_t restSpan() const override;
    void rest(int count) override;
    void wake() override;
    // The phase stepped over the samples rested since it last was.
    void stepRested();

    // Never cleared: see written.
    float line[2][kLine];
    float tap[3] = {};
    uint32_t write = 0;
    float longDelay = 1.0f;
    float shortDelay = 1.0f;
    float shortDepth = 0.0f;
    float longDepth = 0.0f;
    float feedback = 0.0f;
    float lowpass = 1.0f;
    float phase = 0.0f;
    float increment = 0.0f;
    int64_t rested = 0;
    float tempo = 120.0f;
    float samplesPerTick = 0.0f;
    // Samples written since the lines were cleared, up to kLine: a read further back finds
    // what they held before, which counts as silence, so clearing them touches no memory
    // and a delay no slot has used yet has none of it resident.
    uint32_t written = 0;

protected:
    void clear() override;
};
