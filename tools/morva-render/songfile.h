#pragma once

#include "filecontents.h"
#include "smf.h"

#include <cstdint>
#include <string>

// How much of a MIDI file morva-render takes in. The size is checked before anything is
// read, the events are counted as they are read.
struct SongFileLimits
{
    uint64_t maxBytes = kMaxFileContentsSize;
    uint64_t maxEvents = SMF::kDefaultMaxEvents;
};

// Reads a Standard MIDI file into an empty `smf`; false with a message for the user that
// names the file and what is wrong with it.
bool readSongFile(const std::string& path, SMF& smf, std::string& error, const SongFileLimits& limits = {});
