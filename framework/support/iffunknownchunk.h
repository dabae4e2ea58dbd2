#pragma once

#include "iffchunk.h"

#include <vector>

// A chunk kept as it stands: its payload as raw bytes.
class IFFUnknownChunk : public IFFChunk
{
public:
    using IFFChunk::read;
    using IFFChunk::write;

    int64_t read(const uint8_t* bytes, uint64_t size) override;
    int64_t write(uint8_t* bytes, uint64_t room) override;

    const std::vector<uint8_t>& getData() const { return data; }

private:
    std::vector<uint8_t> data;
};
