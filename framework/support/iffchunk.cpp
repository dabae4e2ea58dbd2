/*
 * Reads and writes a chunk's header, an id followed by a length at byte 4, in memory or in a
 * CFile. The CFile versions fill or empty a byte buffer and leave the layout to the memory
 * versions. isLittleEndian picks the byte order in the integer helpers; reading a header can set
 * it, and later reads and writes follow it.
 */
#include "iffchunk.h"

#include "cfile.h"

#include <memory>
#include <vector>

IFFChunk::IFFChunk(const char* text)
{
    setIFFID(text, id);
}

int64_t IFFChunk::readChunkHeader(CFile* file)
{
    if (!file)
        return 0;
    const int64_t start = file->getPosition();
    uint8_t header[kHeaderSize];
    const uint64_t got = file->read(header, kHeaderSize);
    // The position is put back whether or not the header was complete, so this only peeks and
    // read(CFile*) can then take header and data together from the same place.
    file->seek(kFileSeekFromStart, start);
    return got == kHeaderSize ? readChunkHeader(header, kHeaderSize) : 0;
}

int64_t IFFChunk::writeChunkHeader(CFile* file)
{
    uint8_t header[kHeaderSize];
    if (!file || writeChunkHeader(header, kHeaderSize) != static_cast<int64_t>(kHeaderSize))
        return 0;
    return file->write(header, kHeaderSize) == kHeaderSize ? static_cast<int64_t>(kHeaderSize) : 0;
}

int64_t IFFChunk::readChunkHeader(const uint8_t* bytes, uint64_t size)
{
    if (!bytes || size < kHeaderSize)
        return 0;
    IFFID read;
    readBigEndianIFFID(bytes, read);
    // The id is read big-endian first because it decides the byte order. The flag must be set
    // before the length is read, since readUInt32 depends on it.
    if (checkIsLittleEndian(read))
    {
        isLittleEndian = true;
        if (shouldReverseChunkID())
            readLittleEndianIFFID(bytes, read);
    }
    id = read;
    readUInt32(bytes + 4, length);
    return kHeaderSize;
}

int64_t IFFChunk::writeChunkHeader(uint8_t* bytes, uint64_t room)
{
    if (!bytes || room < kHeaderSize)
        return -1;
    if (isLittleEndian && shouldReverseChunkID())
        writeLittleEndianIFFID(id, bytes);
    else
        writeBigEndianIFFID(id, bytes);
    writeUInt32(length, bytes + 4);
    return kHeaderSize;
}

uint64_t IFFChunk::getDataSize()
{
    return length;
}

int64_t IFFChunk::read(const uint8_t* bytes, uint64_t size)
{
    return readChunkHeader(bytes, size);
}

int64_t IFFChunk::read(CFile* file)
{
    if (readChunkHeader(file) != static_cast<int64_t>(kHeaderSize))
        return 0;
    const uint64_t fileSize = file->getSize();
    const int64_t position = file->getPosition();
    const uint64_t total = kHeaderSize + length;
    // Checking the position first keeps the subtraction from wrapping. With size 100 and position
    // 90, a total of 20 exceeds the 10 bytes left and gives 0 before a buffer of the claimed
    // length is allocated.
    if (position < 0 || static_cast<uint64_t>(position) > fileSize || total > fileSize - position)
        return 0;
    std::vector<uint8_t> buffer(total);
    if (file->read(buffer.data(), total) != total)
        return 0;
    return read(buffer.data(), total);
}

int64_t IFFChunk::write(uint8_t* bytes, uint64_t room)
{
    return writeChunkHeader(bytes, room);
}

int64_t IFFChunk::write(CFile* file)
{
    if (!file)
        return 0;
    const uint64_t size = getDataSize() + kHeaderSize;
    std::vector<uint8_t> buffer(size);
    // The file is written only when the memory writer reports the full size, so a short count
    // leaves the file unchanged.
    if (write(buffer.data(), size) != static_cast<int64_t>(size))
        return 0;
    return file->write(buffer.data(), size) == size ? static_cast<int64_t>(size) : 0;
}

int32_t IFFChunk::readIFFID(const uint8_t* bytes, IFFID& value) const
{
    return isLittleEndian ? readLittleEndianIFFID(bytes, value) : readBigEndianIFFID(bytes, value);
}

int32_t IFFChunk::readUInt16(const uint8_t* bytes, uint16_t& value) const
{
    return isLittleEndian ? readLittleEndianUInt16(bytes, value) : readBigEndianUInt16(bytes, value);
}

int32_t IFFChunk::readUInt32(const uint8_t* bytes, uint32_t& value) const
{
    return isLittleEndian ? readLittleEndianUInt32(bytes, value) : readBigEndianUInt32(bytes, value);
}

int32_t IFFChunk::writeIFFID(const IFFID& value, uint8_t* bytes) const
{
    return isLittleEndian ? writeLittleEndianIFFID(value, bytes) : writeBigEndianIFFID(value, bytes);
}

int32_t IFFChunk::writeUInt16(uint16_t value, uint8_t* bytes) const
{
    return isLittleEndian ? writeLittleEndianUInt16(value, bytes) : writeBigEndianUInt16(value, bytes);
}

int32_t IFFChunk::writeUInt32(uint32_t value, uint8_t* bytes) const
{
    return isLittleEndian ? writeLittleEndianUInt32(value, bytes) : writeBigEndianUInt32(value, bytes);
}

// With this answer readChunkHeader leaves isLittleEndian as it was.
bool IFFChunk::checkIsLittleEndian(const IFFID&) const
{
    return false;
}

bool IFFChunk::shouldReverseChunkID() const
{
    return false;
}
