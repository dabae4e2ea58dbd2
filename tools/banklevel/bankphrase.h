#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The phrases a factory program is measured on: what a musician trying the sound would play,
// chosen by its category, one held and one repeated, so that a sound is judged both as it
// rings and as it is struck. Times are in seconds; the instrument's own clock runs at 120 BPM.
enum class BankPhrase
{
    Chord,   // a held four-note chord: polys, pads, keys, atmospheres, wavetable programs
    Chords,  // the chord struck again and again, detached
    Halves,  // the chord struck every two beats and held through them: arpeggios, sequences
    Line,    // a detached monophonic line: basses, leads, monos
    Notes,   // two long notes of that line, held
    Pattern, // one held chord that the program's own pattern plays: arpeggios, sequences
    Hits,    // single notes left to ring: percussion, drums, effects
    Strikes, // single notes struck in eighths
    Multi,   // the held chord on channels 1 to 4 at once: a setup of several parts
};

// The pair a category is measured on; a setup has its held chord alone.
struct BankPhrasePair
{
    BankPhrase held;
    BankPhrase repeated;
};

struct BankPhraseNote
{
    double on;
    double off;
    uint8_t channel; // 0 to 3
    uint8_t key;
};

struct BankPhraseScore
{
    std::vector<BankPhraseNote> notes;
    double length; // seconds rendered, the tail after the last note-off included
};

// Silence before a phrase's first note. The loudness meter's 400 ms blocks start every 100 ms
// from the first sample, so a note struck there would lie in one block and a note struck later
// in four: a short sound's first note would count for a quarter of the others. A whole beat of
// the instrument's clock, so that the notes still fall on its beats.
inline constexpr double kBankPhraseLead = 0.5;

// A category as the instrument shows it ("Pad "), without the blanks that pad it to four.
std::string categoryName(const std::string& shown);

// The phrases for a category (as the instrument shows it, four characters or fewer); a program
// whose active parts play different sounds plays the setup's phrase whatever its category.
BankPhrasePair phrasesFor(const std::string& category, bool severalParts);
// Whether the kind is played on its repeated phrase first (a line), whatever its sound.
bool playsItsLine(const std::string& category);
const char* phraseName(BankPhrase phrase);
// The phrase's score; `channel` moves a one-channel phrase to another part's channel, and a
// line is played from `base` (0: the register of the category).
BankPhraseScore scoreOf(BankPhrase phrase, const std::string& category, uint8_t channel = 0, uint8_t base = 0);
