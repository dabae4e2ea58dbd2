// Writes the engine's saw, triangle and sine tables, band-limited level by level, as the
// little-endian floats the engine copies in place of building them.
//
//   make-bandlimited-waves <bandlimited.bin>

#include "cq7bandlimited.h"

#include <cstdio>

namespace
{
BandLimitedWaves waves;
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <bandlimited.bin>\n", argv[0]);
        return 2;
    }
    buildBandLimitedWaves(waves);
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file)
        return std::perror(argv[1]), 1;
    const bool written = std::fwrite(&waves, sizeof waves, 1, file) == 1;
    return std::fclose(file) == 0 && written ? 0 : 1;
}
