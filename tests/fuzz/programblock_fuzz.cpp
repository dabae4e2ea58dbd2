// Program blocks come from hosts and files nobody here wrote, so reading one must stay
// inside the bytes given and leave every value usable, whatever the bytes are.
//
// Built as a libFuzzer target; built with MORVA_WRITE_SEEDS it is instead the program that
// writes the seed corpus, so the seeds always match the type set below.

#include "byteorder.h"
#include "parameterhandler.h"
#include "vstpresetheader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// A non-zero offset, as the global block has, so a reader that ignores it goes wrong.
constexpr uint64_t kOffset = 16;

// Steps of 0, 2, 5 and 256, a range past 1 that takes the near-integer rounding, no range,
// and a text between numbers so a bad text length shifts everything after it.
ParameterTypeSet& types()
{
    static ParameterTypeSet* set = [] {
        auto* rows = new ParameterTypeSet();
        rows->addParameterType(0, 0, "Level", "", 0, 0.5f, 0.0f, 1.0f);
        rows->addParameterType(0, 1, "Octave", "", 0, 0.0f, -2.0f, 2.0f)->setStepCount(5.0f);
        rows->addParameterType(0, 2, "Comment", "", kParameterTypeString, 0.0f, 0.0f, 1.0f);
        rows->addParameterType(0, 3, "Free", "", 0, 0.0f, kParameterNoRangeMin, kParameterNoRangeMax);
        rows->addParameterType(0, 4, "Voices", "", 0, 64.0f, 1.0f, 256.0f)->setStepCount(256.0f);
        rows->addParameterType(0, 5, "Detune", "", 0, 0.0f, -100.0f, 100.0f);
        rows->addParameterType(0, 6, "Sync", "", 0, 0.0f, 0.0f, 1.0f)->setStepCount(2.0f);
        return rows;
    }();
    return *set;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

Bytes write(ParameterHandler& handler, bool withHeader)
{
    Bytes block(handler.writeBuffer(nullptr, 0, withHeader));
    check(handler.writeBuffer(block.data(), block.size(), withHeader) == block.size());
    return block;
}

void checkValues(ParameterHandler& handler)
{
    for (const auto& [index, type] : types().getTypes())
    {
        if (type->getType() == kParameterTypeString)
            continue;
        const float value = handler.getValueReal(static_cast<int64_t>(kOffset + index));
        check(std::isfinite(value));
        const bool noRange = type->getMinValue() == kParameterNoRangeMin || type->getMaxValue() == kParameterNoRangeMax;
        if (!noRange)
            check(value >= type->getMinValue() && value <= type->getMaxValue());
    }
}

// Values unlike the defaults, so what a short block leaves unread is not what a fresh
// handler holds.
void prime(ParameterHandler& handler)
{
    handler.setName("Primed");
    handler.setValueReal(kOffset + 0, 0.25f);
    handler.setValueReal(kOffset + 1, 1.0f);
    handler.getParameter(kOffset + 2)->setStringValue("dusty pad");
    handler.setValueReal(kOffset + 3, -3.5f);
    handler.setValueReal(kOffset + 4, 8.0f);
    handler.setValueReal(kOffset + 5, 12.5f);
    handler.setValueReal(kOffset + 6, 1.0f);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ParameterHandler handler(&types(), 0, kOffset, "", "");
    check(handler.readBuffer(data, size) <= size);
    checkValues(handler);

    // Whatever a block left behind, the handler's own block must read back to the same bytes.
    ParameterHandler primed(&types(), 0, kOffset, "", "");
    prime(primed);
    const Bytes valid = write(primed, true);
    check(primed.readBuffer(valid.data(), valid.size()) == valid.size());
    primed.readBuffer(data, size);
    checkValues(primed);
    for (bool withHeader : {true, false})
    {
        const Bytes first = write(primed, withHeader);
        // Headerless bytes 8..11 that spell a magic read as a header: the format cannot
        // tell the two apart, so such a block has no round trip to check.
        if (!withHeader && ProgramBlock::headerSizeOf(first.data(), first.size()) != 0)
            continue;
        check(primed.readBuffer(first.data(), first.size()) == first.size());
        check(write(primed, withHeader) == first);
    }
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
#include <cstdio>
#include <string>
#include <utility>

namespace
{
bool save(const std::string& path, const Bytes& block)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(block.data(), 1, block.size(), file) == block.size();
    return std::fclose(file) == 0 && written;
}

// The older header: no chunk-size field, the other magic.
Bytes shortHeaderForm(const Bytes& block)
{
    using namespace ProgramBlock;
    Bytes shorter(block.begin(), block.begin() + kChunkSizeOffset);
    shorter.insert(shorter.end(), block.begin() + kHeaderSize, block.end());
    writeBigEndian32(shorter.data() + kFxMagicOffset, kShortHeaderMagic);
    writeBigEndian32(shorter.data() + kByteSizeOffset, static_cast<uint32_t>(shorter.size() - 8));
    return shorter;
}
} // namespace

// Writes the seeds into the folder given, and runs each through the target once.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    ParameterHandler handler(&types(), 0, kOffset, "", "");
    prime(handler);
    const Bytes header = write(handler, true);
    const std::pair<const char*, Bytes> seeds[] = {
        {"header", header},
        {"short-header", shortHeaderForm(header)},
        {"headerless", write(handler, false)},
    };
    for (const auto& [name, block] : seeds)
    {
        if (!save(std::string(argv[1]) + "/" + name, block))
        {
            std::fprintf(stderr, "%s: cannot write %s/%s\n", argv[0], argv[1], name);
            return 1;
        }
        LLVMFuzzerTestOneInput(block.data(), block.size());
    }
    return 0;
}
#endif
