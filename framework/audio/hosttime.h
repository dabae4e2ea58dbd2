#pragma once

#include <cmath>
#include <cstdint>

// The host's transport as the engine reads it, whatever interface it came through: filled
// once per block where the host's own record is read, and moved on by the frames of each
// piece a block is rendered in.
struct HostTime
{
    static constexpr double kDefaultTempo = 120.0;

    // Playing with a usable position: the positions below are the host's.
    bool playing = false;
    // Beats per minute, always finite and within 1..999.
    double tempo = kDefaultTempo;
    // Quarter notes, and samples, from the start of the song.
    double ppqPosition = 0.0;
    double samplePosition = 0.0;

    // The one rule for a host's tempo: one that is not finite or not above 0 counts as
    // 120 BPM, and no tempo is taken beyond 1..999, so no loop depends on the host's timing.
    static double cleanTempo(double bpm)
    {
        if (!std::isfinite(bpm) || !(bpm > 0.0))
            return kDefaultTempo;
        bpm = bpm < 999.0 ? bpm : 999.0;
        return bpm < 1.0 ? 1.0 : bpm;
    }

    static HostTime make(bool transportPlaying, double bpm, double ppq, double samples)
    {
        HostTime t;
        t.playing = transportPlaying && std::isfinite(ppq) && std::isfinite(samples);
        t.tempo = cleanTempo(bpm);
        t.ppqPosition = ppq;
        t.samplePosition = samples;
        return t;
    }

    // Moves on by frames at a rate (Hz, above 0).
    void advance(int64_t frames, double rate)
    {
        samplePosition += double(frames);
        ppqPosition += double(frames) * tempo / (60.0 * rate);
    }
};
