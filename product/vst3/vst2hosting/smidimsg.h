#pragma once

#include <cstddef>
#include <cstdint>

// One MIDI message of a host-wide list, addressed to the plug-in whose master index is its
// destination, or to every plug-in when the destination is negative.
struct SMidiMsg
{
    unsigned char bytes[4];
    uint64_t reserved; // carried with the message, not read here
    int64_t destination;
};

static_assert(sizeof(SMidiMsg) == 24);
static_assert(offsetof(SMidiMsg, reserved) == 8);
static_assert(offsetof(SMidiMsg, destination) == 16);
