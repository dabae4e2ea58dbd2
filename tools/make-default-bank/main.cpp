// Writes the factory bank the instrument carries: 128 programs, the global block and the
// selected program, as one opaque bank chunk behind a bank header.

#include "parameterhandler.h"
#include "programfactory.h"
#include "vstpresetheader.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kNumPrograms = 128;
constexpr int64_t kNumParts = 4;
constexpr int64_t kPartParameters = 501;
constexpr int64_t kPartActiveRow = 131;

void append(std::vector<uint8_t>& out, ParameterHandler& handler)
{
    const size_t size = handler.writeBuffer(nullptr, 0, true);
    const size_t at = out.size();
    out.resize(at + size);
    handler.writeBuffer(out.data() + at, size, true);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <default.fxb>\n", argv[0]);
        return 2;
    }

    std::vector<uint8_t> bank(BankBlock::kChunkHeaderSize);
    for (int32_t number = 0; number < kNumPrograms; ++number)
    {
        std::unique_ptr<ParameterHandler> program(createProgram());
        // A multitimbral setup: every part plays on its own channel from the start.
        for (int64_t part = 1; part < kNumParts; ++part)
            program->setValueNormalized(part * kPartParameters + kPartActiveRow, 1.0f);
        char name[32];
        std::snprintf(name, sizeof name, "Init Sound %03d", static_cast<int>(number + 1));
        program->setName(name);
        append(bank, *program);
    }
    std::unique_ptr<ParameterHandler> global(createGlobal());
    global->setName("Global");
    append(bank, *global);
    bank.push_back(0); // the selected program
    saveBankHeader(bank.data(), kNumPrograms, 0);
    saveBankSize(bank.data(), bank.size());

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
