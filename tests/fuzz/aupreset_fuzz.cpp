// Audio-unit preset files from anywhere: whatever the bytes, reading one as a property list
// and loading what it holds stays inside them and leaves the bank usable.
//
// Built with MORVA_WRITE_SEEDS it instead writes the seed corpus: a program preset in the
// binary and in the XML form, and a bank preset.

#include "aupresetfiles.h"
#include "bank.h"
#include "plugin.h"
#include "vstpresetfiles.h"
#include "vstpresetheader.h"

#include "programfactory.h"
#include <algorithm>
#include <climits>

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
        set->addParameterType(0, k, "Row " + std::to_string(k), "", 0, 0.0f, 0.0f, maximum)
            ->setStepCount(steps);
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
        check(std::isfinite(value) && value >= handler.getMinValue(index) &&
              value <= handler.getMaxValue(index));
    }
}

struct Instance : PlugIn
{
    Instance() : PlugIn(host, kPrograms, kParameters) { programsAreChunks(true); }
};

Instance& instance()
{
    static Instance* made = []
    {
        // Library folders and preferences of this run stay in a folder of its own.
        static char folder[] = "/tmp/morva-aupreset-fuzz-XXXXXX";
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

// Whatever was loaded, the bank keeps its shape and every value stays usable.
void checkInstance(Instance& plugIn)
{
    check(plugIn.getProgram() >= 0 && plugIn.getProgram() < kPrograms);
    for (int32_t number = 0; number < kPrograms; ++number)
        checkValues(*plugIn.getBank()->getProgramWithNumber(number));
    checkValues(*plugIn.getBank()->getGlobal());
    void* written = nullptr;
    check(plugIn.getChunk(&written, false) == kPrograms * (60 + 4 * kParameters) + 60 + 12 + 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Instance& plugIn = instance();
    std::vector<uint8_t> bytes(data, data + size);
    size_t length = 0;
    std::string name;
    std::unique_ptr<uint8_t[]> image =
        readAUFormatFromBuffer(bytes.empty() ? nullptr : bytes.data(), bytes.size(), nullptr, length, name);
    check(image ? length > 0 : length == 0);
    check(name.size() <= kAUPresetNameBytes);
    if (image)
    {
        // As a preset file is loaded: a bank image as a bank, anything else as the program.
        std::vector<uint8_t> held(image.get(), image.get() + length);
        FxBankHeader bank;
        if (loadBankHeader(held.data(), held.size(), bank))
            loadBuffer(&plugIn, false, held.data(), held.size(), nullptr);
        else
            plugIn.setChunk(held.data(), static_cast<VstInt32>(std::min<size_t>(held.size(), INT32_MAX)),
                            true);
    }
    checkInstance(plugIn);
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
#include <cstdio>

namespace
{
bool save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    Instance& plugIn = instance();
    const std::string folder = argv[1];
    PropertyList program;
    PropertyList bank;
    const bool made = saveAUState(&plugIn, &program, true) && saveAUState(&plugIn, &bank, false);
    const bool ok = made && save(folder + "/binary", program.toBinary()) &&
                    save(folder + "/xml", program.toXml()) && save(folder + "/bank", bank.toBinary());
    return ok ? 0 : 1;
}
#endif
