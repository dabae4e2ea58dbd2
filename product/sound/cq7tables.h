#pragma once

#include <cstdint>

// Tables every engine of the process shares. Built once, before the first engine exists,
// and read-only afterwards: nothing rebuilds a table another instance may be reading.

inline constexpr int kWaveTableSize = 2048;
inline constexpr int kBandLimitedLevels = 19;
inline constexpr int kNumWavetables = 68;
inline constexpr int kWavesPerTable = 64;
inline constexpr int kWaveSize = 256;

struct cq7tables
{
    float Sinc[256][8];
    // Level 0 holds the naive shape; higher levels keep fewer harmonics.
    float SawTable[kBandLimitedLevels][kWaveTableSize + 1];
    float TriTable[kBandLimitedLevels][kWaveTableSize + 1];
    float SineTable[kWaveTableSize + 1];
    const float* SawBase[128];
    const float* TriBase[128];
    const float* SineBase[128];
    float Intp[256];
    float Lfade[128];
    float Glownoise[1024];
    // The modulation amount curve, −1..+1.
    float Amount[128];
    float Qtable[128];
    float Softcoeff[58];
    float kOct[36];
};

// Built on first use, safely from any thread.
const cq7tables& getTables();

// The 68 built-in wavetables: table × wave × 256 floats, seven mip levels per wave.
const float* getWave(int table, int wave);
extern const char* const kWavetableName[kNumWavetables];

// Where every random register of the engine starts.
inline constexpr uint32_t kRandomSeed = 333333333u;

// The process-wide pseudo-random source, −1..+1, for what has no engine of its own (a typed
// random value, an LFO outside an engine); safe from any thread, every call drawing the next
// value of one sequence. An engine's voices draw from its cq7glb instead.
float q7random();

// For tests: restarts the sequence of q7random.
void resetEngineRandom();
