#include "morvatypesets.h"

#include "morvaparametertables.h"

MorvaPTypeSet::MorvaPTypeSet()
{
    reserve(size_t(kNumProgramParameters));
    for (int64_t part = 0; part < kNumParts; ++part)
        createParameters(kProgramPartParameter, kNumPartParameters, part, this, part * kNumPartParameters);
    createParameters(kProgramMultiParameter, kNumMultiParameters, 0, this, kMultiOffset);
}

size_t MorvaPTypeSet::createParameters(const StaticParameterType* rows, size_t count, int64_t part,
                                       ParameterTypeSet* set, int64_t firstIndex)
{
    int64_t index = firstIndex;
    for (size_t i = 0; i < count && rows[i].name; ++i, ++index)
    {
        const StaticParameterType& row = rows[i];
        ParameterType* type =
            set->addParameterType(part, index, row.name, "", 0, row.defaultValue, row.minValue, row.maxValue);
        type->setStepCount(row.stepCount);
        type->setRandomizeChance(row.randomizeChance);
        type->setControllerNumber(row.controllerNumber);
    }
    return count;
}

MorvaProgramTypeSet::MorvaProgramTypeSet()
{
    partSet.addParameterTypes(kProgramPartParameter, kNumPartParameters);
    multiSet.addParameterTypes(kProgramMultiParameter, kNumMultiParameters);
    globalSet.addParameterTypes(kGlobalParameter, kNumGlobalParameters);
    preferenceSet.addParameterTypes(kPreferenceParameter, kNumPreferenceParameters);
}

// Built on first use: the order of static initialisers across files is unspecified. The sets are
// held by value, so no caller may forget() them; their types outlive them while still referenced.
MorvaProgramTypeSet& getMorvaProgramTypeSet()
{
    static MorvaProgramTypeSet sets;
    return sets;
}

MorvaPTypeSet& getMorvaPTypeSet()
{
    // The program table's sets always come first, so build and teardown order never vary.
    getMorvaProgramTypeSet();
    static MorvaPTypeSet set;
    return set;
}
