#include "morvabank.h"
#include "morvaparameterrows.h"
#include "morvaparametertables.h"
#include "morvaprogram.h"
#include "morvatypesets.h"
#include "plugin.h"
#include "programfactory.h"

ParameterHandler* createProgram()
{
    auto* program = new MorvaProgram();
    program->setValueNormalized(kRowPartActive, 1.0f); // a new program sounds: part 0 plays
    return program;
}

ParameterHandler* createGlobal()
{
    return new ParameterHandler(&getMorvaProgramTypeSet().globalSet, 0, kGlobalOffset, "", "");
}

// The instrument's programs carry all four parts, so its bank has one part slot.
Bank* createBank(int32_t numPrograms, int32_t)
{
    return new MorvaBank(numPrograms);
}

ParameterHandler* createPreferences()
{
    return new ParameterHandler(&getMorvaProgramTypeSet().preferenceSet, 0, kPreferenceOffset, "", "");
}

// The editor arrives with the editor toolkit; until then the instrument has none.
AEffEditor* createEditor(PlugIn*)
{
    return nullptr;
}
