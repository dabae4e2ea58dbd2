#pragma once

#include "bank.h"
#include "plugin.h"

#include <cstdint>

// A whole plug-in object with a small bank of its own, for the fuzz targets that load data
// into one: 8 programs of 24 rows, 3 global rows, one preference.
inline constexpr int32_t kPrograms = 8;
inline constexpr int32_t kParameters = 24;

struct Instance : PlugIn
{
    Instance();
};

// Made once per run, its library folders and preferences in a folder of the run's own.
Instance& instance();

// Stops the run at once: a finding.
void check(bool condition);
// Every value of the handler finite and within its range.
void checkValues(ParameterHandler& handler);
// Whatever was loaded, the bank keeps its shape and every value stays usable.
void checkInstance(Instance& plugIn);
