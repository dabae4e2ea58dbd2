// A VST 3 host hands back whatever its project holds as the saved state: parsed as a
// property list and restored, any bytes leave the instance whole and answer one of the
// state's own results.
//
// Built with MORVA_WRITE_SEEDS it instead writes a saved state in both list forms.

#include "bank.h"
#include "plugin.h"
#include "programfactory.h"
#include "xmlhelpers.h"
#include "propertylist.h"
#include "statedictionary.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr int32_t kPrograms = 4;
constexpr int32_t kParameters = 16;

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

ParameterTypeSet& types(int32_t count)
{
    auto* set = new ParameterTypeSet();
    for (int32_t k = 0; k < count; ++k)
        set->addParameterType(0, k, "Row " + std::to_string(k), "", 0, 0.0f, 0.0f, 127.0f)->setStepCount(128.0f);
    return *set;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct Instance : PlugIn
{
    Instance() : PlugIn(host, kPrograms, kParameters) { programsAreChunks(true); }
};

Instance& instance()
{
    static Instance* made = [] {
        static char folder[] = "/tmp/morva-state-fuzz-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(folder); });
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            setenv(variable, folder, 1);
        return new Instance();
    }();
    return *made;
}

struct FuzzFactory final : ProgramFactory
{
    ParameterHandler* createProgram() const override
    {
        static ParameterTypeSet& set = types(kParameters);
        return new ParameterHandler(&set, 0, 0, "", "");
    }

    ParameterHandler* createGlobal() const override
    {
        static ParameterTypeSet& set = types(3);
        return new ParameterHandler(&set, 0, kParameters, "", "");
    }

    Bank* createBank(int32_t numPrograms, int32_t) const override
    {
        return new Bank(numPrograms, 1);
    }

    ParameterHandler* createPreferences() const override
    {
        return new ParameterHandler(nullptr, 0, kParameters + 3, "", "");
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Instance& plugIn = instance();
    std::optional<PropertyList> state = PropertyList::parse(data, size);
    if (!state)
        return 0;
    plist_t node = state->release();
    const int32_t answer = plugIn.RestoreState(node);
    plist_free(node);
    check(answer == 0 || answer == -1 || answer == kStateInvalidParameter || answer == kStateInvalidPropertyValue);
    check(plugIn.getProgram() >= 0 && plugIn.getProgram() < kPrograms);
    ParameterHandler* program = plugIn.getCurrentProgram();
    check(program && program->getName().size() <= kStateNameBytes + 24);
    for (int64_t index = 0; index < kParameters; ++index)
        check(std::isfinite(program->getValueReal(index)));
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    plist_t slot = nullptr;
    if (instance().SaveState(&slot) != 0)
        return 1;
    PropertyList state(slot);
    const std::string folder = argv[1];
    for (const auto& [name, bytes] : {std::pair{"xml", state.toXml()}, {"binary", state.toBinary()}})
    {
        FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
            return 1;
    }
    return 0;
}
#endif

// This small instrument compiles in no document.
XMLNameLookup kXMLNameLookup[] = {{nullptr, 0, nullptr, {false}, {}}};
