#pragma once

#include <cstddef>
#include <cstdint>

// Compiled-in documents are stored scrambled so they do not show as plain text in the
// module. Header-only: the build tool that scrambles them cannot link this library, whose
// own sources it generates.

namespace xmlscramble
{
// Each byte is offset by a hash of its position: no byte's key waits on the one before, so a
// first open descrambles the whole layout many bytes at a time.
inline uint8_t key(size_t position)
{
    uint32_t x = static_cast<uint32_t>(position) ^ 0x6D6F7276u;
    x *= 0x9E3779B1u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    return static_cast<uint8_t>(x >> 24);
}
} // namespace xmlscramble

inline void XMLScramble(uint8_t* data, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        data[i] = static_cast<uint8_t>(data[i] + xmlscramble::key(i));
}

inline void XMLDescramble(uint8_t* data, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        data[i] = static_cast<uint8_t>(data[i] - xmlscramble::key(i));
}
