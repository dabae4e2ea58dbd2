// Hosts hand back chunks from projects nobody here wrote: whatever the bytes, setting one
// stays inside them, selects a program the bank has and leaves every value usable.
//
// Built with MORVA_WRITE_SEEDS it instead writes the seed corpus: a bank chunk, a bank chunk
// behind a bank header and a program chunk of the instance below.

#include "bank.h"
#include "plugin.h"
#include "programfactory.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kPrograms = 8;
constexpr int32_t kParameters = 24;

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

ParameterTypeSet& types(int32_t count, float maximum, float steps)
{
    auto* set = new ParameterTypeSet();
    for (int32_t k = 0; k < count; ++k)
        set->addParameterType(0, k, "Row " + std::to_string(k), "", 0, 0.0f, 0.0f, maximum)->setStepCount(steps);
    return *set;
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
        check(std::isfinite(value) && value >= handler.getMinValue(index) && value <= handler.getMaxValue(index));
    }
}

struct Instance : PlugIn
{
    Instance() : PlugIn(host, kPrograms, kParameters) {}
};

Instance& instance()
{
    static Instance* made = [] {
        // Library folders and preferences of this run stay in a folder of its own.
        static char folder[] = "/tmp/morva-chunk-fuzz-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(folder); });
        setenv("XDG_DATA_HOME", folder, 1);
        setenv("XDG_CONFIG_HOME", folder, 1);
        setenv("XDG_DATA_DIRS", folder, 1);
        return new Instance();
    }();
    return *made;
}
} // namespace

ParameterHandler* createProgram()
{
    static ParameterTypeSet& set = types(kParameters, 127.0f, 128.0f);
    return new ParameterHandler(&set, 0, 0, "", "");
}

ParameterHandler* createGlobal()
{
    static ParameterTypeSet& set = types(3, 255.0f, 256.0f);
    return new ParameterHandler(&set, 0, kParameters, "", "");
}

Bank* createBank(int32_t numPrograms, int32_t numParts)
{
    return new Bank(numPrograms, numParts > 0 ? 1 : 0);
}

ParameterHandler* createPreferences()
{
    static ParameterTypeSet& set = types(1, 2.0f, 3.0f);
    return new ParameterHandler(&set, 0, kParameters + 3, "", "");
}

AEffEditor* createEditor(PlugIn*)
{
    return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Instance& plugIn = instance();
    if (size < 1)
        return 0;
    // The first byte chooses the form, the rest is the chunk.
    std::vector<uint8_t> chunk(data + 1, data + size);
    const bool isPreset = data[0] & 1;
    plugIn.setChunk(chunk.empty() ? nullptr : chunk.data(), static_cast<VstInt32>(chunk.size()), isPreset);

    check(plugIn.getProgram() >= 0 && plugIn.getProgram() < kPrograms);
    for (int32_t number = 0; number < kPrograms; ++number)
        checkValues(*plugIn.getBank()->getProgramWithNumber(number));
    checkValues(*plugIn.getBank()->getGlobal());
    void* written = nullptr;
    check(plugIn.getChunk(&written, false) == kPrograms * (60 + 4 * kParameters) + 60 + 12 + 1);
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
#include "vstpresetheader.h"

#include <cstdio>
#include <cstring>

namespace
{
bool save(const std::string& path, uint8_t form, const uint8_t* bytes, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(&form, 1, 1, file) == 1 && std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    Instance& plugIn = instance();
    const std::string folder = argv[1];
    void* data = nullptr;
    const VstInt32 bankSize = plugIn.getChunk(&data, false);
    std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bankSize);
    std::vector<uint8_t> headed(BankBlock::kChunkHeaderSize);
    saveBankHeader(headed.data(), kPrograms, 0);
    headed.insert(headed.end(), bank.begin(), bank.end());
    saveBankSize(headed.data(), headed.size());
    const VstInt32 programSize = plugIn.getChunk(&data, true);
    std::vector<uint8_t> program(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + programSize);
    const bool ok = save(folder + "/bank", 0, bank.data(), bank.size()) &&
                    save(folder + "/headed-bank", 0, headed.data(), headed.size()) &&
                    save(folder + "/program", 1, program.data(), program.size());
    return ok ? 0 : 1;
}
#endif
