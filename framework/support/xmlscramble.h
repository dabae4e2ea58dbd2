#pragma once

#include <cstddef>
#include <cstdint>

// Compiled-in documents are stored scrambled so they do not show as plain text in the
// module. Header-only: the build tool that scrambles them cannot link this library, whose
// own sources it generates.

namespace xmlscramble
{
// A fixed xorshift stream; each byte is offset by the next value.
class KeyStream
{
public:
    uint8_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<uint8_t>(state >> 24);
    }

private:
    uint32_t state = 0x6D6F7276u;
};
} // namespace xmlscramble

inline void XMLScramble(uint8_t* data, size_t length)
{
    xmlscramble::KeyStream key;
    for (size_t i = 0; i < length; ++i)
        data[i] = static_cast<uint8_t>(data[i] + key.next());
}

inline void XMLDescramble(uint8_t* data, size_t length)
{
    xmlscramble::KeyStream key;
    for (size_t i = 0; i < length; ++i)
        data[i] = static_cast<uint8_t>(data[i] - key.next());
}
