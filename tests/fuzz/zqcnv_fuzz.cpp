// Any bytes handed in as a MIDI file of sound dumps either convert whole or not at all, and
// every bank handed on is complete.
//
// Built with MORVA_WRITE_SEEDS it instead writes a file of a few dumps among other events.

#include "zqcnv.h"

#include <cstdint>
#include <cstring>

namespace
{
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

int banks = 0;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zqcnv::resetZQ();
    banks = 0;
    zqcnv::zqBankSink =
        [](const std::string&, const zqcnv::TSND* records, const char(*names)[zqcnv::kZqNameLength])
    {
        ++banks;
        for (int i = 0; i < zqcnv::kZqBankSize; ++i)
        {
            check(records[i].size == zqcnv::kZqRecordSizeWord);
            check(strnlen(names[i], zqcnv::kZqNameLength) < size_t(zqcnv::kZqNameLength));
        }
    };
    const int answer = zqcnv::LoadZQImage(data, size, "fuzz");
    check(answer >= -1 && answer <= 1);
    check(zqcnv::lzQSound == 0);
    check(zqcnv::Nsaved <= zqcnv::Ndumps);
    if (answer != 0)
        check(zqcnv::Ndumps == 0 && banks == 0);
    check(banks == (zqcnv::Nsaved + zqcnv::kZqSoundsPerBank - 1) / zqcnv::kZqSoundsPerBank);
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
#include "../product/zqcnv/zqfixture.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace zqfixture;
    if (argc != 2)
        return 2;
    Bytes track;
    event(track, 0, {0x90, 60, 100});
    event(track, 96, {0x80, 60, 0});
    event(track, 0, {0xFF, 0x03, 4, 'n', 'a', 'm', 'e'});
    sysex(track, dump("First", {{14, 2}, {134, 7}, {202, 0x21}}));
    sysex(track, dump("Second", {{48, 5}, {49, 100}}));
    Bytes foreign = dump("Foreign");
    foreign[0] = 0x41;
    sysex(track, foreign);
    endOfTrack(track);
    Bytes second;
    sysex(second, dump("Third"));
    endOfTrack(second);
    const Bytes image = midiFile({track, second});
    std::FILE* file = std::fopen((std::string(argv[1]) + "/dumps").c_str(), "wb");
    if (!file)
        return 1;
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
#endif
