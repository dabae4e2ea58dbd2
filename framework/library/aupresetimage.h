#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The property-list form of a program shared by the audio-unit preset and bank codecs.
namespace AUPresetImage
{
// A copy of the embedded block of a preset of this instrument and the preset's name; null
// when the image holds none.
std::unique_ptr<uint8_t[]> read(const uint8_t* image, uint64_t size, uint64_t& dataSize, std::string& name);
// A new image of the block under the name, or null.
std::unique_ptr<uint8_t[]> write(const uint8_t* block, uint64_t blockSize, const std::string& name,
                                 uint64_t& size);
} // namespace AUPresetImage
