// Designs the 68 built-in wavetables in the harmonic domain and writes them as one file of
// 68 tables × 64 waves × 256 little-endian floats. A wave holds seven mip levels of 128, 64,
// 32, 16, 8, 4 and 2 samples; every level is synthesized from the wave's one spectrum, cut
// below the level's own Nyquist, so the levels of a wave differ only in their top harmonics.

#include "wavetablecatalogue.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace wavetables;

// Headroom left for the truncated levels, whose peaks can rise above the full wave's.
constexpr double kLevelCeiling = 1.7;

// One table, 64 waves × 256 floats: each wave (unless the table keeps relative loudness)
// brought to a level-0 peak of 1, then one scale for the table so its loudest wave peaks at 1
// and no level of any wave passes the ceiling.
std::vector<double> buildTable(int table)
{
    std::vector<double> out(kWaves * kWaveFloats);
    double loudest = 0.0;
    double highest = 0.0;
    for (int w = 0; w < kWaves; ++w)
    {
        Levels levels = synthesize(design(table, w));
        const double peak0 = peakOf(levels, 0, 128);
        const double peakAll = peakOf(levels, 0, kWaveFloats);
        double gain = 1.0;
        if (!keepsRelativeLoudness(table) && peak0 > 0.0)
            gain = std::min(1.0 / peak0, kLevelCeiling / peakAll);
        for (int i = 0; i < kWaveFloats; ++i)
            out[w * kWaveFloats + i] = levels[i] * gain;
        loudest = std::max(loudest, peak0 * gain);
        highest = std::max(highest, peakAll * gain);
    }
    if (loudest > 0.0)
    {
        const double scale = std::min(1.0 / loudest, kLevelCeiling / highest);
        for (double& v : out)
            v *= scale;
    }
    return out;
}

bool writeFile(const std::string& path, const std::vector<float>& data)
{
    std::vector<unsigned char> bytes(data.size() * 4);
    for (size_t i = 0; i < data.size(); ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, &data[i], 4);
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<unsigned char>(bits >> (8 * b));
    }
    // A build interrupted half-way must not leave a file that looks finished.
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <wavetables.bin>\n", argv[0]);
        return 2;
    }
    std::vector<float> data;
    data.reserve(static_cast<size_t>(kTables) * kWaves * kWaveFloats);
    for (int table = 0; table < kTables; ++table)
    {
        for (double v : buildTable(table))
            data.push_back(static_cast<float>(v));
    }
    if (!writeFile(argv[1], data))
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
