#include "mthdchunk.h"

#include <algorithm>

namespace
{
constexpr uint32_t kFieldsSize = 6;
}

MTHdChunk::MTHdChunk() : IFFChunk("MThd")
{
    length = kFieldsSize;
}

int64_t MTHdChunk::read(const uint8_t* bytes, uint64_t size)
{
    if (readChunkHeader(bytes, size) == 0 || !fits(size))
        return 0;
    if (compareIFFID(id, "MThd") == 0)
    {
        if (length < kFieldsSize)
            return 0;
        readUInt16(bytes + 8, format);
        readUInt16(bytes + 10, trackCount);
        readUInt16(bytes + 12, division);
    }
    return static_cast<int64_t>(kHeaderSize + length);
}

int64_t MTHdChunk::write(uint8_t* bytes, uint64_t room)
{
    const uint64_t total = kHeaderSize + std::max(length, kFieldsSize);
    if (!bytes || room < total)
        return -1;
    writeChunkHeader(bytes, room);
    writeUInt16(format, bytes + 8);
    writeUInt16(trackCount, bytes + 10);
    writeUInt16(division, bytes + 12);
    std::fill(bytes + 14, bytes + total, 0);
    return static_cast<int64_t>(total);
}
