/*
 * Reads and writes the two header chunks of a SoundDiver library. The form finds the byte order
 * from its first four bytes, and SoundDiverFile hands it on to the library header before that is
 * read. Both check id, length and room before they touch the bytes behind the chunk header.
 */
#include "sounddiverchunks.h"

#include <algorithm>

SoundDiverFormChunk::SoundDiverFormChunk() : IFFChunk("FORM")
{
    setIFFID("SSLB", formType);
    // Counts the form type alone; SoundDiverFile::write sets the full length once all sections are
    // out.
    length = 4;
}

bool SoundDiverFormChunk::checkIsLittleEndian(const IFFID& chunkID) const
{
    return compareIFFID(chunkID, "MROF") == 0;
}

int64_t SoundDiverFormChunk::read(const uint8_t* bytes, uint64_t size)
{
    length = 0;
    isLittleEndian = false;
    if (!bytes || size < 12 || readChunkHeader(bytes, size) == 0)
        return 0;
    readIFFID(bytes + 8, formType);
    // Another form type answers 0 yet keeps length and byte order, which SoundDiverFile::read goes
    // on to use.
    return compareIFFID(formType, "SSLB") == 0 ? 12 : 0;
}

int64_t SoundDiverFormChunk::write(uint8_t* bytes, uint64_t room)
{
    if (!bytes || room < 12)
        return -1;
    writeChunkHeader(bytes, room);
    writeIFFID(formType, bytes + 8);
    return 12;
}

SoundDiverLHDRChunk::SoundDiverLHDRChunk() : IFFChunk("LHDR") {}

int64_t SoundDiverLHDRChunk::read(const uint8_t* bytes, uint64_t size)
{
    length = 0;
    if (readChunkHeader(bytes, size) == 0)
        return 0;
    if (compareIFFID(id, "LHDR") != 0 || (length != kShortLength && length != kLongLength) || !fits(size))
    {
        length = 0;
        return 0;
    }
    readUInt32(bytes + 8, firstNumber);
    readUInt32(bytes + 12, itemCount);
    readUInt32(bytes + 16, thirdNumber);
    // A length of 54 leaves 42 raw bytes behind the three numbers, 58 leaves 46.
    rawBytes.assign(bytes + 8 + kNumbersSize, bytes + kHeaderSize + length);
    return kHeaderSize + length;
}

int64_t SoundDiverLHDRChunk::write(uint8_t* bytes, uint64_t room)
{
    if (length == 0)
        return 0;
    // A length under 12 would make the raw size computed below wrap around.
    if (!bytes || length < kNumbersSize || room < kHeaderSize + length)
        return -1;
    writeChunkHeader(bytes, room);
    writeUInt32(firstNumber, bytes + 8);
    writeUInt32(itemCount, bytes + 12);
    writeUInt32(thirdNumber, bytes + 16);
    // Raw bytes missing from a header made here are written as zeros.
    uint8_t* raw = bytes + 8 + kNumbersSize;
    const size_t rawSize = length - kNumbersSize;
    const size_t copied = std::min(rawBytes.size(), rawSize);
    std::copy_n(rawBytes.begin(), copied, raw);
    std::fill(raw + copied, raw + rawSize, 0);
    return kHeaderSize + length;
}
