#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Whole-file reads and writes for preset, bank and state files.
namespace HostFiles
{
// Larger files are refused rather than read.
inline constexpr size_t kMaxFileSize = size_t(256) << 20;

// False for a missing path, anything but a regular file, or one above the limit.
bool readFile(const char* path, std::vector<uint8_t>& bytes);
// True only when every byte reached the file and it closed cleanly.
bool writeFile(const char* path, const std::vector<uint8_t>& bytes);
} // namespace HostFiles
