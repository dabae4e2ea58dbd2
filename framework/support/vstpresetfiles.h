#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AudioEffectX;

// A bank or program image of the effect in chunk form, header included; null when the
// effect has none or its programs are not chunks.
std::unique_ptr<uint8_t[]> saveBuffer(AudioEffectX* effect, bool isPreset, size_t& length);

// Loads a bank (either form) or a program (either form) into the effect. A bank must carry
// the first accepted identifier (the effect's own when the list is empty), a program the
// effect's own. Nothing is read past size; short or foreign data answers false and changes
// nothing.
bool loadBuffer(AudioEffectX* effect, bool isPreset, const uint8_t* data, size_t size,
                const std::vector<int32_t>* identifiers);

// Writes saveBuffer's image; an existing file is replaced only once the new one is
// complete. False when there was nothing to write or it could not be written.
bool saveVSTFile(AudioEffectX* effect, bool isPreset, const std::string& path);

// A program or bank file, whichever its header says, through loadBuffer.
bool loadVSTFile(AudioEffectX* effect, const std::string& path, bool isPreset,
                 const std::vector<int32_t>* identifiers);

// Gives the path this extension in place of any it has.
void appendExtensionIfNeeded(std::string& path, const std::string& extension);
