#pragma once

#include "iffchunk.h"

// The header chunk of a Standard MIDI file.
class MTHdChunk : public IFFChunk
{
public:
    MTHdChunk();

    using IFFChunk::read;
    using IFFChunk::write;

    // Answers length + 8 for any chunk that fits; only an "MThd" chunk of at least six
    // bytes sets the fields.
    int64_t read(const uint8_t* bytes, uint64_t size) override;
    int64_t write(uint8_t* bytes, uint64_t room) override;

    uint16_t format = 0;
    uint16_t trackCount = 0;
    // Ticks per quarter note, or SMPTE frames and ticks per frame when bit 15 is set.
    uint16_t division = 96;
};
