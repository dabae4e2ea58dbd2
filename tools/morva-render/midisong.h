#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SMF;

// A Standard MIDI file laid out on the sample clock: the channel messages the instrument
// plays, each at its frame, and the tempo map behind the host's time information.
class MidiSong
{
public:
    // The instrument reads channels 1 to 4 (its parts) and 5 (all parts).
    static constexpr uint8_t kLastChannel = 4;
    static constexpr double kLongestSeconds = 3600.0;

    struct Message
    {
        uint64_t frame;
        uint8_t bytes[3];
    };

    struct Position
    {
        double ppq;
        double tempo;
        double barStartPpq;
        int32_t numerator;
        int32_t denominator;
    };

    // Formats 0 and 1; false with a reason for anything else, a song longer than an hour
    // included.
    bool load(const SMF& smf, double sampleRate, std::string& error);

    // Where the song stands at a frame, also past its end.
    Position positionAt(uint64_t frame) const;

    std::vector<Message> messages;
    // The frame of the song's last event, end of track included.
    uint64_t lengthFrames = 0;
    // Channel messages on channels the instrument does not read, and other events left out.
    size_t skippedChannelMessages = 0;

private:
    struct TempoSegment
    {
        uint64_t tick;
        double seconds;
        double secondsPerTick;
    };
    struct Meter
    {
        uint64_t tick;
        int32_t numerator;
        int32_t denominator;
    };

    double secondsAt(uint64_t tick) const;

    double sampleRate = 44100.0;
    // Ticks per quarter note; for SMPTE time, the ticks a quarter note at 120 BPM spans.
    double ticksPerQuarter = 96.0;
    std::vector<TempoSegment> tempoMap;
    std::vector<Meter> meters;
};
