#pragma once

#include "aeffectx.h"
#include "bankphrase.h"

#include <string>
#include <vector>

// How loud, how high, how wide and how clean a factory program plays on its phrases, measured
// with the loudness meter of ITU-R BS.1770 (K-weighted, gated) through the instrument's VST 2.4
// face, so that the tool that builds the bank and the tests on the built module measure alike.

// What every program of the factory bank is held to.
struct BankLevelBounds
{
    static constexpr double kReferenceLoudness = -24.0; // LUFS, integrated, at velocity 100
    static constexpr double kTolerance = 2.0;           // LU either side of the target on the program's own phrase
    static constexpr double kOtherTolerance = 4.0;      // LU either side of it on the other phrase of its pair
    static constexpr double kMostQuiet = 6.0;           // LU a program meant to be quiet may sit below
    static constexpr double kPeakCeiling = -1.0;        // dBTP, at velocity 127, on every phrase
    static constexpr double kWidthFloor = -13.98;       // dB: the side at least a fifth of the mid
    static constexpr double kAttackKept = 3.0;          // dB of its attack a percussive program may lose
    static constexpr double kMostSub = 0.10;            // of the power below 20 Hz
    static constexpr double kMostSubBassSub = 0.20;     // of the power below 30 Hz, for a sub bass
    static constexpr double kMostDc = -50.0;            // dBFS
    static constexpr double kMostOnsetStep = 0.10;      // of a note's peak, in its first sample
    static constexpr double kPartSpread = 6.0;          // LU a setup's part may sit below its loudest
};

// Whether a category's sounds are expected to be wide: pads, atmospheres, polys, keys,
// wavetable programs and arpeggios.
bool wantsWidth(const std::string& category);

// One phrase's figures.
struct PhraseLevel
{
    double loudness = 0.0; // LUFS, integrated, velocity 100
    double truePeak = 0.0; // dBTP, the louder channel, velocity 127
};

inline constexpr int kBankParts = 4;

// A program's figures as numbers alone, so that a measuring process hands them over whole.
struct LevelFigures
{
    BankPhrasePair phrases{BankPhrase::Chord, BankPhrase::Chords};
    PhraseLevel held, repeated;
    double width = 0.0;  // dB, the side's K-weighted level against the mid's, held phrase, velocity 100
    double attack = 0.0; // dB, the held phrase's first peak above its level 150 to 220 ms later
    double sub20 = 0.0;  // the share of the power below 20 Hz, the more of the two phrases
    double sub30 = 0.0;  // and below 30 Hz
    double dc = 0.0;     // dBFS, the larger offset of either channel on either phrase
    double onset = 0.0;  // the largest first sample of a note started from silence, against its peak
    // A setup's parts, each played alone on its channel: LUFS, NaN for a part that is off.
    double parts[kBankParts] = {0.0, 0.0, 0.0, 0.0};
};

struct ProgramLevel : LevelFigures
{
    int program = 0;
    std::string name;
    std::string category; // as the instrument shows it, trailing blanks removed
};

// The rate and block size the instance must have been started with.
inline constexpr double kBankLevelRate = 48000.0;
inline constexpr VstInt32 kBankLevelBlock = 512;

// The program selected and played from silence on a score at one velocity: its four output
// pairs mixed, left and right interleaved.
std::vector<float> playPhrase(AEffect* effect, int program, const BankPhraseScore& score, uint8_t velocity);

// Selects the program on an open and started instance and plays both its phrases at velocity
// 100 and at 127, from silence; the four output pairs are heard as one mix. A setup also plays
// each active part alone.
ProgramLevel measureProgram(AEffect* effect, int program);

// Programs 0 to count - 1 measured as measureProgram does, each in a child process of its own
// that starts from the instance as it is now, a few at a time: a program's figures do not
// depend on which programs were played before it, and the bank's measure takes a fraction
// of the time. Answers what went wrong, empty when every program was measured.
std::string measureBank(AEffect* effect, int count, std::vector<ProgramLevel>& levels);

// What a program's source allows or asks of it beyond the bank's bounds.
struct LevelAllowance
{
    double quiet = 0.0;      // LU below the reference loudness it is meant to sit
    bool centred = false;    // it may stay in the middle though its category is wide
    double percussive = 0.0; // the attack it keeps, dB; above 0 it is judged on its repeated phrase
    bool slow = false;       // its attack outlasts the repeated phrase's notes: held phrase alone
    bool subBass = false;    // a sub bass: its bound is on the power below 30 Hz
};

// The phrase of the pair a program is judged on first.
BankPhrase ownPhrase(const ProgramLevel& level, const LevelAllowance& allowance);

// What of the bounds the program misses, empty when it keeps them all.
std::string boundsMissed(const ProgramLevel& level, const LevelAllowance& allowance);

// One line of the bank's table of figures, and the header above such lines.
std::string levelTableHeader();
std::string levelTableLine(const ProgramLevel& level, const LevelAllowance& allowance);
