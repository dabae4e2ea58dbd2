#pragma once

#include "propertylist.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AudioEffectX;

// Audio-unit preset files: a property list around a program or bank image of saveBuffer,
// with the instrument's type, identifier and maker, and the program's name.

inline constexpr int32_t kAUPresetVersion = 9;
inline constexpr int32_t kAUPresetType = 0x61756D75; // 'aumu'
// The longest name taken from a file, in bytes.
inline constexpr size_t kAUPresetNameBytes = 31;

// A 32-bit signed number; reading answers -1 when the key holds none.
bool addNumToDictionary(PropertyList& dictionary, const std::string& key, int32_t value);
int32_t getNumFromDictionary(const PropertyList& dictionary, const std::string& key);

// A new preset dictionary around the image, put into the slot; false for no slot and no
// data. A name that is no plain UTF-8 is stored in a form that is.
bool saveAUData(PropertyList* dictionary, const uint8_t* data, size_t length, const std::string& name);
bool saveAUState(AudioEffectX* effect, PropertyList* dictionary, bool isPreset);
// Binary form; an existing file is replaced only once the new one is complete.
bool saveAUFile(AudioEffectX* effect, const std::string& path, bool isPreset);
std::unique_ptr<uint8_t[]> writeAUFormatToBuffer(const uint8_t* data, size_t length, const std::string& name,
                                                 size_t& size);

// The image ("Processor State" before "data") of a preset of this instrument, whose
// identifier is the first of `identifiers` when given, else the instrument's own; null
// (size 0) for anything else. The name, when present, is cut to 31 bytes.
std::unique_ptr<uint8_t[]> loadAUData(const PropertyList& dictionary, const std::vector<int32_t>* identifiers,
                                      size_t& size, std::string& name);
// XML or binary.
std::unique_ptr<uint8_t[]> readAUFormatFromBuffer(const uint8_t* bytes, size_t length,
                                                  const std::vector<int32_t>* identifiers, size_t& size,
                                                  std::string& name);
std::unique_ptr<uint8_t[]> readAUFormat(const std::string& path, const std::vector<int32_t>* identifiers,
                                        size_t& size, std::string& name);
// A program image goes into the current program, a bank image into the bank.
bool loadAUFile(AudioEffectX* effect, const std::string& path, bool isPreset,
                const std::vector<int32_t>* identifiers);
