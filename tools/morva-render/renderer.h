#pragma once

#include "renderoptions.h"

#include <cstdint>
#include <cstdio>
#include <string>

class MidiSong;
class Vst2Host;
class WavWriter;

// Plays a song through a loaded plug-in block by block, with the host's time information
// following the song's tempo map, and writes every block to the WAV file. After the song
// it renders on until every output has been silent for kSilenceSeconds, or for the tail
// limit at most.
class Renderer
{
public:
    static constexpr double kSilenceSeconds = 0.5;
    static constexpr float kSilenceLevel = 3.2e-5f; // −90 dB
    // Songs and renders shorter than this show no progress line.
    static constexpr double kProgressAfterSeconds = 5.0;

    // The WAV file must be open with the channel count channelsFor() answers.
    bool render(Vst2Host& host, const MidiSong& song, const RenderOptions& options, WavWriter& wav,
                std::string& error);
    static int32_t channelsFor(int32_t pluginOutputs, RenderOptions::Outputs outputs);

    // Where the progress line goes; none when null.
    std::FILE* progress = stderr;
    uint64_t framesRendered = 0;
    size_t messagesSent = 0;
};
