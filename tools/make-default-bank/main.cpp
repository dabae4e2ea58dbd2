// Writes the factory bank the instrument carries: 128 programs, the global block and the
// selected program, as one opaque bank chunk behind a bank header.

#include "bank.h"
#include "byteorder.h"
#include "morvaparametertables.h"
#include "pluginidentity.h"
#include "programfactory.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kNumPrograms = 128;
constexpr size_t kBankHeaderSize = 160;

void append(std::vector<uint8_t>& out, ParameterHandler& handler)
{
    const size_t size = handler.writeBuffer(nullptr, 0, true);
    const size_t at = out.size();
    out.resize(at + size);
    handler.writeBuffer(out.data() + at, size, true);
}

void writeBankHeader(std::vector<uint8_t>& out, int32_t currentProgram)
{
    uint8_t* header = out.data();
    std::memset(header, 0, kBankHeaderSize);
    std::memcpy(header, "CcnK", 4);
    writeBigEndian32(header + 4, static_cast<uint32_t>(out.size() - 8));
    std::memcpy(header + 8, "FBCh", 4);
    writeBigEndian32(header + 12, 2);
    writeBigEndian32(header + 16, static_cast<uint32_t>(kPlugInUniqueID));
    writeBigEndian32(header + 20, static_cast<uint32_t>(kPlugInVersion));
    writeBigEndian32(header + 24, kNumPrograms);
    writeBigEndian32(header + 28, static_cast<uint32_t>(currentProgram));
    writeBigEndian32(header + 156, static_cast<uint32_t>(out.size() - kBankHeaderSize));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <default.fxb>\n", argv[0]);
        return 2;
    }

    std::vector<uint8_t> bank(kBankHeaderSize);
    for (int32_t number = 0; number < kNumPrograms; ++number)
    {
        std::unique_ptr<ParameterHandler> program(createProgram());
        char name[32];
        std::snprintf(name, sizeof name, "Init Sound %03d", static_cast<int>(number + 1));
        program->setName(name);
        append(bank, *program);
    }
    std::unique_ptr<ParameterHandler> global(createGlobal());
    global->setName("Global");
    append(bank, *global);
    bank.push_back(0); // the selected program
    writeBankHeader(bank, 0);

    const std::string path = argv[1];
    const std::string partial = path + ".partial";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
    {
        std::perror(partial.c_str());
        return 1;
    }
    const bool written = std::fwrite(bank.data(), 1, bank.size(), file) == bank.size();
    if (std::fclose(file) != 0 || !written || std::rename(partial.c_str(), path.c_str()) != 0)
    {
        std::perror(path.c_str());
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
