#include "statestream.h"

#include <algorithm>
#include <cstring>

namespace
{
using Steinberg::int32;

// Streams may hand over less than asked for; only a read that gives nothing ends it.
bool readFully(Steinberg::IBStream* stream, uint8_t* data, size_t size)
{
    while (size > 0)
    {
        int32 got = 0;
        const auto ask = static_cast<int32>(std::min<size_t>(size, 1u << 20));
        if (stream->read(data, ask, &got) != Steinberg::kResultOk || got <= 0 || got > ask)
            return false;
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool writeFully(Steinberg::IBStream* stream, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        int32 written = 0;
        const auto ask = static_cast<int32>(std::min<size_t>(size, 1u << 20));
        if (stream->write(const_cast<uint8_t*>(data), ask, &written) != Steinberg::kResultOk ||
            written <= 0 || written > ask)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void putLittleEndian32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getLittleEndian32(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}
} // namespace

namespace StateStream
{
bool write(Steinberg::IBStream* stream, const std::vector<uint8_t>& dictionary)
{
    if (!stream || dictionary.empty() || dictionary.size() > kMaxLength)
        return false;
    uint8_t header[kHeaderSize];
    std::memcpy(header, kMagic, sizeof(kMagic));
    putLittleEndian32(header + 4, kVersion);
    putLittleEndian32(header + 8, static_cast<uint32_t>(dictionary.size()));
    return writeFully(stream, header, sizeof(header)) &&
           writeFully(stream, dictionary.data(), dictionary.size());
}

bool read(Steinberg::IBStream* stream, std::vector<uint8_t>& dictionary)
{
    dictionary.clear();
    if (!stream)
        return false;
    uint8_t header[kHeaderSize];
    if (!readFully(stream, header, sizeof(header)) || std::memcmp(header, kMagic, sizeof(kMagic)) != 0 ||
        getLittleEndian32(header + 4) != kVersion)
        return false;
    const uint32_t length = getLittleEndian32(header + 8);
    if (length == 0 || length > kMaxLength)
        return false;
    // Grown as the bytes arrive, so a stream that only claims a large state costs nothing.
    constexpr size_t kPiece = 64 * 1024;
    size_t done = 0;
    while (done < length)
    {
        const size_t piece = std::min<size_t>(kPiece, length - done);
        dictionary.resize(done + piece);
        if (!readFully(stream, dictionary.data() + done, piece))
        {
            dictionary.clear();
            return false;
        }
        done += piece;
    }
    return true;
}
} // namespace StateStream
