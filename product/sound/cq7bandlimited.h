#pragma once

#include "cq7tables.h"

// The naive and band-limited saw and triangle levels and the sine, as the tables hold them.
// Built at build time into the module's data (the transforms take a first engine about two
// milliseconds); the tests build them again to hold the data to this code.
struct BandLimitedWaves
{
    float saw[kBandLimitedLevels][kWaveTableSize + 1];
    float tri[kBandLimitedLevels][kWaveTableSize + 1];
    float sine[kWaveTableSize + 1];
};

void buildBandLimitedWaves(BandLimitedWaves& waves);
