#pragma once

#include "iffchunk.h"
#include "iffunknownchunk.h"

#include <vector>

// The sections of a SoundDiver library file other than its items. A file whose first four
// bytes read "MROF" is little-endian: its form id and form type are stored reversed and
// every number of every chunk is little-endian; other chunk ids are compared as they stand.

// The form header: "FORM", its length and the form type "SSLB".
class SoundDiverFormChunk : public IFFChunk
{
public:
    SoundDiverFormChunk();

    using IFFChunk::read;
    using IFFChunk::write;

    uint64_t getDataSize() override { return 4; }
    // 12 for an "SSLB" form, else 0; a form read earlier leaves no byte order behind.
    int64_t read(const uint8_t* bytes, uint64_t size) override;
    int64_t write(uint8_t* bytes, uint64_t room) override;
    bool checkIsLittleEndian(const IFFID& chunkID) const override;
    bool shouldReverseChunkID() const override { return isLittleEndian; }

    IFFID formType{};
};

// The library header, "LHDR" of 54 or 58 bytes: three numbers (the second the number of
// items) and raw bytes, all held as read.
class SoundDiverLHDRChunk : public IFFChunk
{
public:
    static constexpr uint32_t kShortLength = 54;
    static constexpr uint32_t kLongLength = 58;
    static constexpr uint32_t kNumbersSize = 12;

    SoundDiverLHDRChunk();

    using IFFChunk::read;
    using IFFChunk::write;

    // length + 8, or 0 (length left 0) for another chunk or one that does not fit.
    int64_t read(const uint8_t* bytes, uint64_t size) override;
    // 0 for a header that holds none (length 0).
    int64_t write(uint8_t* bytes, uint64_t room) override;

    uint32_t firstNumber = 0;
    uint32_t itemCount = 0;
    uint32_t thirdNumber = 0;
    std::vector<uint8_t> rawBytes;
};

// The section behind the library header, kept as raw bytes; its id is not checked.
class SoundDiverWSEQChunk : public IFFUnknownChunk
{
public:
    SoundDiverWSEQChunk() { setID("WSEQ"); }
};
