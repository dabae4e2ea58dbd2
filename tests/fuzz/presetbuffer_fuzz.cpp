// Preset and bank files from anywhere: whatever the bytes, loading one stays inside them,
// selects a program the bank has and leaves every value usable.
//
// Built with MORVA_WRITE_SEEDS it instead writes the seed corpus: a program file and a bank
// file of the instance below in chunk form, and a bank in parameter form.

#include "fuzzinstance.h"
#include "vstpresetfiles.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Instance& plugIn = instance();
    // A copy of exactly the input, so reading past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    loadBuffer(&plugIn, false, bytes.empty() ? nullptr : bytes.data(), bytes.size(), nullptr);
    checkInstance(plugIn);
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
#include "byteorder.h"
#include "pluginidentity.h"
#include "vstpresetheader.h"

#include <cstdio>

namespace
{
bool save(const std::string& path, const uint8_t* bytes, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Two programs of a few values each.
std::vector<uint8_t> parameterBank()
{
    std::vector<uint8_t> bank(BankBlock::kHeaderSize);
    writeBigEndian32(bank.data(), ProgramBlock::kChunkMagic);
    writeBigEndian32(bank.data() + 8, BankBlock::kParameterMagic);
    writeBigEndian32(bank.data() + 12, 2);
    writeBigEndian32(bank.data() + 16, static_cast<uint32_t>(kPlugInUniqueID));
    writeBigEndian32(bank.data() + 24, 2);
    writeBigEndian32(bank.data() + 28, 1);
    for (int n = 0; n < 2; ++n)
    {
        std::vector<uint8_t> program(ProgramBlock::kShortHeaderSize + 12);
        writeBigEndian32(program.data(), ProgramBlock::kChunkMagic);
        writeBigEndian32(program.data() + 4, static_cast<uint32_t>(program.size() - 8));
        writeBigEndian32(program.data() + 8, ProgramBlock::kShortHeaderMagic);
        writeBigEndian32(program.data() + 16, static_cast<uint32_t>(kPlugInUniqueID));
        writeBigEndian32(program.data() + 24, 3);
        program[28] = 'P';
        for (int k = 0; k < 3; ++k)
            writeBigEndianFloat(program.data() + 56 + 4 * k, 0.25f * float(k + n));
        bank.insert(bank.end(), program.begin(), program.end());
    }
    writeBigEndian32(bank.data() + 4, static_cast<uint32_t>(bank.size() - 8));
    return bank;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    Instance& plugIn = instance();
    const std::string folder = argv[1];
    size_t programSize = 0;
    size_t bankSize = 0;
    std::unique_ptr<uint8_t[]> program = saveBuffer(&plugIn, true, programSize);
    std::unique_ptr<uint8_t[]> bank = saveBuffer(&plugIn, false, bankSize);
    const std::vector<uint8_t> parameters = parameterBank();
    const bool ok = program && bank && save(folder + "/program", program.get(), programSize) &&
                    save(folder + "/bank", bank.get(), bankSize) &&
                    save(folder + "/parameters", parameters.data(), parameters.size());
    return ok ? 0 : 1;
}
#endif
