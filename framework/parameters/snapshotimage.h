#pragma once

#include "parameterhandler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Snapshots of handlers written out as bytes, so that handlers filled at build time can be
// restored in a new process without filling them again. The form is the build machine's own
// (little-endian) and carries no type set: whoever reads it names the set each snapshot is for.
std::vector<uint8_t> writeSnapshotImage(const std::vector<ParameterHandler::Snapshot>& snapshots);

// False, with `snapshots` empty, for bytes that are not a whole image: every count and length
// is checked against the bytes present before it is used.
bool readSnapshotImage(const uint8_t* data, size_t size, std::vector<ParameterHandler::Snapshot>& snapshots);
