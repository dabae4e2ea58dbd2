// Audio-unit preset files from anywhere: whatever the bytes, reading one as a property list
// and loading what it holds stays inside them and leaves the bank usable.
//
// Built with MORVA_WRITE_SEEDS it instead writes the seed corpus: a program preset in the
// binary and in the XML form, and a bank preset.

#include "aupresetfiles.h"
#include "fuzzinstance.h"
#include "vstpresetfiles.h"
#include "vstpresetheader.h"

#include <algorithm>
#include <climits>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
