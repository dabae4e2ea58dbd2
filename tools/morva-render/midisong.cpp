/*
 * Converts a parsed MIDI file from ticks to sample frames. load merges the tracks into one list
 * ordered by tick, builds the tempo and meter maps from it, and then goes through the list again
 * to place the channel messages with the finished map. secondsAt turns ticks into seconds for
 * load, and positionAt goes the other way for the renderer. Both rely on the maps having an entry
 * at tick 0, which load puts there, so positions may be asked for only after a successful load.
 */
#include "midisong.h"

#include "smf.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kDefaultMicrosecondsPerQuarter = 500000;

// Points into the SMF, so it is good only while load runs.
struct Timed
{
    uint64_t tick;
    const Event* event;
};
} // namespace

// Starts by clearing the results of an earlier call, so one object can load several songs. After a
// failure there are no messages and the length is 0.
bool MidiSong::load(const SMF& smf, double rate, std::string& error)
{
    messages.clear();
    tempoMap.clear();
    meters.clear();
    lengthFrames = 0;
    skippedChannelMessages = 0;
    sampleRate = rate;

    if (smf.header.format > 1)
    {
        error =
            "format " + std::to_string(smf.header.format) + " files (independent sequences) are not played";
        return false;
    }
    const uint16_t division = smf.header.division;
    double smpteSecondsPerTick = 0.0;
    if (division & 0x8000)
    {
        // Frames per second as a negative byte (29 is 30 drop-frame), then ticks per frame.
        const int framesPerSecond = 256 - (division >> 8);
        const int ticksPerFrame = division & 0xFF;
        if (ticksPerFrame == 0 || (framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 &&
                                   framesPerSecond != 30))
        {
            error = "its SMPTE time division is not valid";
            return false;
        }
        const double frames = framesPerSecond == 29 ? 30000.0 / 1001.0 : framesPerSecond;
        smpteSecondsPerTick = 1.0 / (frames * ticksPerFrame);
        ticksPerQuarter = 0.5 / smpteSecondsPerTick;
    }
    else if (division == 0)
    {
        error = "its time division is 0";
        return false;
    }
    else
    {
        ticksPerQuarter = division;
    }

    std::vector<Timed> timed;
    uint64_t lastTick = 0;
    for (const auto& track : smf.tracks)
    {
        // Delta times count from the previous event of the same track, so each track sums its own
        // from 0.
        uint64_t tick = 0;
        for (size_t i = 0; i < track->getEventCount(); ++i)
        {
            const Event* event = track->getEvent(i);
            tick += event->getDeltaTime();
            timed.push_back({tick, event});
        }
        lastTick = std::max(lastTick, tick);
    }
    // Events of one tick keep their track order, and tracks their file order.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const Timed& a, const Timed& b) { return a.tick < b.tick; });

    auto secondsPerTick = [&](uint32_t microsecondsPerQuarter) {
        return smpteSecondsPerTick > 0.0 ? smpteSecondsPerTick
                                         : microsecondsPerQuarter / 1e6 / ticksPerQuarter;
    };
    // These defaults hold until the file says otherwise: 120 BPM and 4/4. An event at tick 0
    // replaces its default.
    tempoMap.push_back({0, 0.0, secondsPerTick(kDefaultMicrosecondsPerQuarter)});
    meters.push_back({0, 4, 4});
    for (const Timed& item : timed)
    {
        const Event& event = *item.event;
        // Status, type and three data bytes, highest first.
        if (event.isMeta(0x51) && event.size() == 5)
        {
            const uint32_t microseconds = static_cast<uint32_t>(event[2]) << 16 | event[3] << 8 | event[4];
            // A tempo of 0 would give segments of no duration, and positionAt divides by the
            // seconds per tick. With SMPTE division ticks have a fixed length, so tempo events
            // change nothing.
            if (microseconds == 0 || smpteSecondsPerTick > 0.0)
                continue;
            const TempoSegment& last = tempoMap.back();
            // Has to be computed before the pop below, which ends the life of the segment that
            // last refers to. With 96 ticks per quarter at 120 BPM, a change at tick 384 starts at
            // 384 * 0.0052083 = 2 seconds. Of several changes at one tick, the last one wins.
            const double seconds = last.seconds + (item.tick - last.tick) * last.secondsPerTick;
            if (tempoMap.back().tick == item.tick)
                tempoMap.pop_back();
            tempoMap.push_back({item.tick, seconds, secondsPerTick(microseconds)});
        }
        else if (event.isMeta(0x58) && event.size() >= 4 && event[2] > 0 && event[3] <= 6)
        {
            if (meters.back().tick == item.tick)
                meters.pop_back();
            meters.push_back({item.tick, event[2], 1 << event[3]});
        }
    }

    // Needs the complete tempo map, hence the separate passes over the events.
    const double songSeconds = secondsAt(lastTick);
    if (songSeconds > kLongestSeconds)
    {
        error = "it lasts longer than an hour";
        return false;
    }
    lengthFrames = static_cast<uint64_t>(std::llround(songSeconds * sampleRate));

    for (const Timed& item : timed)
    {
        const Event& event = *item.event;
        const uint8_t status = event.getStatus();
        // Meta and system events are dropped here without being counted as skipped.
        if (status < 0x80 || status >= 0xF0)
            continue;
        if ((status & 0x0F) > kLastChannel)
        {
            ++skippedChannelMessages;
            continue;
        }
        // The list is in tick order, so messages come out in frame order, which the renderer
        // relies on when it takes them block by block.
        Message message{static_cast<uint64_t>(std::llround(secondsAt(item.tick) * sampleRate)),
                        {status, 0, 0}};
        // Two-byte messages such as program changes keep 0 as their third byte.
        for (size_t i = 1; i < std::min<size_t>(event.size(), 3); ++i)
            message.bytes[i] = event[i];
        messages.push_back(message);
    }
    return true;
}

double MidiSong::secondsAt(uint64_t tick) const
{
    // Finds the first segment that starts after the tick; the one before it contains the tick. A
    // tick on a boundary belongs to the new segment.
    auto after = std::upper_bound(tempoMap.begin(), tempoMap.end(), tick,
                                  [](uint64_t t, const TempoSegment& segment) { return t < segment.tick; });
    const TempoSegment& segment = *(after - 1);
    return segment.seconds + (tick - segment.tick) * segment.secondsPerTick;
}

// Undoes secondsAt in fractional ticks. The last segment and meter have no end, so the position
// keeps counting through the tail.
MidiSong::Position MidiSong::positionAt(uint64_t frame) const
{
    const double seconds = frame / sampleRate;
    auto after = std::upper_bound(tempoMap.begin(), tempoMap.end(), seconds,
                                  [](double s, const TempoSegment& segment) { return s < segment.seconds; });
    const TempoSegment& segment = *(after - 1);
    const double ticks = segment.tick + (seconds - segment.seconds) / segment.secondsPerTick;

    Position position{};
    position.ppq = ticks / ticksPerQuarter;
    position.tempo = 60.0 / (segment.secondsPerTick * ticksPerQuarter);

    auto meterAfter = std::upper_bound(meters.begin(), meters.end(), ticks,
                                       [](double t, const Meter& meter) { return t < meter.tick; });
    const Meter& meter = *(meterAfter - 1);
    const double meterStart = meter.tick / ticksPerQuarter;
    // Counted in quarter notes: 6/8 gives 6 * 4 / 8 = 3. In 4/4 from the start, position 7.5 lies
    // in the bar that begins at floor(7.5 / 4) * 4 = 4.
    const double barLength = meter.numerator * 4.0 / meter.denominator;
    position.barStartPpq = meterStart + std::floor((position.ppq - meterStart) / barLength) * barLength;
    position.numerator = meter.numerator;
    position.denominator = meter.denominator;
    return position;
}
