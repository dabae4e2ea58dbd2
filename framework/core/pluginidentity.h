#pragma once

#include "aeffect.h"

// What hosts and stored files know the instrument by.
inline constexpr const char* kPlugInName = "Morva";
inline constexpr const char* kPlugInVendor = "Corvane";
inline constexpr VstInt32 kPlugInVersion = 0x10800;
inline constexpr VstInt32 kPlugInUniqueID = CCONST('M', 'r', 'v', 'a');
inline constexpr VstInt32 kPlugInNumOutputs = 8;
