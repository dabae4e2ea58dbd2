#include "bytevector.h"

#include <algorithm>
#include <cstring>

ByteVector::ByteVector(const uint8_t* source, size_t count)
{
    if (source && count)
        bytes.assign(source, source + count);
}

ByteVector::ByteVector(const ByteVector& other, size_t position, size_t count)
{
    push_back(other, position, count);
}

void ByteVector::push_back(uint8_t byte)
{
    bytes.push_back(byte);
}

void ByteVector::push_back(const uint8_t* source, size_t count)
{
    if (!source || count == 0)
        return;
    if (source >= bytes.data() && source < bytes.data() + bytes.size())
    {
        // Growing would move the bytes being copied.
        const std::vector<uint8_t> copy(source, source + count);
        push_back(copy.data(), count);
        return;
    }
    bytes.reserve(bytes.size() + count);
    for (size_t i = 0; i < count; ++i)
        push_back(source[i]);
}

void ByteVector::push_back(const ByteVector& other, size_t position, size_t count)
{
    if (position >= other.size())
        return;
    const size_t available = other.size() - position;
    const size_t taken = count == 0 ? available : std::min(count, available);
    // Copied first: other may be this vector.
    const std::vector<uint8_t> source(other.bytes.begin() + static_cast<ptrdiff_t>(position),
                                      other.bytes.begin() + static_cast<ptrdiff_t>(position + taken));
    for (uint8_t byte : source)
        push_back(byte);
}

void ByteVector::push_back7bit(uint32_t value, int32_t count)
{
    for (int32_t group = count - 1; group >= 0; --group)
    {
        const uint64_t shift = 7 * static_cast<uint64_t>(group);
        push_back(shift < 32 ? static_cast<uint8_t>((value >> shift) & 0x7F) : 0);
    }
}

int32_t ByteVector::compare(const ByteVector& other, size_t index, size_t count) const
{
    if (index > other.size())
        return -1;
    if (count == 0)
        count = other.size() - index;
    for (size_t i = 0; i < count; ++i)
    {
        if (i >= size())
            return 1;
        if (index + i >= other.size())
            return -1;
        const uint8_t mine = bytes[i];
        const uint8_t theirs = other.bytes[index + i];
        if (mine == kWildcard || theirs == kWildcard || mine == theirs)
            continue;
        return mine < theirs ? -1 : 1;
    }
    return 0;
}

int32_t ByteVector::compare(const uint8_t* source, size_t count) const
{
    return compare(ByteVector(source, count), 0, count);
}

size_t ByteVector::copyToBuffer(uint8_t* buffer, size_t room) const
{
    const size_t count = std::min(room, bytes.size());
    if (buffer && count)
        std::memcpy(buffer, bytes.data(), count);
    return buffer ? count : 0;
}

std::unique_ptr<uint8_t[]> ByteVector::createBuffer(size_t& size) const
{
    size = bytes.size();
    auto buffer = std::make_unique<uint8_t[]>(size);
    if (size)
        std::memcpy(buffer.get(), bytes.data(), size);
    return buffer;
}

std::string ByteVector::createHexString() const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes)
    {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

namespace
{
// Only ASCII digits count, whatever the locale thinks of bytes above 7F.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

void ByteVector::push_backHex(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const int high = hexDigit(text[i]);
        if (high < 0)
            continue;
        const int low = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
        if (low < 0)
        {
            push_back(static_cast<uint8_t>(high));
        }
        else
        {
            push_back(static_cast<uint8_t>(high << 4 | low));
            ++i;
        }
    }
}

void ByteVector::split(std::vector<ByteVector>& out) const
{
    out.clear();
    ByteVector exclusive;
    size_t position = 0;
    while (position < bytes.size())
    {
        const uint8_t byte = bytes[position];
        size_t step = 1;
        if ((byte >= 0x80 && byte <= 0xBF) || (byte >= 0xE0 && byte <= 0xEF) || byte == 0xF2)
            step = 3;
        else if ((byte >= 0xC0 && byte <= 0xDF) || byte == 0xF3)
            step = 2;

        if (step > 1)
        {
            if (bytes.size() - position < step)
                break;
            out.emplace_back(*this, position, step);
        }
        else if (byte == 0xF0)
        {
            exclusive.clear();
            exclusive.push_back(byte);
        }
        else if (byte == 0xF7)
        {
            exclusive.push_back(byte);
            out.push_back(exclusive);
            exclusive.clear();
        }
        else if (byte >= 0xF1)
        {
            out.emplace_back(&bytes[position], 1);
        }
        else
        {
            exclusive.push_back(byte);
        }
        position += step;
    }
}

void ByteVector::print() const {}
