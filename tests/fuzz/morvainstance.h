#pragma once

#include "morva.h"

#include <cstdint>
#include <string>
#include <vector>

// The instrument itself, as a VST 2.4 host finds it: made through the module's entry,
// opened (so it holds the default bank), given a rate and a block size and started. Its
// home folders are a fresh temporary folder, removed at exit.
inline constexpr VstInt32 kFuzzBlockSize = 128;

AEffect* morvaEffect();
Morva& morva();
// The temporary folder the instrument's home folders point into, set as the home folders
// on the first call.
const std::string& morvaHome();
VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f);
// What the host answers for audioMasterGetTime; null for a host without a transport.
VstTimeInfo*& hostTime();

void check(bool condition);
// Every input must leave a program the bank has, every value of the current program and
// of the globals finite and inside its row's range, and the bank's shape.
void checkMorva(AEffect* effect = morvaEffect());

// Whole files for the seed writers.
bool saveFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The chunk the host would get now.
std::vector<uint8_t> currentChunk(bool isPreset);
