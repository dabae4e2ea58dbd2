#pragma once

#include <array>
#include <cstdint>

// Four-character chunk ids, numbers in either byte order and MIDI variable-length numbers.
// Each reader and writer answers the number of bytes it read or wrote.

using IFFID = std::array<uint8_t, 4>;

// The largest number four variable-length bytes hold.
constexpr uint32_t kMaxVarLen = 0x0FFFFFFF;

constexpr bool isEven(uint64_t n)
{
    return (n & 1) == 0;
}

constexpr uint64_t makeEven(uint64_t n)
{
    return n + (n & 1);
}

void setIFFID(const uint8_t* source, IFFID& id);
// A text shorter than four characters is padded with blanks, as chunk ids are.
void setIFFID(const char* text, IFFID& id);
IFFID makeIFFID(const char* text);

// As unsigned big-endian numbers: −1, 0 or 1.
int32_t compareIFFID(const IFFID& a, const IFFID& b);
int32_t compareIFFID(const IFFID& a, const char* b);
int32_t compareIFFID(const char* a, const IFFID& b);

int32_t readBigEndianIFFID(const uint8_t* in, IFFID& id);
int32_t writeBigEndianIFFID(const IFFID& id, uint8_t* out);
int32_t readLittleEndianIFFID(const uint8_t* in, IFFID& id);
int32_t writeLittleEndianIFFID(const IFFID& id, uint8_t* out);

int32_t readBigEndianUInt16(const uint8_t* in, uint16_t& value);
int32_t writeBigEndianUInt16(uint16_t value, uint8_t* out);
int32_t readLittleEndianUInt16(const uint8_t* in, uint16_t& value);
int32_t writeLittleEndianUInt16(uint16_t value, uint8_t* out);
int32_t readBigEndianUInt32(const uint8_t* in, uint32_t& value);
int32_t writeBigEndianUInt32(uint32_t value, uint8_t* out);
int32_t readLittleEndianUInt32(const uint8_t* in, uint32_t& value);
int32_t writeLittleEndianUInt32(uint32_t value, uint8_t* out);

// 1 to 4 bytes; a value above kMaxVarLen is written as kMaxVarLen.
int32_t writeVarLen(uint32_t value, uint8_t* out);
int32_t varLenSize(uint32_t value);
// Reads at most `available` bytes and never more than four; 0 when the number does not
// end within them.
int32_t readVarLen(const uint8_t* in, uint64_t available, uint32_t& value);
