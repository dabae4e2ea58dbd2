#pragma once

#include "zqcnv.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Standard MIDI files with the synthesizer's sound dumps, laid out by hand from the file
// format and the dump's byte table.
namespace zqfixture
{
using Bytes = std::vector<uint8_t>;

// A single-sound dump, counted from its manufacturer byte; `bytes` replaces single bytes.
inline Bytes dump(const std::string& name, const std::map<int, uint8_t>& bytes = {}, size_t size = 400)
{
    Bytes out(size, 0);
    out[0] = zqcnv::kZqManufacturer;
    out[1] = zqcnv::kZqModel;
    out[3] = zqcnv::kZqSoundDump;
    for (size_t i = 0; i < 16 && i < name.size(); ++i)
        out[369 + i] = uint8_t(name[i]);
    for (size_t i = name.size(); i < 16; ++i)
        out[369 + i] = ' ';
    for (const auto& [at, value] : bytes)
        out[size_t(at)] = value;
    out.back() = 0xF7;
    return out;
}

inline void varLen(Bytes& out, uint32_t value)
{
    uint8_t groups[5];
    int count = 0;
    do
        groups[count++] = uint8_t(value & 0x7F);
    while (value >>= 7);
    while (count--)
        out.push_back(uint8_t(groups[count] | (count ? 0x80 : 0)));
}

// A track event: its delta time, then the bytes as they stand in the file.
inline void event(Bytes& track, uint32_t delta, const Bytes& bytes)
{
    varLen(track, delta);
    track.insert(track.end(), bytes.begin(), bytes.end());
}

inline void sysex(Bytes& track, const Bytes& data)
{
    varLen(track, 0);
    track.push_back(0xF0);
    varLen(track, uint32_t(data.size()));
    track.insert(track.end(), data.begin(), data.end());
}

inline void endOfTrack(Bytes& track)
{
    event(track, 0, {0xFF, 0x2F, 0x00});
}

inline void put32(Bytes& out, uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// A format 1 file of the given tracks' events.
inline Bytes midiFile(const std::vector<Bytes>& tracks)
{
    Bytes out{'M', 'T', 'h', 'd'};
    put32(out, 6);
    out.insert(out.end(), {0, 1, 0, uint8_t(tracks.size()), 0, 96});
    for (const Bytes& track : tracks)
    {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        put32(out, uint32_t(track.size()));
        out.insert(out.end(), track.begin(), track.end());
    }
    return out;
}

// `count` dumps named "Sound <n>" over `trackCount` tracks, each track ended.
inline Bytes dumpFile(int count, int trackCount = 1)
{
    std::vector<Bytes> tracks(static_cast<size_t>(trackCount));
    for (int n = 0; n < count; ++n)
        sysex(tracks[size_t(n * trackCount / count)], dump("Sound " + std::to_string(n)));
    for (Bytes& track : tracks)
        endOfTrack(track);
    return midiFile(tracks);
}
} // namespace zqfixture
