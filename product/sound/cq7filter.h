#pragma once

#include <cstdint>

class cq7glb;

// Stand-in with the voice filter's interface; the real filter replaces it.
class cq7filter
{
public:
    void setglb(cq7glb* shared) { glb = shared; }
    // typeBytes: the Type row; the Active row is the byte before it.
    void init(uint8_t* typeBytes);
    // params: working cutoff, resonance and FM amount. in and out may be one buffer.
    void process16(const float* in, float* out, float* params);
    void processn(const float* in, float* out, float* params, int n);
    void setScale(float s);

    uint64_t kind = 0;
    uint8_t db24 = 0;
    uint8_t first = 1;
    float cutoff = 0.0f;
    float resonance = 0.0f;
    float scale = 1.0f;
    const float* fmSource = nullptr;
    uint32_t fmStep = 0;
    uint8_t fmOn = 0;
    // 0 for a voice's first filter, 1 for its second.
    uint8_t slot = 0;
    cq7glb* glb = nullptr;
};
