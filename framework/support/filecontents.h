#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Far above any preset or bank; keeps a wrong path from pulling a huge file into memory.
inline constexpr size_t kMaxFileContentsSize = 64 * 1024 * 1024;

// Reads the whole of a regular file (symbolic links are followed) of at most `maxSize`
// bytes. Folders, FIFOs and devices answer false without blocking. On failure `data`
// is left as it was.
bool readFileContents(const std::string& path, std::vector<uint8_t>& data,
                      size_t maxSize = kMaxFileContentsSize);

// Replaces the file at `path` by `size` bytes as AtomicFile does (atomicfile.h): a reader
// sees the old contents or the new ones; a link is written through; an existing file keeps
// its mode; what is not a regular file is refused. On failure the old file is untouched,
// no temporary file is left and errno says why.
bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t size);
