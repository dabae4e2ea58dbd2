// Any bytes handed in as a MIDI file either read whole or not at all; what reads writes
// back to tracks that read again to the same events.
//
// Built with MORVA_WRITE_SEEDS it instead writes a format 0 and a format 1 file.

#include "cfile.h"
#include "smf.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool sameEvents(const MTrkChunk& a, const MTrkChunk& b)
{
    if (a.getEventCount() != b.getEventCount())
        return false;
    for (size_t i = 0; i < a.getEventCount(); ++i)
    {
        if (!(*a.getEvent(i) == *b.getEvent(i)) ||
            a.getEvent(i)->getDeltaTime() != b.getEvent(i)->getDeltaTime())
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SMF smf;
    const int64_t used = smf.read(data, size);
    check(used >= 0 && static_cast<uint64_t>(used) <= size);
    if (used == 0)
    {
        check(smf.tracks.empty());
        return 0;
    }
    for (const auto& track : smf.tracks)
    {
        const uint64_t total = track->getDataSize() + 8;
        std::vector<uint8_t> out(total);
        check(track->write(out.data(), total) == static_cast<int64_t>(total));
        MTrkChunk again;
        check(again.read(out.data(), total) == static_cast<int64_t>(total));
        check(sameEvents(*track, again));
    }
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
namespace
{
Event* event(uint32_t delta, std::vector<uint8_t> bytes)
{
    auto* made = new Event();
    made->set(ByteVector(bytes.data(), bytes.size()), delta);
    return made;
}

bool writeFile(const std::string& path, SMF& smf)
{
    CFile file(path, kFileFindOrCreateFile);
    return smf.write(&file);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    SMF smf;
    smf.tracks.push_back(std::make_unique<MTrkChunk>());
    MTrkChunk& first = *smf.tracks[0];
    first.addEvent(event(0, {0xFF, 0x51, 0x07, 0xA1, 0x20}));
    first.addEvent(event(0, {0xC0, 0x05}));
    first.addEvent(event(0, {0x90, 0x3C, 0x64}));
    first.addEvent(event(96, {0x80, 0x3C, 0x40}));
    first.addEvent(event(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    first.addEvent(event(10, {0xFF, 0x01, 't', 'e', 'x', 't'}));
    first.addEvent(event(200, {0xE0, 0x00, 0x40}));
    if (!writeFile(folder + "/format0", smf))
        return 1;
    smf.tracks.push_back(std::make_unique<MTrkChunk>(first));
    if (!writeFile(folder + "/format1", smf))
        return 1;
    return 0;
}
#endif
