/*
 * Supplies the plug-in instance that the fuzz targets share, along with the factory and the empty
 * document table it is linked with. The first call of instance() redirects the user's data folders
 * to a temporary one and then builds the plug-in; later calls return the same object, so state
 * carries over from one input to the next. After an input, checkInstance walks the programs and
 * the global values and traps on one that is not usable.
 */
#include "fuzzinstance.h"

#include "programfactory.h"
#include "xmlhelpers.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

ParameterTypeSet& types(int32_t count, float maximum, float steps)
{
    // Not freed: the callers keep the set in a static reference, and handlers made later share it.
    auto* set = new ParameterTypeSet();
    for (int32_t k = 0; k < count; ++k)
        set->addParameterType(0, k, "Row " + std::to_string(k), "", 0, 0.0f, 0.0f, maximum)
            ->setStepCount(steps);
    return *set;
}
} // namespace

Instance::Instance() : PlugIn(host, kPrograms, kParameters)
{
    programsAreChunks(true);
}

Instance& instance()
{
    static Instance* made = []
    {
        static char folder[] = "/tmp/morva-fuzz-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(folder); });
        // The variables have to be set before the instance exists, so that nothing it looks up
        // there comes from the user's own folders.
        setenv("XDG_DATA_HOME", folder, 1);
        setenv("XDG_CONFIG_HOME", folder, 1);
        setenv("XDG_DATA_DIRS", folder, 1);
        return new Instance();
    }();
    return *made;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkValues(ParameterHandler& handler)
{
    const auto first = static_cast<int64_t>(handler.getIndexOffset());
    for (int64_t index = first; index < first + static_cast<int64_t>(handler.getNumParameters()); ++index)
    {
        const float value = handler.getValueReal(index);
        // Both limits are included. NaN and infinity are ruled out first.
        check(std::isfinite(value) && value >= handler.getMinValue(index) &&
              value <= handler.getMaxValue(index));
    }
}

void checkInstance(Instance& plugIn)
{
    check(plugIn.getProgram() >= 0 && plugIn.getProgram() < kPrograms);
    for (int32_t number = 0; number < kPrograms; ++number)
        checkValues(*plugIn.getBank()->getProgramWithNumber(number));
    checkValues(*plugIn.getBank()->getGlobal());
    void* written = nullptr;
    // A whole bank must still be written at its exact size; the program part follows kPrograms and
    // kParameters.
    check(plugIn.getChunk(&written, false) == kPrograms * (60 + 4 * kParameters) + 60 + 12 + 1);
}

namespace
{
struct FuzzFactory final : ProgramFactory
{
    ParameterHandler* createProgram() const override
    {
        static ParameterTypeSet& set = types(kParameters, 127.0f, 128.0f);
        return new ParameterHandler(&set, 0, 0, "", "");
    }

    ParameterHandler* createGlobal() const override
    {
        static ParameterTypeSet& set = types(3, 255.0f, 256.0f);
        return new ParameterHandler(&set, 0, kParameters, "", "");
    }

    Bank* createBank(int32_t numPrograms, int32_t numParts) const override
    {
        return new Bank(numPrograms, numParts > 0 ? 1 : 0);
    }

    ParameterHandler* createPreferences() const override
    {
        static ParameterTypeSet& set = types(1, 2.0f, 3.0f);
        // Indices continue after the programs' kParameters and the 3 global ones, so this offset
        // changes with the count in createGlobal.
        return new ParameterHandler(&set, 0, kParameters + 3, "", "");
    }
};
} // namespace

const ProgramFactory& getProgramFactory()
{
    static const FuzzFactory factory;
    return factory;
}

AEffEditor* createEditor(PlugIn*)
{
    return nullptr;
}

// The small instrument compiles in no document.
XMLNameLookup kXMLNameLookup[] = {{nullptr, 0, nullptr, {false}, {}}};
