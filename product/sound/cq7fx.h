#pragma once

#include "cphaser.h"
#include "cq7filter.h"
#include "gardnerreverb.h"
#include "morvaparameterrows.h"

#include <cstddef>
#include <cstdint>

class cq7glb;

// The effects of a part's two slots. Each object reads its slot's rows through two pointers
// at the slot's Type row: parameter k of an effect is row Type + k (1 is Mix), the Active
// byte is the one before. Every object renders its wet signal into its own buffers; the
// engine then mixes wet and dry with mix1. Objects live as long as the engine: a slot owns
// one of every kind and switches between them, so nothing is built or freed while playing.
class cq7fx
{
public:
    static constexpr int kWetSize = 16384;
    enum
    {
        kChorus = 0,
        kFlanger = 1,
        kPhaser = 2,
        kOverdrive = 3,
        kDelay = 4,
        kReverb = 5,
        kNumTypes = 6
    };

    virtual ~cq7fx() = default;

    // Keeps the two pointers, clears the wet buffers and the effect's memory, then update(-1).
    virtual void init(uint8_t* typeBytes, float* typeValues);
    // Applies a change of parameter k (any negative k: all). Non-zero when the slot must
    // switch to another object: here when the slot is active, in an effect when the slot went
    // inactive or its Type is no longer the effect's own.
    virtual int update(int index);
    virtual void setbpm(float) {}
    // count (at most kWetSize) wet samples per channel from the inputs; the inputs may be the
    // wet buffers themselves.
    virtual void process(float* left, float* right, int count);

    // out = dry + (wet - dry) * Mix, when Mix is not 0 and the slot is active.
    void mix1(float* left, float* right, int count);
    // The send form: the Mix share of the signal goes into the wet buffers (mix2_add adds it
    // there), addfx adds the wet buffers back, process_fx2 runs the effect on its buffers.
    void mix2(float* left, float* right, int count);
    void mix2_add(float* left, float* right, int count);
    void addfx(float* left, float* right, int count);
    void process_fx2(float* left, float* right, int count);

    bool active() const { return bytes != nullptr && bytes[kFxActive] != 0; }
    float mix() const { return values != nullptr ? values[kFxMix] : 0.0f; }

    float wet[2][kWetSize] = {};
    uint8_t* bytes = nullptr;
    float* values = nullptr;
    cq7glb* glb = nullptr;

protected:
    int replaced(int ownType) const { return bytes[kFxActive] == 0 || bytes[kFxType] != ownType; }
    virtual void clear() {}
};

class cq7chorus : public cq7fx
{
public:
    static constexpr int kLine = 2048;

    int update(int index) override;
    void process(float* left, float* right, int count) override;
    void process2Stages(float* left, float* right, int count);
    void process4Stages(float* left, float* right, int count);
    void process6Stages(float* left, float* right, int count);

    uint8_t stages = 0;
    float feedback = 0.0f;
    float offset = 0.66f;
    float line[2][kLine] = {};
    uint32_t write = 0;
    float phase[3] = {};
    float increment[3] = {};
    float depth = 0.0f;
    int32_t base[3] = {};
    uint8_t realign = 0;

protected:
    void clear() override;
};

class cq7flanger : public cq7fx
{
public:
    static constexpr int kLine = 256;

    int update(int index) override;
    void process(float* left, float* right, int count) override;

    float line[2][kLine] = {};
    uint8_t write = 0;
    float phase = 0.0f;
    float increment = 0.0f;
    float depth = 0.0f;
    float feedback = 0.0f;

protected:
    void clear() override;
};

class CNewPhaser : public cq7fx
{
public:
    CNewPhaser();
    int update(int index) override;
    void process(float* left, float* right, int count) override;

    CPhaser phaser[2];
    float lfo[kWetSize] = {};

protected:
    void clear() override;
};

class cq7drive : public cq7fx
{
public:
    int update(int index) override;
    void process(float* left, float* right, int count) override;

    cq7filter filter[2];
    // The filters' own Active and Type rows: active, "24dB LP".
    uint8_t filterRows[2][2] = {{1, 0}, {1, 0}};
    float params[3] = {};
    float gain = 1.0f;

protected:
    void clear() override;
};

class cq7delay : public cq7fx
{
public:
    static constexpr int kLine = 131072;

    int update(int index) override;
    void process(float* left, float* right, int count) override;
    void setdelay();

    float line[2][kLine] = {};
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
    float tempo = 120.0f;
    float samplesPerTick = 0.0f;
    // Samples written since the lines were cleared, up to kLine: a read further back finds
    // what they held before, which counts as silence, so clearing them touches no memory.
    uint32_t written = kLine;

protected:
    void clear() override;
};

// Effect parameter k to the reverb's parameter, -1 where none is passed.
extern const int kMorvaToGardnerIndex[16];

class MorvaReverb : public cq7fx
{
public:
    int update(int index) override;
    void process(float* left, float* right, int count) override;

    GardnerReverb reverb;
    // A value equal to the reverb's is not passed again (a new size silences the tail), but
    // until the first update has passed them all, the reverb's zeros stand for no value.
    bool primed = false;

protected:
    void clear() override;
};

// Delay-time texts of a value 0..1 (arpd2a: of the arpeggiator's value), ended within size.
void d2a(float value, char* text, size_t size);
void arpd2a(float value, char* text, size_t size);
