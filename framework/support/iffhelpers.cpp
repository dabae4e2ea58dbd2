#include "iffhelpers.h"

#include <algorithm>

void setIFFID(const uint8_t* source, IFFID& id)
{
    std::copy(source, source + 4, id.begin());
}

void setIFFID(const char* text, IFFID& id)
{
    id.fill(' ');
    for (size_t i = 0; text && i < 4 && text[i]; ++i)
        id[i] = static_cast<uint8_t>(text[i]);
}

IFFID makeIFFID(const char* text)
{
    IFFID id;
    setIFFID(text, id);
    return id;
}

int32_t compareIFFID(const IFFID& a, const IFFID& b)
{
    for (size_t i = 0; i < 4; ++i)
    {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

int32_t compareIFFID(const IFFID& a, const char* b)
{
    return compareIFFID(a, makeIFFID(b));
}

int32_t compareIFFID(const char* a, const IFFID& b)
{
    return compareIFFID(makeIFFID(a), b);
}

int32_t readBigEndianIFFID(const uint8_t* in, IFFID& id)
{
    std::copy(in, in + 4, id.begin());
    return 4;
}

int32_t writeBigEndianIFFID(const IFFID& id, uint8_t* out)
{
    std::copy(id.begin(), id.end(), out);
    return 4;
}

int32_t readLittleEndianIFFID(const uint8_t* in, IFFID& id)
{
    std::reverse_copy(in, in + 4, id.begin());
    return 4;
}

int32_t writeLittleEndianIFFID(const IFFID& id, uint8_t* out)
{
    std::reverse_copy(id.begin(), id.end(), out);
    return 4;
}

int32_t readBigEndianUInt16(const uint8_t* in, uint16_t& value)
{
    value = static_cast<uint16_t>(in[0] << 8 | in[1]);
    return 2;
}

int32_t writeBigEndianUInt16(uint16_t value, uint8_t* out)
{
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
    return 2;
}

int32_t readLittleEndianUInt16(const uint8_t* in, uint16_t& value)
{
    value = static_cast<uint16_t>(in[1] << 8 | in[0]);
    return 2;
}

int32_t writeLittleEndianUInt16(uint16_t value, uint8_t* out)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    return 2;
}

int32_t readBigEndianUInt32(const uint8_t* in, uint32_t& value)
{
    value = static_cast<uint32_t>(in[0]) << 24 | static_cast<uint32_t>(in[1]) << 16 |
            static_cast<uint32_t>(in[2]) << 8 | static_cast<uint32_t>(in[3]);
    return 4;
}

int32_t writeBigEndianUInt32(uint32_t value, uint8_t* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    return 4;
}

int32_t readLittleEndianUInt32(const uint8_t* in, uint32_t& value)
{
    value = static_cast<uint32_t>(in[3]) << 24 | static_cast<uint32_t>(in[2]) << 16 |
            static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[0]);
    return 4;
}

int32_t writeLittleEndianUInt32(uint32_t value, uint8_t* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    return 4;
}

int32_t varLenSize(uint32_t value)
{
    value = std::min(value, kMaxVarLen);
    int32_t size = 1;
    while (value >>= 7)
        ++size;
    return size;
}

int32_t writeVarLen(uint32_t value, uint8_t* out)
{
    value = std::min(value, kMaxVarLen);
    const int32_t size = varLenSize(value);
    for (int32_t i = 0; i < size; ++i)
    {
        const uint8_t group = static_cast<uint8_t>((value >> (7 * (size - 1 - i))) & 0x7F);
        out[i] = i + 1 < size ? (group | 0x80) : group;
    }
    return size;
}

int32_t readVarLen(const uint8_t* in, uint64_t available, uint32_t& value)
{
    uint32_t result = 0;
    for (int32_t i = 0; i < 4 && static_cast<uint64_t>(i) < available; ++i)
    {
        result = result << 7 | (in[i] & 0x7F);
        if ((in[i] & 0x80) == 0)
        {
            value = result;
            return i + 1;
        }
    }
    return 0;
}
