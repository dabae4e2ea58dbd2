#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Stored files and host chunks are big-endian whatever the machine is: every field goes
// through these, never through a cast of the buffer.

inline uint32_t readBigEndian32(const uint8_t* data)
{
    return (static_cast<uint32_t>(data[0]) << 24) | (static_cast<uint32_t>(data[1]) << 16) |
           (static_cast<uint32_t>(data[2]) << 8) | static_cast<uint32_t>(data[3]);
}

inline void writeBigEndian32(uint8_t* data, uint32_t value)
{
    data[0] = static_cast<uint8_t>(value >> 24);
    data[1] = static_cast<uint8_t>(value >> 16);
    data[2] = static_cast<uint8_t>(value >> 8);
    data[3] = static_cast<uint8_t>(value);
}

inline float readBigEndianFloat(const uint8_t* data)
{
    return std::bit_cast<float>(readBigEndian32(data));
}

inline void writeBigEndianFloat(uint8_t* data, float value)
{
    writeBigEndian32(data, std::bit_cast<uint32_t>(value));
}
