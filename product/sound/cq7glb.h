#pragma once

#include "cq7tables.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// The engine's shared state: what depends on the sample rate, the timing of the block being
// rendered, and the scratch the voices share while they render one after another. Held by
// value in the engine; every voice, oscillator, filter, envelope, LFO and effect reaches it
// through a pointer. Written only on the engine's processing thread (setRate outside a block).

// One mip level of a wavetable wave.
struct cq7winfo
{
    uint8_t sincShift;  // phase >> sincShift & 255 selects the interpolation row
    uint8_t indexShift; // phase >> indexShift & mask is the sample index
    uint8_t offset;     // where the level starts in the 256 floats of a wave
    uint8_t mask;       // 127 >> level
};

// A linear segment of a pitch table: value(y) = slope × y + intercept over y = pitch × 128 + 128.
struct cq7segment
{
    float slope;
    float intercept;
};

struct cq7lfoslot
{
    float phase;
    int32_t counter;
};

class cq7glb
{
public:
    static constexpr int kPitchSegments = 256;
    static constexpr int kEnvelopeSteps = 128;
    static constexpr int kLfoRates = 256;
    static constexpr int kMipLevels = 7;
    static constexpr int kSyncMarks = 16;

    cq7glb();

    // A rate that is not a positive finite number keeps the tables of the previous one.
    void setRate(float rate);
    const cq7winfo& getwinfo(float pitch) const;
    void setTune(float value) { tune = value; }
    void mkdrtbl(float x);

    // Period in 1/256 samples and 32-bit phase increment per sample at a pitch (1.0 = 128
    // semitones), both clamped to the tables' range.
    float period(float pitch) const;
    float increment(float pitch) const;

    float mipBase = 0.0f;
    cq7winfo winfo[kMipLevels] = {};

    int32_t inputAlign = -32;
    const float* input[2] = {nullptr, nullptr};

    cq7lfoslot lfoSlot[12] = {};

    float sampleRate = 44100.0f;
    // Counts the rates set, so that what was taken of the rate's tables knows it still holds.
    uint32_t rateCount = 0;
    float periodScale = 0.0f;
    float piOverRate = 0.0f;
    float filterScale = 0.0f;
    float combScale = 0.0f;

    float tempo = 120.0f;
    double samplePosition = 0.0;
    float chunkPosition = 0.0f;
    float samplesPerTick = 0.0f;
    int32_t sampleCounter = 0;
    int32_t chunkCounter = 0;
    // The counter at a sample position: the whole samples' low 32 bits, as the position less
    // its whole multiples of 2^32 gives them; 0 for a position that is not finite.
    static int32_t counterAt(double position);

    float rateRatio = 1.0f;
    float attackScale = 0.0f;

    // Oscillator 3's edges in the current chunk for oscillator 2's sync: mark[sample] is the
    // edge's fraction in 1/256 sample + 1, 0 where there is none.
    int32_t syncMark[kSyncMarks] = {};
    int32_t syncMarkCount = 0;

    double lfoRate[kLfoRates] = {};
    double lfoClock[kLfoRates] = {};
    float releaseCoef[kEnvelopeSteps] = {};
    float decayCoef[kEnvelopeSteps] = {};

    // One segment more than the table has, flat, so a pitch of +1 reads inside.
    cq7segment periodTable[kPitchSegments + 1] = {};
    cq7segment incrementTable[kPitchSegments + 1] = {};

    float tune = 0.0f;
    float rate = 44100.0f;

    // The engine's own random register, seeded as the process-wide one: a fresh instance's LFOs
    // draw the same values whatever other instances in the process have drawn or draw beside it.
    uint32_t randomRegister = kRandomSeed;
    // The register's next value, −1..+1, the sequence of q7random.
    float random()
    {
        randomRegister *= 3u;
        return float(int32_t(randomRegister)) * 0x1p-31f;
    }

private:
    void setLfrate();
    void mkPitch();
};

// Clears a small plain record.
template <typename Record> void ZeroBuf(Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record>, "only plain records are cleared bytewise");
    std::memset(&record, 0, sizeof record);
}
