#pragma once

#include "parameterhandler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Snapshots of handlers written out as bytes, so that handlers filled at build time can be
// restored in a new process without filling them again. The form is the build machine's own
// (little-endian) and carries no type set: whoever reads it names the set each snapshot is for.
std::vector<uint8_t> writeSnapshotImage(const std::vector<ParameterHandler::Snapshot>& snapshots);

// Reads such bytes in place, one snapshot at a time, so that restoring from them copies
// nothing first. The bytes must outlive the reader.
class SnapshotImage
{
public:
    // False, with no snapshot, for bytes that are not a whole image: every count and length is
    // checked against the bytes present before it is used.
    bool open(const uint8_t* data, size_t size);
    size_t size() const { return views.size(); }
    // The n-th snapshot into `into` (its set left as it was), reusing its storage; false for
    // an n the image does not have. A view points into the image's bytes.
    bool read(size_t n, ParameterHandler::SnapshotView& into) const;
    bool read(size_t n, ParameterHandler::Snapshot& into) const;

private:
    std::vector<ParameterHandler::SnapshotView> views;
};
