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
    const bool written = !std::ferror(f);
    return std::fclose(f) == 0 && written;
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

constexpr const char* kUsage =
    "usage: render-wavetables FOLDER\n"
    "Writes one WAV file (16-bit mono, 44100 Hz) per built-in wavetable into FOLDER: a four-second\n"
    "sweep through the table's 64 waves at 110 Hz. Files of the same names are replaced. FOLDER is\n"
    "made when it does not exist, but not its parent folders.\n"
    "\n"
    "  -h, --help   show this text\n";

int fail(const std::string& message, int code = 1)
{
    std::fprintf(stderr, "render-wavetables: %s\n", message.c_str());
    if (code == 2)
        std::fputs("Try 'render-wavetables --help' for more information.\n", stderr);
    return code;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "-h" || first == "--help")
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2)
        return fail(argc < 2 ? "no folder given" : "one folder at a time", 2);
    if (first.size() > 1 && first[0] == '-')
        return fail("unknown option " + first, 2);

    const std::filesystem::path folder = first;
    std::error_code error;
    if (std::filesystem::exists(folder, error))
    {
        if (!std::filesystem::is_directory(folder, error))
            return fail("cannot write into " + first + ": it is not a folder");
    }
    else
    {
        // Like morva-render -o: the place the files go must exist, bar the last step, so a
        // mistyped path is not built up silently.
        const std::filesystem::path parent = folder.parent_path();
        if (!parent.empty() && !std::filesystem::is_directory(parent, error))
            return fail("cannot write into " + first + ": there is no folder " + parent.string());
        if (!std::filesystem::create_directory(folder, error))
            return fail("cannot make the folder " + first + ": " + error.message());
        std::printf("render-wavetables: made the folder %s\n", first.c_str());
    }
    for (int table = 0; table < kNumWavetables; ++table)
    {
        const std::filesystem::path path = folder / fileName(table);
        if (!writeWav(path, renderSweep(table)))
            return fail("cannot write " + path.string());
    }
    std::printf("render-wavetables: wrote %d files to %s\n", kNumWavetables,
                std::filesystem::absolute(folder, error).c_str());
    return 0;
}
