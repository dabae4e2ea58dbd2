/*
 * Builds the constant parameter tables for a part, a multi, the global settings and the
 * preferences while the program compiles. The large part table starts as identical rows with a
 * name each, then lists of row numbers change range, default, display, controller and randomize
 * chance, and the finished rows are copied into a plain array. The three small tables are written
 * out row by row. Each table ends in an empty row whose name is null. Static assertions tie row
 * positions to the enumerators used elsewhere, so a misplaced row, a repeated listing or a wrong
 * name fails the build.
 */
#include "morvaparametertables.h"

#include "displaycodes.h"
#include "morvaparameterrows.h"

#include <initializer_list>
#include <iterator>
#include <string_view>

namespace
{
// Part rows as the lists below name them: one row, a span of rows, or every stride-th row.
struct Rows
{
    // Both ends are inclusive, so a single row has first equal to last. If last lies below first,
    // the loop in apply() visits no row at all.
    int first;
    int last;
    // Has to be positive for a list to make sense. With a stride of 0, apply() would meet the
    // first row a second time and stop the build as a double listing.
    int stride;

    // Left implicit so that plain numbers can stand in the braced lists below: {2, 16, span(364,
    // 379)} turns 2 and 16 into one-row entries. Making it explicit would break those lists and
    // the calls that hand apply() a bare row number.
    constexpr Rows(int row) : first(row), last(row), stride(1) {}
    constexpr Rows(int first, int last, int stride) : first(first), last(last), stride(stride) {}
};

// Covers first to last without gaps, both included: span(364, 379) is the 16 glide rows.
constexpr Rows span(int first, int last)
{
    return Rows(first, last, 1);
}

// Takes a count instead of an end row and works out the last row hit. every(285, 4, 4) ends at 285
// + 4 * 3 = 297 and so means rows 285, 289, 293 and 297. A count of 0 puts last below first and
// selects nothing.
constexpr Rows every(int first, int stride, int count)
{
    return Rows(first, first + stride * (count - 1), stride);
}

// A modifier takes four rows and its constant is the fourth of them, hence the start at 285 and
// the stride of 4.
constexpr Rows kModifierConstants = every(285, 4, 4);
// A modulation takes three rows in the order source, destination, amount. The three lists start
// one row apart and share the stride of 3, so they interleave without touching: sources run from
// 298 to 343, destinations to 344 and amounts to 345.
constexpr Rows kModulationSources = every(298, 3, 16);
constexpr Rows kModulationDestinations = every(299, 3, 16);
constexpr Rows kModulationAmounts = every(300, 3, 16);
// Positions and lengths alternate, so positions take the even rows 380 to 410 and lengths the odd
// rows 381 to 411.
constexpr Rows kPositions = every(380, 2, 16);
constexpr Rows kLengths = every(381, 2, 16);

// Pairs a set of rows with one number for all of them. It serves both the defaults and the
// controller numbers, which is why the value is a whole number and defaults() converts it to
// float.
struct RowValue
{
    Rows rows;
    int64_t value;
};

// An empty name is a row that holds a value without being shown.
// clang-format off
constexpr const char* kPartNames[kNumPartParameters] = {
    // 0-1 format
    "", "",
    // 2-18 Osc 1
    "Osc 1 Active", "Osc 1 Octave", "Osc 1 Semitone", "Osc 1 Detune", "Osc 1 Bend Range", "Osc 1 Keytrack",
    "Osc 1 FM Source", "Osc 1 FM Amount", "Osc 1 Shape", "Osc 1 Wave", "Osc 1 Wave Source",
    "Osc 1 Wave Amount", "Osc 1 Sub Osc Octave", "Osc 1 Sub Osc Level", "Osc 1 Limit Wavetable",
    "Osc 1 Startphase", "Osc 1 Brilliance",
    // 19-35 Osc 2
    "Osc 2 Active", "Osc 2 Octave", "Osc 2 Semitone", "Osc 2 Detune", "Osc 2 Bend Range", "Osc 2 Keytrack",
    "Osc 2 FM Source", "Osc 2 FM Amount", "Osc 2 Shape", "Osc 2 Wave", "Osc 2 Wave Source",
    "Osc 2 Wave Amount", "Osc 2 Sub Osc Octave", "Osc 2 Sub Osc Level", "Osc 2 Limit Wavetable",
    "Osc 2 Startphase", "Osc 2 Brilliance",
    // 36-52 Osc 3
    "Osc 3 Active", "Osc 3 Octave", "Osc 3 Semitone", "Osc 3 Detune", "Osc 3 Bend Range", "Osc 3 Keytrack",
    "Osc 3 FM Source", "Osc 3 FM Amount", "Osc 3 Shape", "Osc 3 Wave", "Osc 3 Wave Source",
    "Osc 3 Wave Amount", "", "", "", "Osc 3 Startphase", "Osc 3 Brilliance",
    // 53-67 pitch, glide, unisono
    "Osc 2 Sync To Osc 3", "Pitch Mod Source", "Pitch Mod Amount", "", "Glide Active", "", "Glide Steps",
    "Glide Mode", "Glide Time", "", "Allocation", "Unisono Voices", "Unisono Detune", "Unisono Spread", "",
    // 68-83 mixer
    "Osc 1 Level", "Osc 1 Balance", "Osc 2 Level", "Osc 2 Balance", "Osc 3 Level", "Osc 3 Balance",
    "Noise Level", "Noise Balance", "Noise Colour", "", "Ring Modulation", "Ring Mod Balance", "", "", "",
    "",
    // 84-105 filter 1
    "F1 Active", "F1 Type", "F1 Cutoff", "", "F1 Resonance", "F1 Level", "F1 Drive", "F1 Drive Curve", "",
    "", "", "F1 Keytrack", "F1 Envelope Amount", "F1 Envelope Velocity", "F1 Cutoff Mod Source",
    "F1 Cutoff Mod Amount", "F1 FM Source", "F1 FM Amount", "F1 Pan", "F1 Pan Mod Source",
    "F1 Pan Mod Amount", "",
    // 106-127 filter 2
    "F2 Active", "F2 Type", "F2 Cutoff", "", "F2 Resonance", "F2 Level", "F2 Drive", "F2 Drive Curve", "",
    "", "", "F2 Keytrack", "F2 Envelope Amount", "F2 Envelope Velocity", "F2 Cutoff Mod Source",
    "F2 Cutoff Mod Amount", "F2 FM Source", "F2 FM Amount", "F2 Pan", "F2 Pan Mod Source",
    "F2 Pan Mod Amount", "",
    // 128-141 routing, amplifier
    "Filter Routing", "", "Bass Boost", "Part Active", "Part Volume", "Amp Velocity", "Amp Mod Source",
    "Amp Mod Amount", "", "", "", "", "", "",
    // 142-158 effect slot 1
    "FX1 Active", "FX1 Type", "FX1 Mix", "FX1 Speed Coarse", "FX1 Speed Fine", "FX1 Depth", "FX1 Feedback",
    "FX1 Drive", "FX1 Time Coarse", "FX1 Time Fine", "FX1 Cutoff High", "FX1 Cutoff Low", "FX1 Resonance",
    "FX1 Sync", "FX1 Pan", "FX1 Extra 1", "FX1 Extra 2",
    // 159-175 effect slot 2
    "FX2 Active", "FX2 Type", "FX2 Mix", "FX2 Speed Coarse", "FX2 Speed Fine", "FX2 Depth", "FX2 Feedback",
    "FX2 Drive", "FX2 Time Coarse", "FX2 Time Fine", "FX2 Cutoff High", "FX2 Cutoff Low", "FX2 Resonance",
    "FX2 Sync", "FX2 Pan", "FX2 Extra 1", "FX2 Extra 2",
    // 176-187 LFO 1
    "LFO1 Shape", "LFO1 Speed", "", "LFO1 Sync", "LFO1 Clock", "LFO1 Startphase", "LFO1 Delay", "LFO1 Fade",
    "", "", "LFO1 Keytrack", "",
    // 188-199 LFO 2
    "LFO2 Shape", "LFO2 Speed", "", "LFO2 Sync", "LFO2 Clock", "LFO2 Startphase", "LFO2 Delay", "LFO2 Fade",
    "", "", "LFO2 Keytrack", "",
    // 200-228 LFO 3
    "LFO3 Shape", "LFO3 Speed", "", "LFO3 Sync", "LFO3 Clock", "LFO3 Startphase", "LFO3 Delay", "LFO3 Fade",
    "", "", "LFO3 Keytrack", "LFO3 Step Count", "LFO3 Step 1", "LFO3 Step 2", "LFO3 Step 3", "LFO3 Step 4",
    "LFO3 Step 5", "LFO3 Step 6", "LFO3 Step 7", "LFO3 Step 8", "LFO3 Step 9", "LFO3 Step 10",
    "LFO3 Step 11", "LFO3 Step 12", "LFO3 Step 13", "LFO3 Step 14", "LFO3 Step 15", "LFO3 Step 16",
    "LFO3 Contour",
    // 229-241 FE envelope
    "FE Mode", "", "", "FE Attack", "FE Attack Level", "FE Decay", "FE Sustain", "FE Decay 2",
    "FE Sustain 2", "FE Release", "", "", "FE Trigger",
    // 242-254 AE envelope
    "AE Mode", "", "", "AE Attack", "AE Attack Level", "AE Decay", "AE Sustain", "AE Decay 2",
    "AE Sustain 2", "AE Release", "", "", "AE Trigger",
    // 255-267 E3 envelope
    "E3 Mode", "", "", "E3 Attack", "E3 Attack Level", "E3 Decay", "E3 Sustain", "E3 Decay 2",
    "E3 Sustain 2", "E3 Release", "", "", "E3 Trigger",
    // 268-280 E4 envelope
    "E4 Mode", "", "", "E4 Attack", "E4 Attack Level", "E4 Decay", "E4 Sustain", "E4 Decay 2",
    "E4 Sustain 2", "E4 Release", "", "", "E4 Trigger",
    // 281 spare
    "",
    // 282-297 modifiers
    "Modifier 1 Source A", "Modifier 1 Source B", "Modifier 1 Operand", "Modifier 1 Constant",
    "Modifier 2 Source A", "Modifier 2 Source B", "Modifier 2 Operand", "Modifier 2 Constant",
    "Modifier 3 Source A", "Modifier 3 Source B", "Modifier 3 Operand", "Modifier 3 Constant",
    "Modifier 4 Source A", "Modifier 4 Source B", "Modifier 4 Operand", "Modifier 4 Constant",
    // 298-345 modulations
    "Modulation 1 Source", "Modulation 1 Destination", "Modulation 1 Amount", "Modulation 2 Source",
    "Modulation 2 Destination", "Modulation 2 Amount", "Modulation 3 Source", "Modulation 3 Destination",
    "Modulation 3 Amount", "Modulation 4 Source", "Modulation 4 Destination", "Modulation 4 Amount",
    "Modulation 5 Source", "Modulation 5 Destination", "Modulation 5 Amount", "Modulation 6 Source",
    "Modulation 6 Destination", "Modulation 6 Amount", "Modulation 7 Source", "Modulation 7 Destination",
    "Modulation 7 Amount", "Modulation 8 Source", "Modulation 8 Destination", "Modulation 8 Amount",
    "Modulation 9 Source", "Modulation 9 Destination", "Modulation 9 Amount", "Modulation 10 Source",
    "Modulation 10 Destination", "Modulation 10 Amount", "Modulation 11 Source", "Modulation 11 Destination",
    "Modulation 11 Amount", "Modulation 12 Source", "Modulation 12 Destination", "Modulation 12 Amount",
    "Modulation 13 Source", "Modulation 13 Destination", "Modulation 13 Amount", "Modulation 14 Source",
    "Modulation 14 Destination", "Modulation 14 Amount", "Modulation 15 Source", "Modulation 15 Destination",
    "Modulation 15 Amount", "Modulation 16 Source", "Modulation 16 Destination", "Modulation 16 Amount",
    // 346-347 spare
    "", "",
    // 348-363 arpeggiator steps
    "Arp Step 1", "Arp Step 2", "Arp Step 3", "Arp Step 4", "Arp Step 5", "Arp Step 6", "Arp Step 7",
    "Arp Step 8", "Arp Step 9", "Arp Step 10", "Arp Step 11", "Arp Step 12", "Arp Step 13", "Arp Step 14",
    "Arp Step 15", "Arp Step 16",
    // 364-379 arpeggiator glides
    "Glide 1", "Glide 2", "Glide 3", "Glide 4", "Glide 5", "Glide 6", "Glide 7", "Glide 8", "Glide 9",
    "Glide 10", "Glide 11", "Glide 12", "Glide 13", "Glide 14", "Glide 15", "Glide 16",
    // 380-411 arpeggiator positions and lengths
    "Position 1", "Length 1", "Position 2", "Length 2", "Position 3", "Length 3", "Position 4", "Length 4",
    "Position 5", "Length 5", "Position 6", "Length 6", "Position 7", "Length 7", "Position 8", "Length 8",
    "Position 9", "Length 9", "Position 10", "Length 10", "Position 11", "Length 11", "Position 12",
    "Length 12", "Position 13", "Length 13", "Position 14", "Length 14", "Position 15", "Length 15",
    "Position 16", "Length 16",
    // 412-427 arpeggiator accents
    "Accent 1", "Accent 2", "Accent 3", "Accent 4", "Accent 5", "Accent 6", "Accent 7", "Accent 8",
    "Accent 9", "Accent 10", "Accent 11", "Accent 12", "Accent 13", "Accent 14", "Accent 15", "Accent 16",
    // 428-444 arpeggiator
    "Arp Active", "Arp Mode", "Arp Pattern", "Arp Maximum Notes", "Arp Clock", "Arp Length",
    "Arp Octave Range", "Arp Direction", "Arp Sort Order", "Arp Velocity Mode", "Arp Timing Factor",
    "Arp Same Note Overlap", "Arp Pattern Reset", "Arp Pattern Length", "", "", "Arp Tempo",
    // 445-457 equalizer
    "EQ Active", "EQ Low Frequency", "EQ Low Quality", "EQ Low Gain", "EQ Mid 1 Frequency",
    "EQ Mid 1 Quality", "EQ Mid 1 Gain", "EQ Mid 2 Frequency", "EQ Mid 2 Quality", "EQ Mid 2 Gain",
    "EQ High Frequency", "EQ High Quality", "EQ High Gain",
    // 458-480 spare
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    // 481-496 sound name, one character per row
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    // 497-500 category, one character per row
    "Category", "Category2", "Category3", "Category4",
};
// clang-format on

// Each named row's enumerator, checked against the table: its name is kRow and the row's name
// with the spaces taken out and each word capitalised, and every named row has one.
struct NamedRow
{
    // Filled from the enumerator's value, while the text beside it comes from the enumerator's
    // spelling. Comparing the two through the name table shows when an enumerator has drifted to
    // another row.
    int32_t row;
    std::string_view enumerator;
};

// Lets an unscoped enumerator convert to int32_t as an ordinary argument and builds the pair in a
// constant expression.
constexpr NamedRow named(int32_t row, std::string_view enumerator)
{
    return {row, enumerator};
}
// Uses its argument twice, once as a value and once turned into text by #, so number and spelling
// cannot come from different enumerators. NAMED(kRowOsc1Wave) becomes named(kRowOsc1Wave,
// "kRowOsc1Wave"). It is undefined again right after the list.
#define NAMED(e) named(e, #e)
// clang-format off
constexpr NamedRow kNamedRows[] = {
    NAMED(kRowOsc1Active), NAMED(kRowOsc1Octave), NAMED(kRowOsc1Semitone), NAMED(kRowOsc1Detune),
    NAMED(kRowOsc1BendRange), NAMED(kRowOsc1Keytrack), NAMED(kRowOsc1FMSource), NAMED(kRowOsc1FMAmount),
    NAMED(kRowOsc1Shape), NAMED(kRowOsc1Wave), NAMED(kRowOsc1WaveSource), NAMED(kRowOsc1WaveAmount),
    NAMED(kRowOsc1SubOscOctave), NAMED(kRowOsc1SubOscLevel), NAMED(kRowOsc1LimitWavetable),
    NAMED(kRowOsc1Startphase), NAMED(kRowOsc1Brilliance), NAMED(kRowOsc2Active), NAMED(kRowOsc2Octave),
    NAMED(kRowOsc2Semitone), NAMED(kRowOsc2Detune), NAMED(kRowOsc2BendRange), NAMED(kRowOsc2Keytrack),
    NAMED(kRowOsc2FMSource), NAMED(kRowOsc2FMAmount), NAMED(kRowOsc2Shape), NAMED(kRowOsc2Wave),
    NAMED(kRowOsc2WaveSource), NAMED(kRowOsc2WaveAmount), NAMED(kRowOsc2SubOscOctave),
    NAMED(kRowOsc2SubOscLevel), NAMED(kRowOsc2LimitWavetable), NAMED(kRowOsc2Startphase),
    NAMED(kRowOsc2Brilliance), NAMED(kRowOsc3Active), NAMED(kRowOsc3Octave), NAMED(kRowOsc3Semitone),
    NAMED(kRowOsc3Detune), NAMED(kRowOsc3BendRange), NAMED(kRowOsc3Keytrack), NAMED(kRowOsc3FMSource),
    NAMED(kRowOsc3FMAmount), NAMED(kRowOsc3Shape), NAMED(kRowOsc3Wave), NAMED(kRowOsc3WaveSource),
    NAMED(kRowOsc3WaveAmount), NAMED(kRowOsc3Startphase), NAMED(kRowOsc3Brilliance),
    NAMED(kRowOsc2SyncToOsc3), NAMED(kRowPitchModSource), NAMED(kRowPitchModAmount), NAMED(kRowGlideActive),
    NAMED(kRowGlideSteps), NAMED(kRowGlideMode), NAMED(kRowGlideTime), NAMED(kRowAllocation),
    NAMED(kRowUnisonoVoices), NAMED(kRowUnisonoDetune), NAMED(kRowUnisonoSpread), NAMED(kRowOsc1Level),
    NAMED(kRowOsc1Balance), NAMED(kRowOsc2Level), NAMED(kRowOsc2Balance), NAMED(kRowOsc3Level),
    NAMED(kRowOsc3Balance), NAMED(kRowNoiseLevel), NAMED(kRowNoiseBalance), NAMED(kRowNoiseColour),
    NAMED(kRowRingModulation), NAMED(kRowRingModBalance), NAMED(kRowF1Active), NAMED(kRowF1Type),
    NAMED(kRowF1Cutoff), NAMED(kRowF1Resonance), NAMED(kRowF1Level), NAMED(kRowF1Drive),
    NAMED(kRowF1DriveCurve), NAMED(kRowF1Keytrack), NAMED(kRowF1EnvelopeAmount),
    NAMED(kRowF1EnvelopeVelocity), NAMED(kRowF1CutoffModSource), NAMED(kRowF1CutoffModAmount),
    NAMED(kRowF1FMSource), NAMED(kRowF1FMAmount), NAMED(kRowF1Pan), NAMED(kRowF1PanModSource),
    NAMED(kRowF1PanModAmount), NAMED(kRowF2Active), NAMED(kRowF2Type), NAMED(kRowF2Cutoff),
    NAMED(kRowF2Resonance), NAMED(kRowF2Level), NAMED(kRowF2Drive), NAMED(kRowF2DriveCurve),
    NAMED(kRowF2Keytrack), NAMED(kRowF2EnvelopeAmount), NAMED(kRowF2EnvelopeVelocity),
    NAMED(kRowF2CutoffModSource), NAMED(kRowF2CutoffModAmount), NAMED(kRowF2FMSource), NAMED(kRowF2FMAmount),
    NAMED(kRowF2Pan), NAMED(kRowF2PanModSource), NAMED(kRowF2PanModAmount), NAMED(kRowFilterRouting),
    NAMED(kRowBassBoost), NAMED(kRowPartActive), NAMED(kRowPartVolume), NAMED(kRowAmpVelocity),
    NAMED(kRowAmpModSource), NAMED(kRowAmpModAmount), NAMED(kRowFX1Active), NAMED(kRowFX1Type),
    NAMED(kRowFX1Mix), NAMED(kRowFX1SpeedCoarse), NAMED(kRowFX1SpeedFine), NAMED(kRowFX1Depth),
    NAMED(kRowFX1Feedback), NAMED(kRowFX1Drive), NAMED(kRowFX1TimeCoarse), NAMED(kRowFX1TimeFine),
    NAMED(kRowFX1CutoffHigh), NAMED(kRowFX1CutoffLow), NAMED(kRowFX1Resonance), NAMED(kRowFX1Sync),
    NAMED(kRowFX1Pan), NAMED(kRowFX1Extra1), NAMED(kRowFX1Extra2), NAMED(kRowFX2Active), NAMED(kRowFX2Type),
    NAMED(kRowFX2Mix), NAMED(kRowFX2SpeedCoarse), NAMED(kRowFX2SpeedFine), NAMED(kRowFX2Depth),
    NAMED(kRowFX2Feedback), NAMED(kRowFX2Drive), NAMED(kRowFX2TimeCoarse), NAMED(kRowFX2TimeFine),
    NAMED(kRowFX2CutoffHigh), NAMED(kRowFX2CutoffLow), NAMED(kRowFX2Resonance), NAMED(kRowFX2Sync),
    NAMED(kRowFX2Pan), NAMED(kRowFX2Extra1), NAMED(kRowFX2Extra2), NAMED(kRowLFO1Shape),
    NAMED(kRowLFO1Speed), NAMED(kRowLFO1Sync), NAMED(kRowLFO1Clock), NAMED(kRowLFO1Startphase),
    NAMED(kRowLFO1Delay), NAMED(kRowLFO1Fade), NAMED(kRowLFO1Keytrack), NAMED(kRowLFO2Shape),
    NAMED(kRowLFO2Speed), NAMED(kRowLFO2Sync), NAMED(kRowLFO2Clock), NAMED(kRowLFO2Startphase),
    NAMED(kRowLFO2Delay), NAMED(kRowLFO2Fade), NAMED(kRowLFO2Keytrack), NAMED(kRowLFO3Shape),
    NAMED(kRowLFO3Speed), NAMED(kRowLFO3Sync), NAMED(kRowLFO3Clock), NAMED(kRowLFO3Startphase),
    NAMED(kRowLFO3Delay), NAMED(kRowLFO3Fade), NAMED(kRowLFO3Keytrack), NAMED(kRowLFO3StepCount),
    NAMED(kRowLFO3Step1), NAMED(kRowLFO3Step2), NAMED(kRowLFO3Step3), NAMED(kRowLFO3Step4),
    NAMED(kRowLFO3Step5), NAMED(kRowLFO3Step6), NAMED(kRowLFO3Step7), NAMED(kRowLFO3Step8),
    NAMED(kRowLFO3Step9), NAMED(kRowLFO3Step10), NAMED(kRowLFO3Step11), NAMED(kRowLFO3Step12),
    NAMED(kRowLFO3Step13), NAMED(kRowLFO3Step14), NAMED(kRowLFO3Step15), NAMED(kRowLFO3Step16),
    NAMED(kRowLFO3Contour), NAMED(kRowFEMode), NAMED(kRowFEAttack), NAMED(kRowFEAttackLevel),
    NAMED(kRowFEDecay), NAMED(kRowFESustain), NAMED(kRowFEDecay2), NAMED(kRowFESustain2),
    NAMED(kRowFERelease), NAMED(kRowFETrigger), NAMED(kRowAEMode), NAMED(kRowAEAttack),
    NAMED(kRowAEAttackLevel), NAMED(kRowAEDecay), NAMED(kRowAESustain), NAMED(kRowAEDecay2),
    NAMED(kRowAESustain2), NAMED(kRowAERelease), NAMED(kRowAETrigger), NAMED(kRowE3Mode),
    NAMED(kRowE3Attack), NAMED(kRowE3AttackLevel), NAMED(kRowE3Decay), NAMED(kRowE3Sustain),
    NAMED(kRowE3Decay2), NAMED(kRowE3Sustain2), NAMED(kRowE3Release), NAMED(kRowE3Trigger),
    NAMED(kRowE4Mode), NAMED(kRowE4Attack), NAMED(kRowE4AttackLevel), NAMED(kRowE4Decay),
    NAMED(kRowE4Sustain), NAMED(kRowE4Decay2), NAMED(kRowE4Sustain2), NAMED(kRowE4Release),
    NAMED(kRowE4Trigger), NAMED(kRowModifier1SourceA), NAMED(kRowModifier1SourceB),
    NAMED(kRowModifier1Operand), NAMED(kRowModifier1Constant), NAMED(kRowModifier2SourceA),
    NAMED(kRowModifier2SourceB), NAMED(kRowModifier2Operand), NAMED(kRowModifier2Constant),
    NAMED(kRowModifier3SourceA), NAMED(kRowModifier3SourceB), NAMED(kRowModifier3Operand),
    NAMED(kRowModifier3Constant), NAMED(kRowModifier4SourceA), NAMED(kRowModifier4SourceB),
    NAMED(kRowModifier4Operand), NAMED(kRowModifier4Constant), NAMED(kRowModulation1Source),
    NAMED(kRowModulation1Destination), NAMED(kRowModulation1Amount), NAMED(kRowModulation2Source),
    NAMED(kRowModulation2Destination), NAMED(kRowModulation2Amount), NAMED(kRowModulation3Source),
    NAMED(kRowModulation3Destination), NAMED(kRowModulation3Amount), NAMED(kRowModulation4Source),
    NAMED(kRowModulation4Destination), NAMED(kRowModulation4Amount), NAMED(kRowModulation5Source),
    NAMED(kRowModulation5Destination), NAMED(kRowModulation5Amount), NAMED(kRowModulation6Source),
    NAMED(kRowModulation6Destination), NAMED(kRowModulation6Amount), NAMED(kRowModulation7Source),
    NAMED(kRowModulation7Destination), NAMED(kRowModulation7Amount), NAMED(kRowModulation8Source),
    NAMED(kRowModulation8Destination), NAMED(kRowModulation8Amount), NAMED(kRowModulation9Source),
    NAMED(kRowModulation9Destination), NAMED(kRowModulation9Amount), NAMED(kRowModulation10Source),
    NAMED(kRowModulation10Destination), NAMED(kRowModulation10Amount), NAMED(kRowModulation11Source),
    NAMED(kRowModulation11Destination), NAMED(kRowModulation11Amount), NAMED(kRowModulation12Source),
    NAMED(kRowModulation12Destination), NAMED(kRowModulation12Amount), NAMED(kRowModulation13Source),
    NAMED(kRowModulation13Destination), NAMED(kRowModulation13Amount), NAMED(kRowModulation14Source),
    NAMED(kRowModulation14Destination), NAMED(kRowModulation14Amount), NAMED(kRowModulation15Source),
    NAMED(kRowModulation15Destination), NAMED(kRowModulation15Amount), NAMED(kRowModulation16Source),
    NAMED(kRowModulation16Destination), NAMED(kRowModulation16Amount), NAMED(kRowArpStep1),
    NAMED(kRowArpStep2), NAMED(kRowArpStep3), NAMED(kRowArpStep4), NAMED(kRowArpStep5), NAMED(kRowArpStep6),
    NAMED(kRowArpStep7), NAMED(kRowArpStep8), NAMED(kRowArpStep9), NAMED(kRowArpStep10),
    NAMED(kRowArpStep11), NAMED(kRowArpStep12), NAMED(kRowArpStep13), NAMED(kRowArpStep14),
    NAMED(kRowArpStep15), NAMED(kRowArpStep16), NAMED(kRowGlide1), NAMED(kRowGlide2), NAMED(kRowGlide3),
    NAMED(kRowGlide4), NAMED(kRowGlide5), NAMED(kRowGlide6), NAMED(kRowGlide7), NAMED(kRowGlide8),
    NAMED(kRowGlide9), NAMED(kRowGlide10), NAMED(kRowGlide11), NAMED(kRowGlide12), NAMED(kRowGlide13),
    NAMED(kRowGlide14), NAMED(kRowGlide15), NAMED(kRowGlide16), NAMED(kRowPosition1), NAMED(kRowLength1),
    NAMED(kRowPosition2), NAMED(kRowLength2), NAMED(kRowPosition3), NAMED(kRowLength3), NAMED(kRowPosition4),
    NAMED(kRowLength4), NAMED(kRowPosition5), NAMED(kRowLength5), NAMED(kRowPosition6), NAMED(kRowLength6),
    NAMED(kRowPosition7), NAMED(kRowLength7), NAMED(kRowPosition8), NAMED(kRowLength8), NAMED(kRowPosition9),
    NAMED(kRowLength9), NAMED(kRowPosition10), NAMED(kRowLength10), NAMED(kRowPosition11),
    NAMED(kRowLength11), NAMED(kRowPosition12), NAMED(kRowLength12), NAMED(kRowPosition13),
    NAMED(kRowLength13), NAMED(kRowPosition14), NAMED(kRowLength14), NAMED(kRowPosition15),
    NAMED(kRowLength15), NAMED(kRowPosition16), NAMED(kRowLength16), NAMED(kRowAccent1), NAMED(kRowAccent2),
    NAMED(kRowAccent3), NAMED(kRowAccent4), NAMED(kRowAccent5), NAMED(kRowAccent6), NAMED(kRowAccent7),
    NAMED(kRowAccent8), NAMED(kRowAccent9), NAMED(kRowAccent10), NAMED(kRowAccent11), NAMED(kRowAccent12),
    NAMED(kRowAccent13), NAMED(kRowAccent14), NAMED(kRowAccent15), NAMED(kRowAccent16), NAMED(kRowArpActive),
    NAMED(kRowArpMode), NAMED(kRowArpPattern), NAMED(kRowArpMaximumNotes), NAMED(kRowArpClock),
    NAMED(kRowArpLength), NAMED(kRowArpOctaveRange), NAMED(kRowArpDirection), NAMED(kRowArpSortOrder),
    NAMED(kRowArpVelocityMode), NAMED(kRowArpTimingFactor), NAMED(kRowArpSameNoteOverlap),
    NAMED(kRowArpPatternReset), NAMED(kRowArpPatternLength), NAMED(kRowArpTempo), NAMED(kRowEQActive),
    NAMED(kRowEQLowFrequency), NAMED(kRowEQLowQuality), NAMED(kRowEQLowGain), NAMED(kRowEQMid1Frequency),
    NAMED(kRowEQMid1Quality), NAMED(kRowEQMid1Gain), NAMED(kRowEQMid2Frequency), NAMED(kRowEQMid2Quality),
    NAMED(kRowEQMid2Gain), NAMED(kRowEQHighFrequency), NAMED(kRowEQHighQuality), NAMED(kRowEQHighGain),
    NAMED(kRowCategory), NAMED(kRowCategory2), NAMED(kRowCategory3), NAMED(kRowCategory4),
};
// clang-format on
#undef NAMED

// The rows the table leaves nameless that the code names.
constexpr int32_t kNamelessRows[] = {kRowFormat,        kRowFormatVersion, kRowInputLeft, kRowInputRight,
                                     kRowInputChannels, kRowInput,         kRowAutoNote,  kRowSoundName};

// Walks the display name and the enumerator's spelling side by side, using up one letter of the
// spelling for each character of the name that is not a space. It is true only if both run out
// together.
constexpr bool enumeratorMatches(const NamedRow& entry)
{
    // Has to come before the lookup, because indexing kPartNames out of bounds would be an error
    // in the constant expression and not a plain mismatch.
    if (entry.row < 0 || entry.row >= kNumPartParameters)
        return false;
    const std::string_view name = kPartNames[entry.row];
    std::string_view rest = entry.enumerator;
    // An enumerator for a nameless row is refused here; those belong in kNamelessRows. substr()
    // clamps its length, so a spelling shorter than four characters simply compares unequal.
    if (name.empty() || rest.substr(0, 4) != "kRow")
        return false;
    rest.remove_prefix(4);
    // Starts false, so the first letter of a name has to match as it is written. Only a letter
    // that follows a space is capitalised.
    bool wordStart = false;
    for (const char c : name)
    {
        if (c == ' ')
        {
            wordStart = true;
            continue;
        }
        // Raises a lower-case letter at the start of a word and leaves digits and capitals alone.
        // A name such as "Osc 2 Sync To Osc 3" is compared as "Osc2SyncToOsc3", and "F1 FM Source"
        // as "F1FMSource". The sum is computed as int, so char() brings it back to the type of c.
        const char wanted = wordStart && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        // The test for an empty rest comes first, since front() has no defined result on an empty
        // view. It also refuses a spelling that ends before the name does.
        if (rest.empty() || rest.front() != wanted)
            return false;
        rest.remove_prefix(1);
        wordStart = false;
    }
    // Letters left over mean the enumerator is longer than the name: kRowCategory2 placed on the
    // row called "Category" would fail here, with "2" remaining.
    return rest.empty();
}

// Checks the enumerators against kPartNames in three passes: the number of named rows, the
// spelling of each listed enumerator, and the rows that have an enumerator but no name.
constexpr bool rowEnumerationMatchesTable()
{
    // Counts the rows whose name is not empty. If kPartNames held fewer strings than
    // kNumPartParameters, the remaining pointers would be null and reading name[0] would fail the
    // build here.
    int named = 0;
    for (const char* name : kPartNames)
        named += name[0] != 0 ? 1 : 0;
    // One entry per named row: two enumerators cannot both match one name.
    if (named != int(std::size(kNamedRows)))
        return false;
    // The count alone would not notice an enumerator sitting on the wrong row, so each entry is
    // also compared with the name at its own position.
    for (const NamedRow& entry : kNamedRows)
    {
        if (!enumeratorMatches(entry))
            return false;
    }
    // Giving one of these rows a name makes this fail until its enumerator moves to kNamedRows. An
    // enumerator beyond the table also stops the build, as the index would be out of bounds in a
    // constant expression.
    for (const int32_t row : kNamelessRows)
    {
        if (kPartNames[row][0] != 0)
            return false;
    }
    return true;
}
// Run by the compiler alone and costs nothing at run time. When a row is renamed, added or moved,
// kPartNames, the enumeration and kNamedRows have to change together before this passes.
static_assert(rowEnumerationMatchesTable(), "the row enumeration names every named row of the table");

// Reaching one of these while the table is built at compile time stops the build.
void rowOutsideTable() {}
// Neither this nor rowOutsideTable() is constexpr, so reaching a call to one makes the initializer
// of kPartTable non-constant, which constexpr does not allow. The bodies can stay empty because
// they are not meant to run. Marking them constexpr would silence both checks.
void rowListedTwiceForOneColumn() {}

// Starts every row from the common case and applies the exception lists as they are written.
// A row named twice for one column stops the build, so no list silently overrides another.
class PartTableBuilder
{
    // The columns that lists are checked against. A column may cover several fields: kRange stands
    // for minimum, maximum and step count, which are set together. One row may appear once in each
    // column, so a range and a default for the same row do not collide.
    enum Column
    {
        kRange,
        kDefault,
        kDisplay,
        kController,
        kChance,
        // Gives the size of the listed array, so it has to stay last and new columns go above it.
        kNumColumns
    };

    // Remembers which rows a list has already set, separately for each column. Values from the
    // constructor are not marked, so the first listing of a row replaces the common case freely
    // and a second one is an error.
    bool listed[kNumColumns][kNumPartParameters]{};

    // Defined ahead of its callers: clang does not evaluate, at compile time, a member template
    // whose definition comes later in the class.
    template <typename Set> constexpr void apply(const Rows& list, Column column, Set set)
    {
        // Steps through the rows of one list entry and lets the caller's function change each of
        // them. The methods below make their changes through here, so the checks on bounds and
        // double listing hold for them too.
        for (int r = list.first; r <= list.last; r += list.stride)
        {
            // Comes before both arrays are indexed, so a mistyped row number is reported under a
            // telling function name.
            if (r < 0 || r >= kNumPartParameters)
                rowOutsideTable();
            // Because a second listing stops the build even when it carries the same value, the
            // order of calls in buildPartTable() has no effect on the result.
            if (listed[column][r])
                rowListedTwiceForOneColumn();
            listed[column][r] = true;
            set(rows[r]);
        }
    }

public:
    // One row longer than the parameter count. The constructor does not fill the last row, so it
    // stays value-initialised with a null name and marks the end. A nameless parameter has an
    // empty string instead, which keeps the two apart.
    StaticParameterType rows[kNumPartParameters + 1]{};

    // Gives each real row its own number and name plus the common values. The initializer goes by
    // position and so depends on the order of fields in StaticParameterType. The second field
    // starts at -1 here, whereas row() further down puts 0 there.
    constexpr PartTableBuilder()
    {
        for (int32_t r = 0; r < kNumPartParameters; ++r)
            rows[r] = {r, -1, kPartNames[r], "", "", 0, 0.0f, 127.0f, 128.0f, 0.0f, 1, kNumberDisplay, 0, 0, ""};
    }

    // The step count is the number of values a row can take, with both ends included, so 0 to 127
    // has 128 steps. It is passed separately because values need not lie 1 apart, as with the
    // octave rows.
    constexpr void range(float minValue, float maxValue, float stepCount, std::initializer_list<Rows> lists)
    {
        for (const Rows& list : lists)
            apply(list, kRange,
                  [&](StaticParameterType& row)
                  {
                      row.minValue = minValue;
                      row.maxValue = maxValue;
                      row.stepCount = stepCount;
                  });
    }

    // Nothing here compares a default with the row's range. A row whose range starts above 0
    // therefore needs an entry of its own, because the common default of 0 would lie outside it.
    constexpr void defaults(std::initializer_list<RowValue> values)
    {
        for (const RowValue& entry : values)
            apply(entry.rows, kDefault,
                  [&](StaticParameterType& row) { row.defaultValue = static_cast<float>(entry.value); });
    }

    // Rows from firstRow on default to the character codes of the text.
    constexpr void spell(int firstRow, const char* text)
    {
        // Stops at the terminating zero and does not store it, so the text fills exactly as many
        // rows as it has characters. A text that ran past the end of the table would stop the
        // build in apply().
        for (int i = 0; text[i] != 0; ++i)
        {
            const auto code = static_cast<float>(static_cast<unsigned char>(text[i]));
            apply(firstRow + i, kDefault, [&](StaticParameterType& row) { row.defaultValue = code; });
        }
    }

    // One number serves two purposes: it is either the position of a text group or one of the
    // named print formats. Both kinds share the display column, so a row cannot be given texts and
    // a format at once.
    constexpr void display(uint32_t converterIndex, std::initializer_list<Rows> lists)
    {
        for (const Rows& list : lists)
            apply(list, kDisplay, [&](StaticParameterType& row) { row.converterIndex = converterIndex; });
    }

    // The pairs read row first, then controller number. The check in apply() covers the rows only,
    // so a number given to two rows would still compile.
    constexpr void controllers(std::initializer_list<RowValue> values)
    {
        for (const RowValue& entry : values)
            apply(entry.rows, kController,
                  [&](StaticParameterType& row) { row.controllerNumber = entry.value; });
    }

    // Sets the randomize chance of the listed rows. The parameter hides the method of the same
    // name inside the body.
    constexpr void chance(uint8_t chance, std::initializer_list<Rows> lists)
    {
        for (const Rows& list : lists)
            apply(list, kChance, [&](StaticParameterType& row) { row.randomizeChance = chance; });
    }

    // Finds its rows by their empty names, so a row that loses its name falls under this chance
    // without being listed. The rows from except.first to except.last keep the common 0.
    constexpr void chanceOfNamelessRowsExcept(uint8_t chance, Rows except)
    {
        for (int r = 0; r < kNumPartParameters; ++r)
        {
            // Goes through apply() like the hand-written lists, so a nameless row that also
            // appears in a chance() list stops the build.
            if (rows[r].name[0] == 0 && (r < except.first || r > except.last))
                apply(r, kChance, [&](StaticParameterType& row) { row.randomizeChance = chance; });
        }
    }

};

// clang-format off
// Unless listed: 0-127 in 128 steps, default 0, display kNumberDisplay, no controller, chance 0.
constexpr PartTableBuilder buildPartTable()
{
    // Holds the checking flags as well as the rows. It exists only while the compiler evaluates
    // this function.
    PartTableBuilder t;

    // Rows with just two values. Their displays are set further down and differ: some take the
    // texts at position 8, others kOnOffDisplay, and rows 63, 128 and the four envelope triggers
    // have texts of their own.
    t.range(0, 1, 2, {2, 16, 19, 33, 36, 53, 57, 59, 63, 84, 106, 128, 130, 131, 139, 140, 142, 159, 179,
                      180, 191, 192, 203, 204, 241, 254, 267, 280, span(364, 379), 428, 439, 440, 445});
    // Nine values lie 12 apart: 16, 28, 40 and so on up to 112, since (112 - 16) / 12 + 1 = 9. The
    // default of 64 given below is the middle one.
    t.range(16, 112, 9, {3, 20, 37}); // whole octaves only
    // Whole steps to 12 either side of 64, which makes 25 values.
    t.range(52, 76, 25, {4, 21, 38});
    t.range(40, 88, 49, {6, 23, 40});
    t.range(0, 11, 12, {8, 25, 42, 100, 122});
    t.range(0, 71, 72, {10, 27}); // four shapes, then the wavetables
    // The third oscillator's wave has only the four shapes, while rows 10 and 27 go on into the
    // wavetables.
    t.range(0, 3, 4, {44});
    t.range(0, 3, 4, {14, 31});
    // Modulation source choices share one range, whether they belong to an oscillator, a filter,
    // the amplifier, a modifier or a modulation. If the number of sources changes, this range and
    // the text groups at positions 201 and 241 have to agree with it.
    t.range(0, 38, 39, {12, 29, 46, 54, 98, 103, 120, 125, 134, 282, 283, 286, 287, 290, 291, 294, 295,
                        kModulationSources});
    // The 58 values match the text group at position 132, as the next group used below starts at
    // 132 + 58 = 190.
    t.range(0, 57, 58, {kModulationDestinations});
    t.range(0, 5, 6, {58, 64, 80, 81, 143, 160, 176, 188, 436});
    t.range(0, 6, 7, {200});
    t.range(0, 3, 4, {60, 82, 83, 435});
    t.range(0, 9, 10, {85, 107, 434});
    t.range(0, 7, 8, {91, 113, 284, 288, 292, 296, span(348, 363), kLengths});
    t.range(0, 4, 5, {229, 242, 255, 268});
    t.range(0, 2, 3, {136, 429, 437});
    t.range(1, 3, 3, {129});
    t.range(0, 15, 16, {211, 431, 441});
    t.range(0, 16, 17, {430});
    // Seven values centred on 64, the default set below. The accents on the next line reach one
    // lower, to 60, and so have eight.
    t.range(61, 67, 7, {kPositions});
    t.range(60, 67, 8, {span(412, 427)});
    // Sound name and category rows start at 32, the space. All twenty need a default from spell(),
    // as 0 would be below the range.
    t.range(32, 127, 96, {span(481, 500)}); // printable character codes

    t.defaults({{0, 1}, {1, 9}});
    // oscillators
    t.defaults({{2, 1}, {3, 64}, {4, 64}, {5, 64}, {6, 66}, {7, 96}, {8, 5}, {10, 1}, {11, 127}, {12, 1},
                {13, 64}});
    // Row 19 is not listed and keeps 0, so the second oscillator starts switched off. The same
    // goes for row 36 of the third, while row 2 above turns the first one on.
    t.defaults({{20, 64}, {21, 64}, {22, 64}, {23, 66}, {24, 96}, {27, 1}, {28, 127}, {29, 3}, {30, 64}});
    t.defaults({{37, 64}, {38, 64}, {39, 64}, {40, 66}, {41, 96}, {44, 1}, {45, 127}, {46, 5}, {47, 64}});
    // All three oscillator levels, rows 68, 70 and 72, start at full value even though two of the
    // oscillators are off, so switching one on makes it heard at once.
    t.defaults({{54, 2}, {55, 64}, {61, 22}, {65, 11}, {66, 127}, {68, 127}, {70, 127}, {72, 127},
                {76, 64}, {77, 64}});
    // filters
    t.defaults({{84, 1}, {86, 127}, {87, 64}, {89, 127}, {91, 3}, {span(92, 97), 64}, {98, 1}, {99, 64},
                {102, 64}, {103, 1}, {104, 64}});
    // Row 106 is left at 0, so the second filter starts inactive while row 84 above switches on
    // the first. Its other settings are still given, ready for when it is turned on.
    t.defaults({{108, 127}, {109, 64}, {111, 127}, {span(114, 119), 64}, {120, 3}, {121, 64}, {124, 64},
                {125, 3}, {126, 64}});
    t.defaults({{129, 3}, {132, 110}, {133, 114}, {134, 5}, {135, 64}});
    // effect slots
    t.defaults({{144, 64}, {145, 45}, {146, 64}, {147, 127}, {148, 20}, {150, 100}});
    // As in the first slot, the active row is not listed, here 159, so both effects start off with
    // their settings prepared. Row 160 starts at 5, the top of its range.
    t.defaults({{160, 5}, {161, 32}, {162, 96}, {163, 75}, {164, 40}, {166, 96}, {167, 80}, {169, 90},
                {170, 84}});
    // LFOs
    t.defaults({{177, 46}, {183, 64}, {186, 64}, {189, 48}, {195, 64}, {198, 64}, {201, 50}, {207, 64},
                {210, 64}, {211, 15}, {212, 127}, {214, 127}, {216, 127}, {218, 127}, {220, 127}, {222, 127},
                {224, 127}, {226, 127}, {225, 1}, {228, 30}});
    // envelopes
    t.defaults({{230, 64}, {232, 1}, {233, 64}, {234, 64}, {236, 64}, {237, 64}, {238, 14},
                {243, 64}, {246, 64}, {247, 61}, {248, 127}, {249, 64}, {250, 64}, {251, 15},
                {256, 64}, {259, 64}, {260, 63}, {261, 65}, {262, 64}, {263, 64},
                {269, 64}, {272, 64}, {273, 64}, {274, 65}, {275, 64}, {276, 64}});
    // Amounts and modifier constants start at 64, the same value as the centred pitch rows, and
    // are shown with kSignedDisplay. Rows 281 and 346 have no name but still carry a value.
    t.defaults({{281, 1}, {kModifierConstants, 64}, {kModulationAmounts, 64}, {346, 64}});
    // arpeggiator
    t.defaults({{kPositions, 64}, {kLengths, 3}, {span(412, 427), 64}});
    // Rows 431 and 441 start at 15, the top of their range of 0 to 15.
    t.defaults({{430, 1}, {431, 15}, {432, 4}, {433, 127}, {441, 15}, {444, 55}});
    // equalizer
    t.defaults({{446, 50}, {448, 64}, {449, 56}, {450, 38}, {451, 64}, {452, 89}, {453, 38}, {454, 64},
                {455, 113}, {457, 64}});
    // Fills the nameless rows 461 to 477 with alternating values. Nine odd rows from 461 take 68
    // and eight even rows from 462 to 476 take 71, so the two entries interleave and no row is set
    // twice.
    t.defaults({{every(461, 2, 9), 68}, {every(462, 2, 8), 71}});
    // The space at the end counts: the text has 16 characters and fills rows 481 to 496 exactly.
    // One character fewer would leave row 496 at 0, below its range, and one more would collide
    // with the category on row 497.
    t.spell(481, "Init Sound V1.3 ");
    // Four characters for the four category rows 497 to 500, the last of the table.
    t.spell(497, "Init");

    // Positions of text groups in kTextList.
    t.display(8, {53, 57, 59, 179, 180, 191, 192, 203, 204, span(364, 379), 428, 439, 440, 445});
    // These positions are plain numbers, so adding or removing text in kTextList shifts the later
    // groups and their numbers here have to follow.
    t.display(10, {63});
    t.display(12, {10, 27, 44});
    t.display(16, {82, 83});
    t.display(23, {85});
    t.display(34, {107});
    t.display(45, {429});
    t.display(48, {435});
    t.display(52, {436});
    t.display(59, {430});
    t.display(76, {span(348, 363)});
    t.display(84, {437});
    t.display(132, {kModulationDestinations});
    t.display(190, {91, 113});
    t.display(198, {136});
    // The first and second sources of a modifier have the same range but separate text groups:
    // source A uses this one and source B the one at 241.
    t.display(201, {12, 29, 46, 54, 98, 103, 120, 125, 134, 282, 286, 290, 294, kModulationSources});
    t.display(241, {283, 287, 291, 295});
    t.display(281, {284, 288, 292, 296});
    t.display(289, {8, 25, 42, 100, 122});
    t.display(301, {60});
    // The three LFO shapes share one group of texts. Rows 176 and 188 stop at value 5 while row
    // 200 goes on to 6, so the third LFO can reach one more entry: 305 + 6 = 311, just before the
    // next group at 312.
    t.display(305, {176, 188, 200});
    t.display(312, {229, 242, 255, 268});
    t.display(317, {128});
    t.display(319, {241, 254, 267, 280});
    // Print formats.
    t.display(kEffectKindDisplay, {143, 160});
    // These rows hold plain positive numbers, and only their display is signed. Their ranges and
    // defaults are therefore written around 64 above.
    t.display(kSignedDisplay, {span(4, 6), 13, span(21, 23), 30, span(38, 40), 47, 55, 76, 96, 97, 99, 104, 118,
                       119, 121, 126, 133, 135, span(212, 227), kModifierConstants, kModulationAmounts,
                       kPositions, span(412, 427)});
    t.display(kOctaveDisplay, {3, 20, 37});
    t.display(kFromOneDisplay, {14, 31, 64, 211, 431, 434, 441});
    t.display(kClockDisplay, {432});
    t.display(kClockLegatoDisplay, {433});
    t.display(kKeytrackDisplay, {7, 24, 41, 95, 117, 186, 198, 210});
    t.display(kFilterBalanceDisplay, {69, 71, 73, 75, 79});
    t.display(kPanoramaDisplay, {102, 124});
    t.display(kSignedDisplayToo, {183, 195, 207});
    t.display(kOffThreeDigitDisplay, {101, 123});
    // The remaining two-valued rows, together with row 0. A row listed here must not also appear
    // under the texts at position 8.
    t.display(kOnOffDisplay, {0, 2, 16, 19, 33, 36, 84, 106, 130, 131, 139, 140, 142, 159});
    t.display(kThreeDigitDisplayToo, {444});
    t.display(kPhaseDisplay, {17, 34, 51, 181, 193, 205});
    // Rows 481 to 500 hold one character code each, which fits their range of 32 to 127.
    t.display(kConverterIndexCharacter, {129, 137, 138, span(481, 500)});

    // Rows not listed have no controller. The numbers follow MIDI where it gives one a fixed
    // meaning that fits: 7 is the part volume on row 132, 5 the glide time on row 61 and 65 the
    // glide switch on row 57. No number is used twice, and 32 and 64, which MIDI keeps for bank
    // select and the sustain pedal, are passed over.
    t.controllers({
        {3, 27},    {4, 28},    {5, 29},    {9, 30},    {10, 31},   {11, 33},   {13, 34},   {20, 35},
        {21, 36},   {22, 37},   {26, 38},   {27, 39},   {28, 40},   {30, 41},   {37, 42},   {38, 43},
        {39, 44},   {43, 45},   {44, 46},   {45, 47},   {47, 48},   {53, 49},   {55, 50},   {57, 65},
        {60, 51},   {61, 5},    {68, 52},   {69, 53},   {70, 56},   {71, 57},   {72, 58},   {73, 59},
        {74, 60},   {75, 61},   {76, 62},   {78, 54},   {79, 55},   {85, 68},   {86, 69},   {88, 70},
        {89, 63},   {90, 71},   {95, 72},   {96, 73},   {97, 74},   {99, 75},   {101, 76},  {102, 77},
        {104, 78},  {107, 79},  {108, 80},  {110, 81},  {111, 90},  {112, 82},  {117, 83},  {118, 84},
        {119, 85},  {121, 86},  {123, 87},  {124, 88},  {126, 89},  {128, 67},  {132, 7},   {133, 91},
        {135, 92},  {144, 93},  {161, 94},  {176, 15},  {177, 16},  {179, 17},  {182, 18},  {188, 19},
        {189, 20},  {191, 21},  {194, 22},  {200, 23},  {201, 24},  {203, 25},  {206, 26},  {232, 95},
        {234, 96},  {235, 97},  {236, 98},  {237, 99},  {238, 100}, {245, 101}, {247, 102}, {248, 103},
        {249, 104}, {250, 105}, {251, 106}, {258, 107}, {260, 108}, {261, 109}, {262, 110}, {263, 111},
        {264, 112}, {271, 113}, {273, 114}, {274, 115}, {275, 116}, {276, 117}, {277, 118}, {428, 14},
        {433, 13},  {434, 12},
    });

    // The chances used in this table are 1, 3, 7 and so on up to 255, each one less than a power
    // of two. 255 is the largest that fits into uint8_t. Rows in none of these lists keep 0.
    t.chance(1, {3, 19, 20, 36, 37, 84, 106, 131, 142, 159, 179, 191, 203});
    // The span runs from the first glide across positions, lengths and accents to row 431. Row 432
    // is left out and keeps 0.
    t.chance(3, {14, 15, 31, 32, 53, 60, 78, 232, 245, 258, 271, kModulationAmounts, span(364, 431), 433,
                 439, 440});
    t.chance(7, {57, 59, 74, 229, 242, 255, 268});
    t.chance(15, {9, 13, 26, 30, 43, 47, 55, 90, 95, 99, 101, 104, 112, 117, 121, 123, 126, span(181, 183),
                  186, span(193, 195), 198, span(205, 207), 282, 286, 290, 294});
    t.chance(31, {4, 21, 38, 41});
    t.chance(63, {24, 135});
    t.chance(127, {7, 89, 111});
    // Takes in the sound name on rows 481 to 496, which has no names in the table, but not the
    // named category rows, so those are listed on the next line. Rows 458 to 460 stay at 0.
    t.chanceOfNamelessRowsExcept(255, span(458, 460));
    // The effect spans begin after the active and type rows. Rows 142 and 159 have chance 1 from
    // above, and the types on 143 and 160 stay at 0.
    t.chance(255, {16, 33, 132, span(144, 158), span(161, 175), 210, 444, span(497, 500)});

    // Initialises the constexpr variable kPartTable, which forces the whole build to happen in the
    // compiler, where the two stop functions take effect.
    return t;
}
// clang-format on

constexpr PartTableBuilder kPartTable = buildPartTable();

// Writes one complete row for the small tables below, where few rows share values and exception
// lists would not pay. It has no builder behind it, so the index given must equal the row's place
// in its array, and its controller field cannot be set through a parameter.
constexpr StaticParameterType row(int32_t index, const char* name, float minimum, float maximum, float steps,
                                  float byDefault, uint32_t display, uint8_t chance, const char* help)
{
    return {index, 0, name, "", "", 0, minimum, maximum, steps, byDefault, 1, display, 0, chance, help};
}
} // namespace

// An array cannot be initialised from another array, so the built rows are copied one by one.
#define MORVA_ROW(n) kPartTable.rows[n]
// Expands to ten initializers separated by commas. The argument needs no parentheses because it is
// only ever added to: MORVA_ROWS10(100 + 10) ends in rows[100 + 10 + 9], which is row 119.
#define MORVA_ROWS10(n)                                                                                      \
    MORVA_ROW(n), MORVA_ROW(n + 1), MORVA_ROW(n + 2), MORVA_ROW(n + 3), MORVA_ROW(n + 4), MORVA_ROW(n + 5),  \
        MORVA_ROW(n + 6), MORVA_ROW(n + 7), MORVA_ROW(n + 8), MORVA_ROW(n + 9)
// Ten blocks of ten, so MORVA_ROWS100(400) yields rows 400 to 499.
#define MORVA_ROWS100(n)                                                                                     \
    MORVA_ROWS10(n), MORVA_ROWS10(n + 10), MORVA_ROWS10(n + 20), MORVA_ROWS10(n + 30), MORVA_ROWS10(n + 40), \
        MORVA_ROWS10(n + 50), MORVA_ROWS10(n + 60), MORVA_ROWS10(n + 70), MORVA_ROWS10(n + 80),              \
        MORVA_ROWS10(n + 90)

// Five blocks of a hundred give rows 0 to 499, row 500 is the last parameter and row 501 the empty
// end row. The list does not follow kNumPartParameters by itself, so it has to be extended by hand
// when parameters are added.
constexpr StaticParameterType kProgramPartParameter[kNumPartParameters + 1] = {
    MORVA_ROWS100(0),   MORVA_ROWS100(100), MORVA_ROWS100(200), MORVA_ROWS100(300),
    MORVA_ROWS100(400), MORVA_ROW(500),     MORVA_ROW(501)};

#undef MORVA_ROWS100
#undef MORVA_ROWS10
#undef MORVA_ROW

// Guards the hand-written list of copies above. The lambda is called on the spot and evaluated by
// the compiler, so the loop leaves no code behind.
static_assert(
    []
    {
        for (int32_t r = 0; r < kNumPartParameters; ++r)
        {
            // A block that is repeated or out of place shows up as a wrong index: with the first
            // two blocks swapped, position 0 would hold index 100. A row left out at the end shows
            // up as a null name.
            if (kProgramPartParameter[r].index != r || kProgramPartParameter[r].name == nullptr)
                return false;
        }
        return kProgramPartParameter[kNumPartParameters].name == nullptr;
    }(),
    "every built row is copied, in order, before the end row");

// Rows 3 and 5 have an empty name, like the unshown part rows, but still hold a range and a
// default. The closing braces make the end row with its null name.
constexpr StaticParameterType kProgramMultiParameter[kNumMultiParameters + 1] = {
    row(0, "Part", 0, 1, 2, 0, kOnOffDisplay, 31, ""),
    row(1, "Part Select", 0, 3, 4, 0, kFromOneDisplay, 31, "Selects the Part to edit"),
    row(2, "Number of Voices", 1, 256, 256, 16, kNumberDisplay, 31, ""),
    row(3, "", 0, 1, 2, 1, kNumberDisplay, 31, ""),
    row(4, "Stereo Only", 0, 1, 2, 0, kOnOffDisplay, 31, ""),
    row(5, "", 0, 127, 128, 0, kNumberDisplay, 255, "Level of Input"),
    {},
};

// Compares text through string_view, since comparing the pointers would not compare the
// characters. The input level row has no name, so it is recognised by its help text, and changing
// that text means changing it here as well.
static_assert(std::string_view(kProgramMultiParameter[kMultiPart].name) == "Part" &&
                  std::string_view(kProgramMultiParameter[kMultiPartSelect].name) == "Part Select" &&
                  std::string_view(kProgramMultiParameter[kMultiNumberOfVoices].name) == "Number of Voices" &&
                  std::string_view(kProgramMultiParameter[kMultiStereoOnly].name) == "Stereo Only" &&
                  std::string_view(kProgramMultiParameter[kMultiInputLevel].helpText) == "Level of Input",
              "the multi rows sit where their enumeration says");

// Master Tune starts at 64 within 0 to 127 and has a display format of its own. The voice limit
// counts from 1, so its 256 steps end at 256.
constexpr StaticParameterType kGlobalParameter[kNumGlobalParameters + 1] = {
    row(0, "Master Tune", 0, 127, 128, 64, kMasterTuneDisplay, 255, "Master Tune"),
    row(1, "", 1, 256, 256, 32, kNumberDisplay, 255, "Maximum numer of voices that can be played at once"),
    row(2, "Internal/Section", 0, 127, 128, 0, kNumberDisplay, 255, "Page displayed in lower half of window"),
    {},
};

// The single preference has three values, 0 to 2, and starts at 0. A further row goes before the
// empty one, with kNumPreferenceParameters raised to match.
constexpr StaticParameterType kPreferenceParameter[kNumPreferenceParameters + 1] = {
    row(0, "Control Mode", 0, 2, 3, 0, kControlModeDisplay, 255, "Behaviour of rotary controls"),
    {},
};
