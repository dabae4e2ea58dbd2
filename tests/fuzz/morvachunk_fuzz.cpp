// Hosts hand the instrument back chunks from projects nobody here wrote, announced with
// the plug-in version that saved them (old versions take the voice-count migration):
// whatever the bytes, setting one answers, stays inside them and leaves the instrument
// whole.
//
// The input: a form byte (bit 0 a program chunk, bit 1 the load is announced first), the
// announced version (4 bytes, big-endian, when announced), then the chunk.
//
// Built with MORVA_WRITE_SEEDS it instead writes the seed corpus: the instrument's bank and
// program chunks, announced as the current version and as an old one.

#include "byteorder.h"
#include "morvainstance.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    morvaEffect();
    if (size < 1)
        return 0;
    const bool isPreset = data[0] & 1;
    const bool announced = data[0] & 2;
    size_t position = 1;
    if (announced)
    {
        if (size < 5)
            return 0;
        VstPatchChunkInfo info{};
        info.version = 1;
        info.pluginUniqueID = morvaEffect()->uniqueID;
        info.pluginVersion = static_cast<VstInt32>(readBigEndian32(data + 1));
        info.numElements = isPreset ? morvaEffect()->numParams : morvaEffect()->numPrograms;
        dispatch(isPreset ? effBeginLoadProgram : effBeginLoadBank, 0, 0, &info);
        position = 5;
    }
    // A copy of exactly the chunk, so reading past it is caught.
    std::vector<uint8_t> chunk(data + position, data + size);
    const VstIntPtr answer = dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(chunk.size()),
                                      chunk.empty() ? nullptr : chunk.data());
    check(answer == 0 || answer == 1);
    checkMorva();
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
#include <string>

namespace
{
constexpr uint32_t kOldVersion = 0x200;

std::vector<uint8_t> seed(bool isPreset, bool announced, uint32_t version)
{
    std::vector<uint8_t> bytes{static_cast<uint8_t>((isPreset ? 1 : 0) | (announced ? 2 : 0))};
    if (announced)
    {
        bytes.resize(5);
        writeBigEndian32(bytes.data() + 1, version);
    }
    const std::vector<uint8_t> chunk = currentChunk(isPreset);
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    const uint32_t current = static_cast<uint32_t>(Morva::kCurrentVersion);
    const bool ok = saveFile(folder + "/bank", seed(false, false, 0)) &&
                    saveFile(folder + "/bank-current", seed(false, true, current)) &&
                    saveFile(folder + "/bank-old", seed(false, true, kOldVersion)) &&
                    saveFile(folder + "/program", seed(true, false, 0)) &&
                    saveFile(folder + "/program-old", seed(true, true, kOldVersion));
    return ok ? 0 : 1;
}
#endif
