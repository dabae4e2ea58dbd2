#pragma once

#include "plugininfo.h"

#include <cstdint>

// The product's identity (plugininfo.h, which the product supplies) in the forms hosts and
// stored files read.

// A four-character code as hosts and stored files read it: the first character in the top byte.
constexpr int32_t fourCharCode(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr int32_t fourCharCode(const char (&code)[4])
{
    return fourCharCode(code[0], code[1], code[2], code[3]);
}

inline constexpr int32_t kPlugInUniqueID = fourCharCode(kPlugInUniqueIDChars);
// The maker's code in the state dictionary.
inline constexpr int32_t kPlugInManufacturerCode = fourCharCode(kPlugInManufacturerChars);
// One byte each for major, minor and patch, as VST 2.4 hosts show it.
inline constexpr int32_t kPlugInVersion = (kPlugInVersionMajor << 16) | (kPlugInVersionMinor << 8) | kPlugInVersionPatch;
static_assert(kPlugInVersionMinor < 256 && kPlugInVersionPatch < 256, "each part of the version is one byte");
