#pragma once

#include "partialtoolkit.h"

// The catalogue of the built-in wavetables: what each of the 68 tables holds, wave by wave.
namespace wavetables
{
inline constexpr int kTables = 68;
inline constexpr int kWaves = 64;

// The spectrum of wave w of a table. Resonant sweeps shape magnitudes only: a peak passing a
// harmonic would turn its phase, and the player's crossfade of neighbouring waves would cancel.
Spectrum design(int table, int w);

// Tables whose waves keep their natural loudness relative to one another.
bool keepsRelativeLoudness(int table);
} // namespace wavetables
