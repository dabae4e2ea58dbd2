#include "wavwriter.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kBytesPerSample = 4;
// The float subformat of an extensible header.
constexpr std::array<uint8_t, 16> kFloatSubformat = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                      0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr int32_t kMaxChannels = 0xFFFF / kBytesPerSample;

void put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putID(std::vector<uint8_t>& out, const char* id)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(id[i]));
}

std::string reasonFor(const std::string& path, int error)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    if (error == ENOENT && !folder.empty() && !std::filesystem::is_directory(folder, ignored))
        return "there is no folder " + folder.string();
    return std::strerror(error);
}
} // namespace

WavWriter::~WavWriter()
{
    discard();
}

uint32_t WavWriter::channelMask(int32_t count)
{
    if (count <= 2)
        return count == 1 ? 0x4 : 0x3; // centre; front left and right
    // Front, back, front-of-centre, side, top front and top back pairs.
    static constexpr uint32_t kPairs[] = {0x3, 0x30, 0xC0, 0x600, 0x5000, 0x28000};
    uint32_t mask = 0;
    for (int32_t pair = 0; pair < count / 2 && pair < static_cast<int32_t>(std::size(kPairs)); ++pair)
        mask |= kPairs[pair];
    return mask;
}

bool WavWriter::open(const std::string& newPath, int32_t channelCount, int32_t rate, std::string& error)
{
    discard();
    if (channelCount <= 0 || channelCount > kMaxChannels || rate <= 0)
    {
        error = "cannot write " + newPath + ": a WAV file holds 1 to " + std::to_string(kMaxChannels) +
                " channels";
        return false;
    }
    if (!replacement.open(newPath))
    {
        error = "cannot write " + newPath + ": " +
                (replacement.error() == ENOENT ? reasonFor(newPath, ENOENT) : replacement.reason());
        return false;
    }
    // The stream has a descriptor of its own; the replacement keeps its own until commit.
    const int fd = ::fcntl(replacement.descriptor(), F_DUPFD_CLOEXEC, 0);
    file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file)
    {
        error = "cannot write " + newPath + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        replacement.discard();
        return false;
    }
    path = newPath;
    channels = channelCount;
    sampleRate = rate;
    framesWritten = 0;
    if (!writeHeader())
    {
        error = "cannot write " + path + ": " + std::strerror(errno);
        discard();
        return false;
    }
    return true;
}

bool WavWriter::writeHeader()
{
    const bool extensible = channels > 2;
    const uint32_t blockAlign = static_cast<uint32_t>(channels) * kBytesPerSample;
    const uint64_t dataBytes = framesWritten * blockAlign;
    // Readers expect the extension size field whenever the format is not integer PCM. sox
    // reads the extensible part and then looks for that field a second time, so the
    // extensible header carries two spare bytes for it (zero: nothing follows).
    const uint32_t extension = extensible ? 24 : 0;
    const uint32_t formatSize = 18 + extension;
    const uint32_t headerSize = 12 + (8 + formatSize) + 12 + 8;

    std::vector<uint8_t> header;
    putID(header, "RIFF");
    put32(header, static_cast<uint32_t>(headerSize - 8 + dataBytes));
    putID(header, "WAVE");
    putID(header, "fmt ");
    put32(header, formatSize);
    put16(header, extensible ? kFormatExtensible : kFormatFloat);
    put16(header, static_cast<uint32_t>(channels));
    put32(header, static_cast<uint32_t>(sampleRate));
    put32(header, static_cast<uint32_t>(sampleRate) * blockAlign);
    put16(header, blockAlign);
    put16(header, kBytesPerSample * 8);
    put16(header, extension);
    if (extensible)
    {
        put16(header, kBytesPerSample * 8); // valid bits
        put32(header, channelMask(channels));
        for (uint8_t byte : kFloatSubformat)
            header.push_back(byte);
        put16(header, 0);
    }
    putID(header, "fact");
    put32(header, 4);
    put32(header, static_cast<uint32_t>(framesWritten));
    putID(header, "data");
    put32(header, static_cast<uint32_t>(dataBytes));
    return std::fseek(file, 0, SEEK_SET) == 0 &&
           std::fwrite(header.data(), 1, header.size(), file) == header.size();
}

bool WavWriter::write(const float* samples, uint64_t frames, std::string& error)
{
    if (!file)
    {
        error = "no WAV file is open";
        return false;
    }
    const uint64_t blockAlign = static_cast<uint64_t>(channels) * kBytesPerSample;
    if (frames > kMaxDataBytes / blockAlign - framesWritten)
    {
        error = "cannot write " + path + ": a WAV file holds at most 4 GiB of samples; render " +
                "the stereo mix or at a lower rate";
        return false;
    }
    const size_t count = static_cast<size_t>(frames * static_cast<uint64_t>(channels));
    size_t written = 0;
    if constexpr (std::endian::native == std::endian::little)
    {
        written = std::fwrite(samples, sizeof(float), count, file);
    }
    else
    {
        std::vector<uint32_t> swapped(count);
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t bits = std::bit_cast<uint32_t>(samples[i]);
            swapped[i] = bits >> 24 | (bits >> 8 & 0xFF00) | (bits << 8 & 0xFF0000) | bits << 24;
        }
        written = std::fwrite(swapped.data(), sizeof(uint32_t), count, file);
    }
    if (written != count)
    {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    framesWritten += frames;
    return true;
}

bool WavWriter::close(std::string& error)
{
    if (!file)
        return true;
    errno = 0;
    bool ok = writeHeader() && std::fflush(file) == 0;
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    if (!ok)
    {
        error = "cannot finish " + path + ": " + std::strerror(errno ? errno : EIO);
        replacement.discard();
        return false;
    }
    if (!replacement.commit())
    {
        error = "cannot finish " + path + ": " + replacement.reason();
        return false;
    }
    return true;
}

void WavWriter::discard()
{
    if (file)
    {
        std::fclose(file);
        file = nullptr;
    }
    replacement.discard();
}
