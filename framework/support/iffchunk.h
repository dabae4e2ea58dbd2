#pragma once

#include "iffhelpers.h"

#include <cstdint>

class CFile;

// A chunk of an IFF-style file: 4-byte id, 32-bit length, then `length` payload bytes. It
// knows its byte order and reads and writes its own header. Readers are given the bytes
// present and answer how many they consumed, 0 when the chunk does not fit in them;
// writers answer how many bytes they produced, −1 when the room is too small.
class IFFChunk
{
public:
    static constexpr uint64_t kHeaderSize = 8;

    IFFChunk() = default;
    explicit IFFChunk(const char* id);
    IFFChunk(const IFFChunk&) = default;
    IFFChunk& operator=(const IFFChunk&) = default;
    virtual ~IFFChunk() = default;

    virtual const IFFID& getID() const { return id; }
    virtual uint32_t getLength() const { return length; }
    virtual void setLength(uint32_t newLength) { length = newLength; }
    // Reads the header at the file's position and leaves the position where the chunk begins.
    virtual int64_t readChunkHeader(CFile* file);
    virtual int64_t writeChunkHeader(CFile* file);
    virtual int64_t readChunkHeader(const uint8_t* bytes, uint64_t size);
    virtual int64_t writeChunkHeader(uint8_t* bytes, uint64_t room);
    // The payload bytes this chunk writes.
    virtual uint64_t getDataSize();
    virtual int64_t read(const uint8_t* bytes, uint64_t size);
    // The whole chunk at the file's position, sized by its header and the bytes the file holds.
    virtual int64_t read(CFile* file);
    virtual int64_t write(uint8_t* bytes, uint64_t room);
    // Writes only a chunk that encodes to exactly getDataSize() + 8 bytes; 0 otherwise.
    virtual int64_t write(CFile* file);
    virtual void setIsLittleEndian(bool littleEndian) { isLittleEndian = littleEndian; }
    virtual bool getIsLittleEndian() const { return isLittleEndian; }
    virtual int32_t readIFFID(const uint8_t* bytes, IFFID& value) const;
    virtual int32_t readUInt16(const uint8_t* bytes, uint16_t& value) const;
    virtual int32_t readUInt32(const uint8_t* bytes, uint32_t& value) const;
    virtual int32_t writeIFFID(const IFFID& value, uint8_t* bytes) const;
    virtual int32_t writeUInt16(uint16_t value, uint8_t* bytes) const;
    virtual int32_t writeUInt32(uint32_t value, uint8_t* bytes) const;
    virtual bool checkIsLittleEndian(const IFFID& chunkID) const;
    virtual bool shouldReverseChunkID() const;

    void setID(const IFFID& newID) { id = newID; }
    void setID(const char* text) { setIFFID(text, id); }

protected:
    // The header and `length` bytes fit in `size`: the bound every reader checks first.
    bool fits(uint64_t size) const { return kHeaderSize + length <= size; }

    bool isLittleEndian = false;
    IFFID id{};
    uint32_t length = 0;
};
