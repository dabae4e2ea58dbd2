#pragma once

#include "bytevector.h"
#include "iffchunk.h"

#include <array>
#include <string>
#include <vector>

// One item of a SoundDiver library: twelve header bytes held as read (the second the prefix
// mark, the middle four a number in the file's byte order), then tagged records, each a tag
// byte, a variable-length count and that many bytes.
//
// Every record kind read is written back, in the order it was read, so an item read and
// written again comes out as it went in; kinds set without being read follow in the
// order 1, 3, 2, 4, 5, 6.
class SoundDiverItemChunk : public IFFChunk
{
public:
    enum Tag : uint8_t
    {
        kTagText1 = 1,
        kTagText2 = 2,
        kTagData = 3,
        kTagNumbers = 4,
        kTagText5 = 5,
        kTagText6 = 6,
    };
    static constexpr uint8_t kPrefixMark = 0xFF;
    static constexpr uint32_t kItemHeaderSize = 12;
    static constexpr uint32_t kEntrySize = 6;

    SoundDiverItemChunk() = default;

    using IFFChunk::read;
    using IFFChunk::write;

    virtual void clear();
    // The bytes write() encodes, less the chunk header: every item can go through a file.
    uint64_t getDataSize() override;
    // The chunk's size (length + 8). 0 for an item that lies about its size: shorter than
    // its header bytes, longer than the bytes given, or with a record running past its end.
    int64_t read(const uint8_t* bytes, uint64_t size) override;
    // The bytes written, a zero pad byte included where the records end odd; −1 without room.
    int64_t write(uint8_t* bytes, uint64_t room) override;

    bool hasPrefixMark() const { return itemBytes[1] == kPrefixMark; }

    std::array<uint8_t, 4> itemBytes{};
    uint32_t itemNumber = 0;
    std::array<uint8_t, 4> moreItemBytes{};
    std::string text1;
    std::string text2;
    // Without its terminating zero, which the record holds.
    std::string prefix;
    ByteVector data;
    std::vector<uint32_t> numbers;
    std::string text5;
    std::string text6;

private:
    std::vector<uint8_t> encode() const;
    bool readRecord(uint8_t tag, const uint8_t* payload, uint32_t size);
    bool isHeld(uint8_t tag) const;
    void appendRecord(uint8_t tag, std::vector<uint8_t>& out) const;

    // The kinds in the order they were read.
    std::vector<uint8_t> order;
    // The two bytes before each number, held as read; numbers added later have zeros.
    std::vector<std::array<uint8_t, 2>> numberLeads;
};
