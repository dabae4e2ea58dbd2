#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A growable byte sequence with what building, comparing, printing and cutting up MIDI
// messages needs. Every operation stays inside the bytes it is given or holds.
class ByteVector
{
public:
    // Matches any byte on either side of a comparison.
    static constexpr uint8_t kWildcard = 0xF1;

    ByteVector() = default;
    ByteVector(const uint8_t* bytes, size_t count);
    // count bytes from position on; 0 means up to the end. Clipped to what other holds.
    ByteVector(const ByteVector& other, size_t position, size_t count);
    ByteVector(const ByteVector&) = default;
    ByteVector& operator=(const ByteVector&) = default;
    virtual ~ByteVector() = default;

    virtual void push_back(uint8_t byte);
    virtual void push_back(const uint8_t* bytes, size_t count);
    virtual void push_back(const ByteVector& other, size_t position, size_t count);
    // The value's lowest count 7-bit groups, most significant first; groups beyond its width are 0.
    virtual void push_back7bit(uint32_t value, int32_t count);
    // This vector from its start against other from index on (count 0: to other's end).
    // −1 or 1 at the first difference; 1 when this ends first, −1 when other does.
    virtual int32_t compare(const ByteVector& other, size_t index, size_t count) const;
    virtual int32_t compare(const uint8_t* bytes, size_t count) const;
    // At most room bytes; answers how many were copied.
    virtual size_t copyToBuffer(uint8_t* buffer, size_t room) const;
    virtual std::unique_ptr<uint8_t[]> createBuffer(size_t& size) const;
    virtual std::string createHexString() const;
    virtual void push_backHex(const std::string& text);
    // Cuts the bytes into single messages; a message cut off at the end is left out, as is
    // a system-exclusive message without its F7.
    virtual void split(std::vector<ByteVector>& out) const;
    virtual void print() const;

    size_t size() const { return bytes.size(); }
    bool empty() const { return bytes.empty(); }
    const uint8_t* data() const { return bytes.data(); }
    uint8_t operator[](size_t index) const { return bytes[index]; }
    void clear() { bytes.clear(); }
    bool operator==(const ByteVector& other) const { return bytes == other.bytes; }

protected:
    std::vector<uint8_t> bytes;
};
