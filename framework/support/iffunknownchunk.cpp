#include "iffunknownchunk.h"

#include <algorithm>
#include <cstddef>

int64_t IFFUnknownChunk::read(const uint8_t* bytes, uint64_t size)
{
    data.clear();
    if (readChunkHeader(bytes, size) == 0 || !fits(size))
        return 0;
    data.assign(bytes + kHeaderSize, bytes + kHeaderSize + length);
    return static_cast<int64_t>(kHeaderSize + length);
}

int64_t IFFUnknownChunk::write(uint8_t* bytes, uint64_t room)
{
    const uint64_t total = kHeaderSize + length;
    if (!bytes || room < total)
        return -1;
    writeChunkHeader(bytes, room);
    // A payload shorter than the length (none read yet) leaves zeros, not stale memory.
    const size_t copied = std::min<uint64_t>(data.size(), length);
    std::copy(data.begin(), data.begin() + static_cast<ptrdiff_t>(copied), bytes + kHeaderSize);
    std::fill(bytes + kHeaderSize + copied, bytes + total, 0);
    return static_cast<int64_t>(total);
}
