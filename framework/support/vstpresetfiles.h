#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class AudioEffectX;

// A bank or program image of the effect in chunk form, header included; null when the
// effect has none or its programs are not chunks.
std::unique_ptr<uint8_t[]> saveBuffer(AudioEffectX* effect, bool isPreset, size_t& length);

// Loads a bank (either form) or a program (either form) into the effect. A bank must carry
// the first accepted identifier (the effect's own when the list is empty), a program the
// effect's own. Nothing is read past size; short or foreign data answers false.
bool loadBuffer(AudioEffectX* effect, bool isPreset, const uint8_t* data, size_t size,
                const std::vector<int32_t>* identifiers);
