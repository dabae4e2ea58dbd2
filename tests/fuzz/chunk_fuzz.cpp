// Hosts hand back chunks from projects nobody here wrote: whatever the bytes, setting one
// stays inside them, selects a program the bank has and leaves every value usable.
//
// Built with MORVA_WRITE_SEEDS it instead writes the seed corpus: a bank chunk, a bank chunk
// behind a bank header and a program chunk of the instance below.

#include "fuzzinstance.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Instance& plugIn = instance();
    if (size < 1)
        return 0;
    // The first byte chooses the form, the rest is the chunk.
    std::vector<uint8_t> chunk(data + 1, data + size);
    const bool isPreset = data[0] & 1;
    plugIn.setChunk(chunk.empty() ? nullptr : chunk.data(), static_cast<VstInt32>(chunk.size()), isPreset);

    checkInstance(plugIn);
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
