#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The phrase a factory program is measured on: what a musician trying the sound would play,
// chosen by its category. Times are in seconds; the instrument's own clock runs at 120 BPM.
enum class BankPhrase
{
    Chord,   // a held four-note chord: polys, pads, keys, atmospheres, wavetable programs
    Line,    // a monophonic line: basses, leads, monos
    Pattern, // one held chord that the program's own pattern plays: arpeggios, sequences
    Hits,    // single notes left to ring: percussion, drums, effects
    Multi,   // the held chord on channels 1 to 4 at once: a setup of several parts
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

// A category as the instrument shows it ("Pad "), without the blanks that pad it to four.
std::string categoryName(const std::string& shown);

// The phrase for a category (as the instrument shows it, four characters or fewer); a program
// with more than one active part plays the setup's phrase whatever its category.
BankPhrase phraseFor(const std::string& category, bool severalParts);
const char* phraseName(BankPhrase phrase);
BankPhraseScore scoreOf(BankPhrase phrase, const std::string& category);
