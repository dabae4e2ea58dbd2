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

void chord(BankPhraseScore& score, double off, std::initializer_list<uint8_t> channels)
{
    for (uint8_t channel : channels)
        for (uint8_t key : {48, 55, 60, 64})
            score.notes.push_back({0.0, off, channel, key});
}
} // namespace

std::string categoryName(const std::string& shown)
{
    const size_t last = shown.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : shown.substr(0, last + 1);
}

BankPhrase phraseFor(const std::string& category, const bool severalParts)
{
    const std::string kind = categoryName(category);
    if (severalParts)
        return BankPhrase::Multi;
    if (isOneOf(kind, {"Bass", "Lead", "Mono"}))
        return BankPhrase::Line;
    if (isOneOf(kind, {"Arp", "Seq"}))
        return BankPhrase::Pattern;
    if (isOneOf(kind, {"Perc", "Drum", "FX"}))
        return BankPhrase::Hits;
    return BankPhrase::Chord;
}

const char* phraseName(const BankPhrase phrase)
{
    switch (phrase)
    {
    case BankPhrase::Chord:
        return "chord";
    case BankPhrase::Line:
        return "line";
    case BankPhrase::Pattern:
        return "pattern";
    case BankPhrase::Hits:
        return "hits";
    case BankPhrase::Multi:
        return "multi";
    }
    return "?";
}

BankPhraseScore scoreOf(const BankPhrase phrase, const std::string& category)
{
    BankPhraseScore score;
    switch (phrase)
    {
    case BankPhrase::Chord:
        // Long enough for a slow pad to open fully, with its release after.
        chord(score, 3.0, {0});
        score.length = 4.0;
        break;
    case BankPhrase::Pattern:
        chord(score, 3.0, {0});
        score.length = 4.0;
        break;
    case BankPhrase::Multi:
        chord(score, 3.0, {0, 1, 2, 3});
        score.length = 4.0;
        break;
    case BankPhrase::Line:
    {
        // Eight quarter notes at 150 BPM, detached, in the register the kind of sound is played in.
        const std::string kind = categoryName(category);
        const uint8_t base = kind == "Bass" ? 36 : kind == "Mono" ? 48 : 60;
        double at = 0.0;
        for (uint8_t step : {0, 3, 5, 7, 10, 7, 5, 12})
        {
            score.notes.push_back({at, at + 0.3, 0, uint8_t(base + step)});
            at += 0.4;
        }
        score.length = at + 0.8;
        break;
    }
    case BankPhrase::Hits:
    {
        // Held for a second, so that a sweep has time to rise.
        double at = 0.0;
        for (uint8_t key : {60, 48, 67})
        {
            score.notes.push_back({at, at + 1.0, 0, key});
            at += 1.4;
        }
        score.length = at + 0.2;
        break;
    }
    }
    return score;
}
