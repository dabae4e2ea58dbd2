// Writes one 16-bit mono WAV per built-in wavetable into a folder: a sweep through the
// table's 64 waves at a fixed note, read from the 128-sample level of each wave.

#include "cq7tables.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr double kSeconds = 4.0;
constexpr double kFrequency = 110.0;
constexpr double kGain = 0.7;

double readLevelZero(const float* wave, double phase)
{
    const double x = phase * 128.0;
    const int i = static_cast<int>(x) & 127;
    const double f = x - std::floor(x);
    return wave[i] + (wave[(i + 1) & 127] - wave[i]) * f;
}

std::vector<int16_t> renderSweep(int table)
{
    const int count = static_cast<int>(kSeconds * kRate);
    std::vector<int16_t> out(count);
    double phase = 0.0;
    for (int n = 0; n < count; ++n)
    {
        const double position = 63.0 * n / (count - 1);
        const int wave = std::min(static_cast<int>(position), 62);
        const double fade = position - wave;
        const double a = readLevelZero(getWave(table, wave), phase);
        const double b = readLevelZero(getWave(table, wave + 1), phase);
        const double s = std::clamp((a + (b - a) * fade) * kGain, -1.0, 1.0);
        out[n] = static_cast<int16_t>(std::lround(s * 32767.0));
        phase += kFrequency / kRate;
        phase -= std::floor(phase);
    }
    return out;
}

void put(std::FILE* f, uint32_t value, int bytes)
{
    for (int b = 0; b < bytes; ++b)
        std::fputc(static_cast<int>((value >> (8 * b)) & 0xff), f);
}

bool writeWav(const std::filesystem::path& path, const std::vector<int16_t>& samples)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    put(f, 36 + dataSize, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put(f, 16, 4);
    put(f, 1, 2); // PCM
    put(f, 1, 2); // mono
    put(f, kRate, 4);
    put(f, kRate * 2, 4);
    put(f, 2, 2);
    put(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    put(f, dataSize, 4);
    for (int16_t s : samples)
        put(f, static_cast<uint16_t>(s), 2);
    return std::fclose(f) == 0;
}

std::string fileName(int table)
{
    std::string name = kWavetableName[table];
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    for (char& c : name)
    {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '+')
            c = '_';
    }
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", table);
    return prefix + name + ".wav";
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (int table = 0; table < kNumWavetables; ++table)
    {
        const std::filesystem::path path = folder / fileName(table);
        if (!writeWav(path, renderSweep(table)))
        {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
