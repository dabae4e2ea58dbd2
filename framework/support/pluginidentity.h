#pragma once

#include <cstdint>

// A four-character code as hosts and stored files read it: the first character in the top byte.
constexpr int32_t fourCharCode(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

// What hosts and stored files know the instrument by.
inline constexpr const char* kPlugInName = "Morva";
inline constexpr const char* kPlugInVendor = "Corvane";
inline constexpr int32_t kPlugInVersion = 0x10800;
inline constexpr int32_t kPlugInUniqueID = fourCharCode('M', 'r', 'v', 'a');
inline constexpr int32_t kPlugInNumOutputs = 8;

// The maker's code in the state dictionary, and the name the preferences are kept under.
inline constexpr int32_t kPlugInManufacturerCode = fourCharCode('C', 'r', 'v', 'n');
inline constexpr const char* kPlugInPreferenceDomain = "com.corvane.morva";
inline constexpr const char* kPlugInVersionText = "1.8.0";
