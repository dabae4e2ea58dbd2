#include "morvabank.h"
#include "morvaeditor.h"
#include "morvaparameterrows.h"
#include "morvaparametertables.h"
#include "morvaprogram.h"
#include "morvatypesets.h"
#include "plugin.h"
#include "programfactory.h"

namespace
{
struct MorvaFactory final : ProgramFactory
{
    ParameterHandler* createProgram() const override
    {
        auto* program = new MorvaProgram();
        program->setValueNormalized(kRowPartActive, 1.0f); // a new program sounds: part 0 plays
        return program;
    }

    ParameterHandler* createGlobal() const override
    {
        return new ParameterHandler(&getMorvaProgramTypeSet().globalSet, 0, kGlobalOffset, "", "");
    }

    // The instrument's programs carry all four parts, so its bank has one part slot.
    Bank* createBank(int32_t numPrograms, int32_t) const override
    {
        return new MorvaBank(numPrograms);
    }

    ParameterHandler* createPreferences() const override
    {
        return new ParameterHandler(&getMorvaProgramTypeSet().preferenceSet, 0, kPreferenceOffset, "", "");
    }
};
} // namespace

const ProgramFactory& getProgramFactory()
{
    static const MorvaFactory factory;
    return factory;
}

AEffEditor* createEditor(PlugIn* plugIn)
{
    return new MorvaEditor(plugIn);
}
