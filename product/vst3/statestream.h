#pragma once

// The byte form of the component state in the host's stream: a magic word, a version and
// the length of the state dictionary, then the dictionary as a binary property list. All
// numbers are little-endian.

#include "pluginterfaces/base/ibstream.h"

#include <cstdint>
#include <vector>

namespace StateStream
{
inline constexpr uint8_t kMagic[4] = {'M', 'r', 'v', 'S'};
inline constexpr uint32_t kVersion = 1;
inline constexpr uint32_t kHeaderSize = 12;
inline constexpr uint32_t kMaxLength = 64u * 1024u * 1024u;

bool write(Steinberg::IBStream* stream, const std::vector<uint8_t>& dictionary);
// False for a short, foreign or oversized stream; the output is then left empty.
bool read(Steinberg::IBStream* stream, std::vector<uint8_t>& dictionary);
} // namespace StateStream
