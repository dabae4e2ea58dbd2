#include "bankphrase.h"

#include <initializer_list>

namespace
{
bool isOneOf(const std::string& category, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (category == name)
            return true;
    return false;
}

constexpr uint8_t kChordKeys[] = {48, 55, 60, 64};

void chord(BankPhraseScore& score, double on, double off, std::initializer_list<uint8_t> channels)
{
    for (uint8_t channel : channels)
        for (uint8_t key : kChordKeys)
            score.notes.push_back({on, off, channel, key});
}

uint8_t lineBase(const std::string& kind)
{
    return kind == "Bass" ? 36 : kind == "Mono" ? 48 : 60;
}
} // namespace

std::string categoryName(const std::string& shown)
{
    const size_t last = shown.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : shown.substr(0, last + 1);
}

bool playsItsLine(const std::string& category)
{
    return isOneOf(categoryName(category), {"Bass", "Lead", "Mono"});
}

BankPhrasePair phrasesFor(const std::string& category, const bool severalParts)
{
    const std::string kind = categoryName(category);
    if (severalParts)
        return {BankPhrase::Multi, BankPhrase::Multi};
    if (playsItsLine(kind))
        return {BankPhrase::Notes, BankPhrase::Line};
    if (isOneOf(kind, {"Arp", "Seq"}))
        return {BankPhrase::Pattern, BankPhrase::Halves};
    if (isOneOf(kind, {"Perc", "Drum", "FX"}))
        return {BankPhrase::Hits, BankPhrase::Strikes};
    return {BankPhrase::Chord, BankPhrase::Chords};
}

const char* phraseName(const BankPhrase phrase)
{
    switch (phrase)
    {
    case BankPhrase::Chord:
        return "chord";
    case BankPhrase::Chords:
        return "chords";
    case BankPhrase::Halves:
        return "halves";
    case BankPhrase::Line:
        return "line";
    case BankPhrase::Notes:
        return "notes";
    case BankPhrase::Pattern:
        return "pattern";
    case BankPhrase::Hits:
        return "hits";
    case BankPhrase::Strikes:
        return "strikes";
    case BankPhrase::Multi:
        return "multi";
    }
    return "?";
}

BankPhraseScore scoreOf(const BankPhrase phrase, const std::string& category, const uint8_t channel, uint8_t base)
{
    BankPhraseScore score;
    if (base == 0)
        base = lineBase(categoryName(category));
    switch (phrase)
    {
    case BankPhrase::Chord:
    case BankPhrase::Pattern:
        // Long enough for a slow pad to open fully, with its release after.
        chord(score, 0.0, 3.0, {channel});
        score.length = 4.0;
        break;
    case BankPhrase::Chords:
        // Dotted eighths, short enough that a pluck is heard as it is played.
        for (int n = 0; n < 8; ++n)
            chord(score, 0.375 * n, 0.375 * n + 0.2, {channel});
        score.length = 3.6;
        break;
    case BankPhrase::Halves:
        // A pattern runs only while its chord is held: a chord pressed for a moment sounds a step
        // or two of it, which is not how an arpeggio is played. Struck again on every half bar
        // at 120 BPM, it starts over from each strike.
        for (int n = 0; n < 3; ++n)
            chord(score, 1.0 * n, 1.0 * n + 0.9, {channel});
        score.length = 3.6;
        break;
    case BankPhrase::Multi:
        chord(score, 0.0, 3.0, {0, 1, 2, 3});
        score.length = 4.0;
        break;
    case BankPhrase::Line:
    {
        // Eight quarter notes at 150 BPM, detached, in the register the kind of sound is played in.
        double at = 0.0;
        for (uint8_t step : {0, 3, 5, 7, 10, 7, 5, 12})
        {
            score.notes.push_back({at, at + 0.3, channel, uint8_t(base + step)});
            at += 0.4;
        }
        score.length = at + 0.8;
        break;
    }
    case BankPhrase::Notes:
        score.notes.push_back({0.0, 1.5, channel, base});
        score.notes.push_back({1.6, 3.1, channel, uint8_t(base + 7)});
        score.length = 3.8;
        break;
    case BankPhrase::Hits:
    {
        // Held for a second, so that a sweep has time to rise.
        double at = 0.0;
        for (uint8_t key : {60, 48, 67})
        {
            score.notes.push_back({at, at + 1.0, channel, key});
            at += 1.4;
        }
        score.length = at + 0.2;
        break;
    }
    case BankPhrase::Strikes:
    {
        // Eighths at 120 BPM, pressed briefly, on three keys as a player's hand moves.
        double at = 0.0;
        for (uint8_t key : {60, 60, 48, 60, 67, 60, 48, 60, 60, 67, 48, 60})
        {
            score.notes.push_back({at, at + 0.1, channel, key});
            at += 0.25;
        }
        score.length = at + 0.6;
        break;
    }
    }
    for (BankPhraseNote& note : score.notes)
    {
        note.on += kBankPhraseLead;
        note.off += kBankPhraseLead;
    }
    score.length += kBankPhraseLead;
    return score;
}
