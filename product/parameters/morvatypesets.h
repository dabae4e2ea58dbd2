#pragma once

#include "parametertypeset.h"

#include <cstddef>
#include <cstdint>

// The 2010 types of a program: the part rows for each of the four parts, then the multi rows.
class MorvaPTypeSet : public ParameterTypeSet
{
public:
    MorvaPTypeSet();

    // Adds the rows with the given part and running indexes from firstIndex; the rows' own
    // index, part and display type are not taken.
    size_t createParameters(const StaticParameterType* rows, size_t count, int64_t part, ParameterTypeSet* set,
                            int64_t firstIndex);
};

// The four tables as separate sets, keeping each row's own index, part and display type.
class MorvaProgramTypeSet
{
public:
    MorvaProgramTypeSet();

    ParameterTypeSet partSet;
    ParameterTypeSet multiSet;
    ParameterTypeSet globalSet;
    ParameterTypeSet preferenceSet;
};

// Process-wide and read-only once built. Built on first use, the program table's sets
// first, so no static initialiser of another file can see them half made.
MorvaProgramTypeSet& getMorvaProgramTypeSet();
MorvaPTypeSet& getMorvaPTypeSet();
