#pragma once

#include "cq7rest.h"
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
    // The slot's step: process, then mix1; at rest, its silent input passes through.
    // An effect rests once its input and its wet signal have both stayed below the rest
    // level for restSpan() samples and a whole block, and wakes at the first block whose input
    // rises above it, which it then processes whole: the rest neither delays nor softens an
    // attack, and cuts no tail above the level. quiet: the caller knows the input to lie below
    // the level, which then goes unread. Answers whether the output is known to, unread.
    bool run(float* left, float* right, int count, bool quiet = false);
    // The send form: the Mix share of the signal goes into the wet buffers (mix2_add adds it
    // there), addfx adds the wet buffers back, process_fx2 runs the effect on its buffers.
    void mix2(float* left, float* right, int count);
    void mix2_add(float* left, float* right, int count);
    void addfx(float* left, float* right, int count);
    void process_fx2(float* left, float* right, int count);

    // The samples of quiet after which whatever the effect holds is below the level: its
    // memory's length. 0 never rests (the bypass, which computes nothing anyway).
    virtual int64_t restSpan() const { return 0; }
    // At rest: runs on what must stand where processing would have left it, so that waking
    // sounds as never resting would (LFO phases, bit for bit; parameter glides).
    virtual void rest(int) {}
    // On waking: what the memory held before the quiet span counts as silence.
    virtual void wake() {}

    bool active() const { return bytes != nullptr && bytes[kFxActive] != 0; }
    float mix() const { return values != nullptr ? values[kFxMix] : 0.0f; }

    // Cleared by init before the slot first uses the object, so a kind no slot has used yet
    // leaves these pages untouched.
    float wet[2][kWetSize];
    // Set by the owner on an object whose process leaves its wet signal silent (the bypass):
    // its buffers are then never cleared nor read, and mix1 moves toward silence itself, so
    // the bypass every slot starts with makes none of them resident.
    uint8_t silentWet = 0;
    cq7rest restState;
    uint8_t* bytes = nullptr;
    float* values = nullptr;
    cq7glb* glb = nullptr;

protected:
    void mixTo(const float* wetLeft, const float* wetRight, float* left, float* right, int count) const;
    int replaced(int ownType) const { return bytes[kFxActive] == 0 || bytes[kFxType] != ownType; }
    virtual void clear() {}
};

// Delay-time texts of a value 0..1 (arpd2a: of the arpeggiator's value), ended within size.
void d2a(float value, char* text, size_t size);
void arpd2a(float value, char* text, size_t size);
