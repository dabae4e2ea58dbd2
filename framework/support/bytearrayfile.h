#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Source text for bytes to be compiled into a program: a definition file holding them as a
// constant array `name` with its size constant `k<name>Size`, and a declaration file
// declaring both. The including code supplies `Byte` and `size_t`. Appending adds a further
// array to both files without a second banner.

// The array is named after the input file without its extension. False when the input is
// missing or empty, or when the output could not be written; a missing input is never made.
bool writeBinaryFileToByteArrayFile(const std::string& inputPath, const std::string& definitionPath,
                                    const std::string& declarationPath, bool append);

// False, writing nothing, for no bytes; false when either file could not be opened or written.
bool writeBufferToByteArrayFile(const uint8_t* bytes, size_t size, const std::string& definitionPath,
                                const std::string& declarationPath, const std::string& name, bool append);
