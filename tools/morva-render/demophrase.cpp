/*
 * Builds a short song in memory rather than reading one from disk. Each part's notes are collected
 * with absolute start ticks and lengths; makeTrack then turns a list into sorted on and off
 * messages, and add stores each one with its delta time. The result has the shape of a parsed
 * format 1 file, so it takes the same way through MidiSong::load as a file named by the user.
 */
#include "demophrase.h"

#include "smf.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace
{
constexpr uint16_t kTicksPerQuarter = 96;
constexpr uint32_t kBar = 4 * kTicksPerQuarter;

struct Note
{
    uint32_t start;
    uint32_t length;
    uint8_t key;
    uint8_t velocity;
};

// Meta events are passed as 0xFF, type and data, without the length byte a file carries.
// MidiSong::load counts on that when it expects 5 bytes for a tempo.
void add(MTrkChunk& track, uint32_t delta, std::initializer_list<uint8_t> bytes)
{
    auto* event = new Event();
    event->set(ByteVector(bytes.begin(), bytes.size()), delta);
    track.addEvent(event);
}

// Note-offs come before note-ons of the same tick, so a repeated key sounds again.
MTrkChunk* makeTrack(uint8_t channel, const std::vector<Note>& notes)
{
    struct Timed
    {
        uint32_t tick;
        bool on;
        uint8_t key;
        uint8_t velocity;
    };
    std::vector<Timed> timed;
    for (const Note& note : notes)
    {
        timed.push_back({note.start, true, note.key, note.velocity});
        timed.push_back({note.start + note.length, false, note.key, 64});
    }
    std::stable_sort(timed.begin(), timed.end(),
                     [](const Timed& a, const Timed& b)
                     { return a.tick < b.tick || (a.tick == b.tick && !a.on && b.on); });
    auto* track = new MTrkChunk();
    uint32_t now = 0;
    for (const Timed& item : timed)
    {
        const uint8_t status = static_cast<uint8_t>((item.on ? 0x90 : 0x80) | channel);
        add(*track, item.tick - now, {status, item.key, item.velocity});
        now = item.tick;
    }
    // The last notes end at tick 1532 and the phrase at 4 * 384 = 1536, so the delta is 4. Notes
    // must end by tick 1536, or this unsigned subtraction wraps.
    add(*track, 4 * kBar - now, {0xFF, 0x2F});
    return track;
}
} // namespace

void makeDemoPhrase(SMF& smf)
{
    smf.clear();
    smf.header.division = kTicksPerQuarter;

    auto* tempo = new MTrkChunk();
    add(*tempo, 0, {0xFF, 0x03, 'M', 'o', 'r', 'v', 'a', ' ', 'd', 'e', 'm', 'o'});
    add(*tempo, 0, {0xFF, 0x58, 4, 2, 24, 8});
    // 0x07A120 is 500000 microseconds per quarter note, which makes 120 BPM.
    add(*tempo, 0, {0xFF, 0x51, 0x07, 0xA1, 0x20});
    add(*tempo, 4 * kBar, {0xFF, 0x2F});
    smf.tracks.emplace_back(tempo);

    // C, A minor, F, G: roots, then the chord tones of each bar.
    const uint8_t roots[4] = {36, 33, 29, 31};
    const uint8_t chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};

    std::vector<Note> bass, pads, melody, figure;
    for (uint32_t bar = 0; bar < 4; ++bar)
    {
        const uint32_t at = bar * kBar;
        // An eighth spans 48 ticks and sounds for 40. The fourth and the last of a bar jump an
        // octave, so the first bar plays 36, 36, 36, 48 twice.
        for (uint32_t eighth = 0; eighth < 8; ++eighth)
            bass.push_back({at + eighth * kTicksPerQuarter / 2, kTicksPerQuarter / 2 - 8,
                            static_cast<uint8_t>(roots[bar] + (eighth % 4 == 3 ? 12 : 0)), 100});
        for (uint8_t key : chords[bar])
            pads.push_back({at, kBar - 4, key, 70});
        // Three chord tones cycle under accents four steps apart, so the accents on steps 0, 4, 8
        // and 12 land on tones 0, 1, 2 and 0.
        for (uint32_t sixteenth = 0; sixteenth < 16; ++sixteenth)
            figure.push_back({at + sixteenth * kTicksPerQuarter / 4, kTicksPerQuarter / 4 - 4,
                              static_cast<uint8_t>(chords[bar][sixteenth % 3] + 12),
                              static_cast<uint8_t>(sixteenth % 4 == 0 ? 96 : 72)});
    }
    const uint8_t tune[] = {72, 74, 76, 79, 76, 72, 69, 72, 69, 65, 69, 72, 74, 71, 67, 74};
    for (uint32_t quarter = 0; quarter < 16; ++quarter)
        melody.push_back({quarter * kTicksPerQuarter,
                          quarter == 15 ? kTicksPerQuarter - 4u : kTicksPerQuarter - 12u, tune[quarter], 90});

    smf.tracks.emplace_back(makeTrack(0, bass));
    smf.tracks.emplace_back(makeTrack(1, pads));
    smf.tracks.emplace_back(makeTrack(2, melody));
    smf.tracks.emplace_back(makeTrack(3, figure));
    smf.header.trackCount = static_cast<uint16_t>(smf.tracks.size());
    smf.header.format = 1;
}
