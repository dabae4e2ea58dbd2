// Any bytes handed in as a bank of the sibling product either import whole or change
// nothing, and leave the instrument whole.
//
// The input: a form byte (bit 0: into the current program only), then the bank image.
//
// Built with MORVA_WRITE_SEEDS it instead writes an image for the current program and one
// for the whole bank.

#include "morvainstance.h"
#include "siblingbankimport.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    morvaEffect();
    if (size < 1)
        return 0;
    const bool currentOnly = data[0] & 1;
    // A copy of exactly the image, so reading past it is caught.
    std::vector<uint8_t> image(data + 1, data + size);
    const std::string before = morva().getCurrentProgram()->getName();
    const bool imported = importStrovelinBank(&morva(), image.data(), image.size(), currentOnly);
    if (!imported)
        check(morva().getCurrentProgram()->getName() == before);
    checkMorva();
    return 0;
}

#ifdef MORVA_WRITE_SEEDS
#include <cstring>
#include <string>

namespace
{
void putUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> image(bool currentOnly)
{
    std::vector<uint8_t> bytes{static_cast<uint8_t>(currentOnly ? 1 : 0)};
    const int programs = currentOnly ? 1 : Morva::kNumPrograms;
    for (int i = 0; i < programs; ++i)
    {
        const uint32_t values = i == 0 ? 140 : 0;
        putUInt32(bytes, values * 4);
        for (uint32_t j = 0; j < values; ++j)
        {
            const float value = 0.25f;
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            putUInt32(bytes, bits);
        }
        bytes.insert(bytes.end(), values * 4, 0);
    }
    for (int i = 0; i < programs; ++i)
    {
        const std::string name = "Sibling " + std::to_string(i);
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
    }
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    return saveFile(folder + "/bank", image(false)) && saveFile(folder + "/current", image(true)) ? 0 : 1;
}
#endif
