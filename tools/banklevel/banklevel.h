#pragma once

#include "aeffectx.h"
#include "bankphrase.h"

#include <string>
#include <vector>

// How loud, how high and how wide a factory program plays on its phrase, measured with the
// loudness meter of ITU-R BS.1770 (K-weighted, gated) through the instrument's VST 2.4 face,
// so that the tool that builds the bank and the tests on the built module measure alike.

// What every program of the factory bank is held to.
struct BankLevelBounds
{
    static constexpr double kReferenceLoudness = -24.0; // LUFS, integrated, at velocity 100
    static constexpr double kTolerance = 2.0;           // LU either side of the program's target
    static constexpr double kMostQuiet = 6.0;           // LU a program meant to be quiet may sit below
    static constexpr double kPeakCeiling = -1.0;        // dBTP, at velocity 127
    static constexpr double kWidthFloor = -13.98;       // dB: the side at least a fifth of the mid
};

// Whether a category's sounds are expected to be wide: pads, atmospheres, polys, keys,
// wavetable programs and arpeggios.
bool wantsWidth(const std::string& category);

struct ProgramLevel
{
    int program = 0;
    std::string name;
    std::string category; // as the instrument shows it, trailing blanks removed
    BankPhrase phrase = BankPhrase::Chord;
    double loudness = 0.0; // LUFS, integrated, velocity 100
    double truePeak = 0.0; // dBTP, the louder channel, velocity 127
    double width = 0.0;    // dB, the side's K-weighted level against the mid's, velocity 100
};

// The rate and block size the instance must have been started with.
inline constexpr double kBankLevelRate = 48000.0;
inline constexpr VstInt32 kBankLevelBlock = 512;

// The program selected and played from silence on a score at one velocity: its four output
// pairs mixed, left and right interleaved.
std::vector<float> playPhrase(AEffect* effect, int program, const BankPhraseScore& score, uint8_t velocity);

// Selects the program on an open and started instance and plays its phrase twice, at
// velocity 100 and at 127, from silence; the four output pairs are heard as one mix.
ProgramLevel measureProgram(AEffect* effect, int program);

// Programs 0 to count - 1 measured as measureProgram does, each in a child process of its own
// that starts from the instance as it is now, a few at a time: a program's figures do not
// depend on which programs were played before it, and the bank's measure takes a fraction
// of the time. Answers what went wrong, empty when every program was measured.
std::string measureBank(AEffect* effect, int count, std::vector<ProgramLevel>& levels);

// What a program's source allows it beyond the bank's bounds.
struct LevelAllowance
{
    double quiet = 0.0;   // LU below the reference loudness it is meant to sit
    bool centred = false; // it may stay in the middle though its category is wide
};

// What of the bounds the program misses, empty when it keeps them all.
std::string boundsMissed(const ProgramLevel& level, const LevelAllowance& allowance);

// One line of the bank's table of figures, and the header above such lines.
std::string levelTableHeader();
std::string levelTableLine(const ProgramLevel& level, const LevelAllowance& allowance);
