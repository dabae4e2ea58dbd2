#include "cq7tables.h"

#include <algorithm>
#include <bit>
#include <cstddef>

// The generated file holds little-endian floats and is used in place.
static_assert(std::endian::native == std::endian::little);
static_assert(kNumWavetables * kWavesPerTable * kWaveSize * sizeof(float) == 4456448);

// Pulled in by the assembler, byte for byte, at build time; a file of the wrong size stops
// the build instead of reading past the end.
asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".hidden morva_wavetables\n"
    "morva_wavetables:\n"
    ".incbin \"" MORVA_WAVETABLES_BIN "\"\n"
    ".hidden morva_wavetables_end\n"
    "morva_wavetables_end:\n"
    ".if morva_wavetables_end - morva_wavetables - 4456448\n"
    ".error \"wavetables.bin does not hold 68 x 64 x 256 floats\"\n"
    ".endif\n"
    ".popsection\n");

extern "C" const float morva_wavetables[];

const char* const kWavetableName[kNumWavetables] = {
    "Alt 1",       "Alt 2",        "Resonant ",    "Resonant 2",   "Mallet Syn",  "Square-Sweep",
    "Bellish",     "Pulse-Sweep",  "Saw-Sweep",    "Mellow Saw",   "Feedback",    "Add Harm",
    "Reso 3 HP",   "Wind Syn",     "High Harm",    "Clipper",      "Organ Syn",   "SquareSaw",
    "Formant 1",   "Polated",      "Transient",    "Electric P",   "Robotic",     "Strong Harm",
    "Perc Organ",  "ClipSweep",    "Reso Harms",   "2 Echoes",     "Formant 2",   "Formant Vocal",
    "Micro Sync",  "Micro PWM",    "Glassy",       "Square HP",    "Saw Sync 1",  "Saw Sync 2",
    "Saw Sync 3",  "Pulse Sync 1", "Pulse Sync 2", "Pulse Sync 3", "Sine Sync 1", "Sine Sync 2",
    "Sine Sync 3", "PWM Pulse",    "PWM Saw",      "Fuzz Wave",    "Distorted",   "Heavy Fuzz",
    "Fuzz Sync",   "K+Strong 1",   "K+Strong 2",   "K+Strong 3",   "1-2-3-4-5",   "19/twenty",
    "Wavetrip 1",  "Wavetrip 2",   "Wavetrip 3",   "Wavetrip 4",   "Male Voice",  "Low Piano",
    "Reso Sweep",  "Xmas Bell",    "FM Piano",     "Fat Organ",    "Vibes",       "Chorus 2",
    "True PWM",    "Upper Waves",
};

const float* getWave(int table, int wave)
{
    // Indices can come from stored sounds; clamping keeps every read inside the data.
    const int t = std::clamp(table, 0, kNumWavetables - 1);
    const int w = std::clamp(wave, 0, kWavesPerTable - 1);
    return morva_wavetables + (static_cast<size_t>(t) * kWavesPerTable + static_cast<size_t>(w)) * kWaveSize;
}
