#pragma once

#include "morvaparametertables.h"

#include <cstdint>

// Rows of a part by name. A named row's enumerator is kRow and its name in the table with the
// spaces taken out (each word capitalised); morvaparametertables.cpp checks every one at compile
// time, and that no named row lacks one.
enum PartRow : int32_t
{
    // format; neither row has a name
    kRowFormat = 0,
    kRowFormatVersion = 1,
    // Osc 1
    kRowOsc1Active = 2,
    kRowOsc1Octave = 3,
    kRowOsc1Semitone = 4,
    kRowOsc1Detune = 5,
    kRowOsc1BendRange = 6,
    kRowOsc1Keytrack = 7,
    kRowOsc1FMSource = 8,
    kRowOsc1FMAmount = 9,
    kRowOsc1Shape = 10,
    kRowOsc1Wave = 11,
    kRowOsc1WaveSource = 12,
    kRowOsc1WaveAmount = 13,
    kRowOsc1SubOscOctave = 14,
    kRowOsc1SubOscLevel = 15,
    kRowOsc1LimitWavetable = 16,
    kRowOsc1Startphase = 17,
    kRowOsc1Brilliance = 18,
    // Osc 2
    kRowOsc2Active = 19,
    kRowOsc2Octave = 20,
    kRowOsc2Semitone = 21,
    kRowOsc2Detune = 22,
    kRowOsc2BendRange = 23,
    kRowOsc2Keytrack = 24,
    kRowOsc2FMSource = 25,
    kRowOsc2FMAmount = 26,
    kRowOsc2Shape = 27,
    kRowOsc2Wave = 28,
    kRowOsc2WaveSource = 29,
    kRowOsc2WaveAmount = 30,
    kRowOsc2SubOscOctave = 31,
    kRowOsc2SubOscLevel = 32,
    kRowOsc2LimitWavetable = 33,
    kRowOsc2Startphase = 34,
    kRowOsc2Brilliance = 35,
    // Osc 3
    kRowOsc3Active = 36,
    kRowOsc3Octave = 37,
    kRowOsc3Semitone = 38,
    kRowOsc3Detune = 39,
    kRowOsc3BendRange = 40,
    kRowOsc3Keytrack = 41,
    kRowOsc3FMSource = 42,
    kRowOsc3FMAmount = 43,
    kRowOsc3Shape = 44,
    kRowOsc3Wave = 45,
    kRowOsc3WaveSource = 46,
    kRowOsc3WaveAmount = 47,
    kRowOsc3Startphase = 51,
    kRowOsc3Brilliance = 52,
    // pitch, glide, unisono
    kRowOsc2SyncToOsc3 = 53,
    kRowPitchModSource = 54,
    kRowPitchModAmount = 55,
    kRowGlideActive = 57,
    kRowGlideSteps = 59,
    kRowGlideMode = 60,
    kRowGlideTime = 61,
    kRowAllocation = 63,
    kRowUnisonoVoices = 64,
    kRowUnisonoDetune = 65,
    kRowUnisonoSpread = 66,
    // mixer
    kRowOsc1Level = 68,
    kRowOsc1Balance = 69,
    kRowOsc2Level = 70,
    kRowOsc2Balance = 71,
    kRowOsc3Level = 72,
    kRowOsc3Balance = 73,
    kRowNoiseLevel = 74,
    kRowNoiseBalance = 75,
    kRowNoiseColour = 76,
    kRowRingModulation = 78,
    kRowRingModBalance = 79,
    // filter 1
    kRowF1Active = 84,
    kRowF1Type = 85,
    kRowF1Cutoff = 86,
    kRowF1Resonance = 88,
    kRowF1Level = 89,
    kRowF1Drive = 90,
    kRowF1DriveCurve = 91,
    kRowF1Keytrack = 95,
    kRowF1EnvelopeAmount = 96,
    kRowF1EnvelopeVelocity = 97,
    kRowF1CutoffModSource = 98,
    kRowF1CutoffModAmount = 99,
    kRowF1FMSource = 100,
    kRowF1FMAmount = 101,
    kRowF1Pan = 102,
    kRowF1PanModSource = 103,
    kRowF1PanModAmount = 104,
    // filter 2
    kRowF2Active = 106,
    kRowF2Type = 107,
    kRowF2Cutoff = 108,
    kRowF2Resonance = 110,
    kRowF2Level = 111,
    kRowF2Drive = 112,
    kRowF2DriveCurve = 113,
    kRowF2Keytrack = 117,
    kRowF2EnvelopeAmount = 118,
    kRowF2EnvelopeVelocity = 119,
    kRowF2CutoffModSource = 120,
    kRowF2CutoffModAmount = 121,
    kRowF2FMSource = 122,
    kRowF2FMAmount = 123,
    kRowF2Pan = 124,
    kRowF2PanModSource = 125,
    kRowF2PanModAmount = 126,
    // routing, amplifier
    kRowFilterRouting = 128,
    kRowBassBoost = 130,
    kRowPartActive = 131,
    kRowPartVolume = 132,
    kRowAmpVelocity = 133,
    kRowAmpModSource = 134,
    kRowAmpModAmount = 135,
    // effect slot 1
    kRowFX1Active = 142,
    kRowFX1Type = 143,
    kRowFX1Mix = 144,
    kRowFX1SpeedCoarse = 145,
    kRowFX1SpeedFine = 146,
    kRowFX1Depth = 147,
    kRowFX1Feedback = 148,
    kRowFX1Drive = 149,
    kRowFX1TimeCoarse = 150,
    kRowFX1TimeFine = 151,
    kRowFX1CutoffHigh = 152,
    kRowFX1CutoffLow = 153,
    kRowFX1Resonance = 154,
    kRowFX1Sync = 155,
    kRowFX1Pan = 156,
    kRowFX1Extra1 = 157,
    kRowFX1Extra2 = 158,
    // effect slot 2
    kRowFX2Active = 159,
    kRowFX2Type = 160,
    kRowFX2Mix = 161,
    kRowFX2SpeedCoarse = 162,
    kRowFX2SpeedFine = 163,
    kRowFX2Depth = 164,
    kRowFX2Feedback = 165,
    kRowFX2Drive = 166,
    kRowFX2TimeCoarse = 167,
    kRowFX2TimeFine = 168,
    kRowFX2CutoffHigh = 169,
    kRowFX2CutoffLow = 170,
    kRowFX2Resonance = 171,
    kRowFX2Sync = 172,
    kRowFX2Pan = 173,
    kRowFX2Extra1 = 174,
    kRowFX2Extra2 = 175,
    // LFO 1
    kRowLFO1Shape = 176,
    kRowLFO1Speed = 177,
    kRowLFO1Sync = 179,
    kRowLFO1Clock = 180,
    kRowLFO1Startphase = 181,
    kRowLFO1Delay = 182,
    kRowLFO1Fade = 183,
    kRowLFO1Keytrack = 186,
    // LFO 2
    kRowLFO2Shape = 188,
    kRowLFO2Speed = 189,
    kRowLFO2Sync = 191,
    kRowLFO2Clock = 192,
    kRowLFO2Startphase = 193,
    kRowLFO2Delay = 194,
    kRowLFO2Fade = 195,
    kRowLFO2Keytrack = 198,
    // LFO 3
    kRowLFO3Shape = 200,
    kRowLFO3Speed = 201,
    kRowLFO3Sync = 203,
    kRowLFO3Clock = 204,
    kRowLFO3Startphase = 205,
    kRowLFO3Delay = 206,
    kRowLFO3Fade = 207,
    kRowLFO3Keytrack = 210,
    kRowLFO3StepCount = 211,
    kRowLFO3Step1 = 212,
    kRowLFO3Step2 = 213,
    kRowLFO3Step3 = 214,
    kRowLFO3Step4 = 215,
    kRowLFO3Step5 = 216,
    kRowLFO3Step6 = 217,
    kRowLFO3Step7 = 218,
    kRowLFO3Step8 = 219,
    kRowLFO3Step9 = 220,
    kRowLFO3Step10 = 221,
    kRowLFO3Step11 = 222,
    kRowLFO3Step12 = 223,
    kRowLFO3Step13 = 224,
    kRowLFO3Step14 = 225,
    kRowLFO3Step15 = 226,
    kRowLFO3Step16 = 227,
    kRowLFO3Contour = 228,
    // FE envelope
    kRowFEMode = 229,
    kRowFEAttack = 232,
    kRowFEAttackLevel = 233,
    kRowFEDecay = 234,
    kRowFESustain = 235,
    kRowFEDecay2 = 236,
    kRowFESustain2 = 237,
    kRowFERelease = 238,
    kRowFETrigger = 241,
    // AE envelope
    kRowAEMode = 242,
    kRowAEAttack = 245,
    kRowAEAttackLevel = 246,
    kRowAEDecay = 247,
    kRowAESustain = 248,
    kRowAEDecay2 = 249,
    kRowAESustain2 = 250,
    kRowAERelease = 251,
    kRowAETrigger = 254,
    // E3 envelope
    kRowE3Mode = 255,
    kRowE3Attack = 258,
    kRowE3AttackLevel = 259,
    kRowE3Decay = 260,
    kRowE3Sustain = 261,
    kRowE3Decay2 = 262,
    kRowE3Sustain2 = 263,
    kRowE3Release = 264,
    kRowE3Trigger = 267,
    // E4 envelope
    kRowE4Mode = 268,
    kRowE4Attack = 271,
    kRowE4AttackLevel = 272,
    kRowE4Decay = 273,
    kRowE4Sustain = 274,
    kRowE4Decay2 = 275,
    kRowE4Sustain2 = 276,
    kRowE4Release = 277,
    kRowE4Trigger = 280,
    // spare
    // modifiers
    kRowModifier1SourceA = 282,
    kRowModifier1SourceB = 283,
    kRowModifier1Operand = 284,
    kRowModifier1Constant = 285,
    kRowModifier2SourceA = 286,
    kRowModifier2SourceB = 287,
    kRowModifier2Operand = 288,
    kRowModifier2Constant = 289,
    kRowModifier3SourceA = 290,
    kRowModifier3SourceB = 291,
    kRowModifier3Operand = 292,
    kRowModifier3Constant = 293,
    kRowModifier4SourceA = 294,
    kRowModifier4SourceB = 295,
    kRowModifier4Operand = 296,
    kRowModifier4Constant = 297,
    // modulations
    kRowModulation1Source = 298,
    kRowModulation1Destination = 299,
    kRowModulation1Amount = 300,
    kRowModulation2Source = 301,
    kRowModulation2Destination = 302,
    kRowModulation2Amount = 303,
    kRowModulation3Source = 304,
    kRowModulation3Destination = 305,
    kRowModulation3Amount = 306,
    kRowModulation4Source = 307,
    kRowModulation4Destination = 308,
    kRowModulation4Amount = 309,
    kRowModulation5Source = 310,
    kRowModulation5Destination = 311,
    kRowModulation5Amount = 312,
    kRowModulation6Source = 313,
    kRowModulation6Destination = 314,
    kRowModulation6Amount = 315,
    kRowModulation7Source = 316,
    kRowModulation7Destination = 317,
    kRowModulation7Amount = 318,
    kRowModulation8Source = 319,
    kRowModulation8Destination = 320,
    kRowModulation8Amount = 321,
    kRowModulation9Source = 322,
    kRowModulation9Destination = 323,
    kRowModulation9Amount = 324,
    kRowModulation10Source = 325,
    kRowModulation10Destination = 326,
    kRowModulation10Amount = 327,
    kRowModulation11Source = 328,
    kRowModulation11Destination = 329,
    kRowModulation11Amount = 330,
    kRowModulation12Source = 331,
    kRowModulation12Destination = 332,
    kRowModulation12Amount = 333,
    kRowModulation13Source = 334,
    kRowModulation13Destination = 335,
    kRowModulation13Amount = 336,
    kRowModulation14Source = 337,
    kRowModulation14Destination = 338,
    kRowModulation14Amount = 339,
    kRowModulation15Source = 340,
    kRowModulation15Destination = 341,
    kRowModulation15Amount = 342,
    kRowModulation16Source = 343,
    kRowModulation16Destination = 344,
    kRowModulation16Amount = 345,
    // spare
    // arpeggiator steps
    kRowArpStep1 = 348,
    kRowArpStep2 = 349,
    kRowArpStep3 = 350,
    kRowArpStep4 = 351,
    kRowArpStep5 = 352,
    kRowArpStep6 = 353,
    kRowArpStep7 = 354,
    kRowArpStep8 = 355,
    kRowArpStep9 = 356,
    kRowArpStep10 = 357,
    kRowArpStep11 = 358,
    kRowArpStep12 = 359,
    kRowArpStep13 = 360,
    kRowArpStep14 = 361,
    kRowArpStep15 = 362,
    kRowArpStep16 = 363,
    // arpeggiator glides
    kRowGlide1 = 364,
    kRowGlide2 = 365,
    kRowGlide3 = 366,
    kRowGlide4 = 367,
    kRowGlide5 = 368,
    kRowGlide6 = 369,
    kRowGlide7 = 370,
    kRowGlide8 = 371,
    kRowGlide9 = 372,
    kRowGlide10 = 373,
    kRowGlide11 = 374,
    kRowGlide12 = 375,
    kRowGlide13 = 376,
    kRowGlide14 = 377,
    kRowGlide15 = 378,
    kRowGlide16 = 379,
    // arpeggiator positions and lengths
    kRowPosition1 = 380,
    kRowLength1 = 381,
    kRowPosition2 = 382,
    kRowLength2 = 383,
    kRowPosition3 = 384,
    kRowLength3 = 385,
    kRowPosition4 = 386,
    kRowLength4 = 387,
    kRowPosition5 = 388,
    kRowLength5 = 389,
    kRowPosition6 = 390,
    kRowLength6 = 391,
    kRowPosition7 = 392,
    kRowLength7 = 393,
    kRowPosition8 = 394,
    kRowLength8 = 395,
    kRowPosition9 = 396,
    kRowLength9 = 397,
    kRowPosition10 = 398,
    kRowLength10 = 399,
    kRowPosition11 = 400,
    kRowLength11 = 401,
    kRowPosition12 = 402,
    kRowLength12 = 403,
    kRowPosition13 = 404,
    kRowLength13 = 405,
    kRowPosition14 = 406,
    kRowLength14 = 407,
    kRowPosition15 = 408,
    kRowLength15 = 409,
    kRowPosition16 = 410,
    kRowLength16 = 411,
    // arpeggiator accents
    kRowAccent1 = 412,
    kRowAccent2 = 413,
    kRowAccent3 = 414,
    kRowAccent4 = 415,
    kRowAccent5 = 416,
    kRowAccent6 = 417,
    kRowAccent7 = 418,
    kRowAccent8 = 419,
    kRowAccent9 = 420,
    kRowAccent10 = 421,
    kRowAccent11 = 422,
    kRowAccent12 = 423,
    kRowAccent13 = 424,
    kRowAccent14 = 425,
    kRowAccent15 = 426,
    kRowAccent16 = 427,
    // arpeggiator
    kRowArpActive = 428,
    kRowArpMode = 429,
    kRowArpPattern = 430,
    kRowArpMaximumNotes = 431,
    kRowArpClock = 432,
    kRowArpLength = 433,
    kRowArpOctaveRange = 434,
    kRowArpDirection = 435,
    kRowArpSortOrder = 436,
    kRowArpVelocityMode = 437,
    kRowArpTimingFactor = 438,
    kRowArpSameNoteOverlap = 439,
    kRowArpPatternReset = 440,
    kRowArpPatternLength = 441,
    kRowArpTempo = 444,
    // equalizer
    kRowEQActive = 445,
    kRowEQLowFrequency = 446,
    kRowEQLowQuality = 447,
    kRowEQLowGain = 448,
    kRowEQMid1Frequency = 449,
    kRowEQMid1Quality = 450,
    kRowEQMid1Gain = 451,
    kRowEQMid2Frequency = 452,
    kRowEQMid2Quality = 453,
    kRowEQMid2Gain = 454,
    kRowEQHighFrequency = 455,
    kRowEQHighQuality = 456,
    kRowEQHighGain = 457,
    // spare
    // sound name, one character per row
    // category, one character per row
    kRowCategory = 497,
    kRowCategory2 = 498,
    kRowCategory3 = 499,
    kRowCategory4 = 500,

    // Rows the table shows no name for, named by what the code makes of them.
    kRowInputLeft = 82,      // non-zero: the noise paths read the external input
    kRowInputRight = 83,     // beside it; without an external input the plug-in keeps both 0
    kRowInputChannels = 136, // which noise path reads which input channel, a bit per path
    kRowInput = 139,         // the external input is added to the part's output
    kRowAutoNote = 140,      // the arpeggiator plays on its own
    kRowSoundName = 481,     // first of kSoundNameLength rows, one character each
};

inline constexpr int32_t kSoundNameLength = 16;
inline constexpr int32_t kCategoryLength = 4;

// Repeated blocks: the rows of unit k are those of unit 1 plus k times the block's stride.
inline constexpr int32_t kOscRows = kRowOsc2Active - kRowOsc1Active;
inline constexpr int32_t kFilterRows = kRowF2Active - kRowF1Active;
// An effect slot's rows, from its Active row to its last parameter.
inline constexpr int32_t kFXRows = kRowFX2Active - kRowFX1Active;
inline constexpr int32_t kLFORows = kRowLFO2Shape - kRowLFO1Shape;
inline constexpr int32_t kEnvelopeRows = kRowAEMode - kRowFEMode;
inline constexpr int32_t kModifierRows = kRowModifier2SourceA - kRowModifier1SourceA;
inline constexpr int32_t kModulationRows = kRowModulation2Source - kRowModulation1Source;
inline constexpr int32_t kEQBandRows = kRowEQMid1Frequency - kRowEQLowFrequency;
static_assert(kRowOsc3Brilliance - kRowOsc2Brilliance == kOscRows);
static_assert(kRowF2PanModAmount - kRowF1PanModAmount == kFilterRows);
static_assert(kRowFX2Extra2 - kRowFX1Extra2 == kFXRows);
static_assert(kRowLFO3Keytrack - kRowLFO2Keytrack == kLFORows);
static_assert(kRowE4Trigger - kRowE3Trigger == kEnvelopeRows &&
              kRowE3Trigger - kRowAETrigger == kEnvelopeRows);
static_assert(kRowModifier4Constant - kRowModifier3Constant == kModifierRows);
static_assert(kRowModulation16Amount - kRowModulation15Amount == kModulationRows);
static_assert(kRowEQHighGain - kRowEQMid2Gain == kEQBandRows);
static_assert(kRowSoundName + kSoundNameLength == kRowCategory && kRowCategory + kCategoryLength == kRowCategory4 + 1 &&
              kRowCategory4 + 1 == kNumPartParameters);

// Rows of the multi block, named as the part rows are.
enum MultiRow : int32_t
{
    kMultiPart = 0,
    kMultiPartSelect = 1,
    kMultiNumberOfVoices = 2,
    kMultiStereoOnly = 4,
    kMultiInputLevel = 5, // no name
};

// Modulation destinations by name: kDst and the destination's text without spaces or stops,
// checked against the list in morvavocabulary.cpp.
enum ModDestination : int32_t
{
    kDstPitch = 0,
    kDstO1Pitch,
    kDstO1FM,
    kDstO1Wave,
    kDstO2Pitch,
    kDstO2FM,
    kDstO2Wave,
    kDstO3Pitch,
    kDstO3FM,
    kDstO3Wave,
    kDstO1Level,
    kDstO1Balance,
    kDstO2Level,
    kDstO2Balance,
    kDstO3Level,
    kDstO3Balance,
    kDstRingLevel,
    kDstRingBalance,
    kDstNoiseLevel,
    kDstNoiseBalance,
    kDstF1Cutoff,
    kDstF1Reson,
    kDstF1FM,
    kDstF1Drive,
    kDstF1Pan,
    kDstF2Cutoff,
    kDstF2Reson,
    kDstF2FM,
    kDstF2Drive,
    kDstF2Pan,
    kDstVolume,
    kDstLFO1Speed,
    kDstLFO2Speed,
    kDstLFO3Speed,
    kDstFEAttack,
    kDstFEDecay,
    kDstFESustain,
    kDstFERelease,
    kDstAEAttack,
    kDstAEDecay,
    kDstAESustain,
    kDstAERelease,
    kDstE3Attack,
    kDstE3Decay,
    kDstE3Sustain,
    kDstE3Release,
    kDstE4Attack,
    kDstE4Decay,
    kDstE4Sustain,
    kDstE4Release,
    kDstM1Amount,
    kDstM2Amount,
    kDstM3Amount,
    kDstM4Amount,
    kDstO1SubDiv,
    kDstO1SubVol,
    kDstO2SubDiv,
    kDstO2SubVol,
    kNumModDestinations
};

// An effect slot's rows by their offset from its Type row, named after the kind that uses
// them (several kinds share an offset); morvavocabulary.cpp checks each against its kind's
// entry names. Plain constants, not an enumeration, as they are added to part rows.
inline constexpr int32_t kFxActive = -1; // the slot's first row, before its Type row
inline constexpr int32_t kFxType = 0;
inline constexpr int32_t kFxMix = 1;
inline constexpr int32_t kFxSpeed = 2;
inline constexpr int32_t kFxDepth = 3;    // chorus, flanger, phaser, delay
inline constexpr int32_t kFxDrive = 3;    // overdrive
inline constexpr int32_t kFxSpread = 4;   // chorus, delay
inline constexpr int32_t kFxPostGain = 4; // overdrive
inline constexpr int32_t kFxDelay = 5;    // chorus, flanger, delay: the delay time
inline constexpr int32_t kFxFeedback = 6;
inline constexpr int32_t kFxCenter = 7;  // phaser
inline constexpr int32_t kFxCutoff = 7;  // overdrive
inline constexpr int32_t kFxLowPass = 7; // delay
inline constexpr int32_t kFxSpacing = 8; // phaser
inline constexpr int32_t kFxClock = 9;   // delay
inline constexpr int32_t kFxPolarity = 10;
inline constexpr int32_t kFxStages = 11; // chorus
// An effect kind's own rows, from the slot's Type row on: the entries of the kind's table.
inline constexpr int32_t kNumFxRows = kFXRows + kFxActive;
static_assert(kRowFX1Type + kFxActive == kRowFX1Active &&
                  kRowFX1Type + kFxMix == kRowFX1Mix,
              "an effect slot is its Active row and the rows from Type on");

// The effect slot (0 or 1) a part row belongs to, from its Active row to its last
// parameter, or -1; and a slot's Type row, from which the row's parameter k is counted.
constexpr int32_t effectTypeRow(int32_t slot)
{
    return kRowFX1Type + slot * kFXRows;
}
constexpr int32_t effectSlotOf(int64_t row)
{
    for (int32_t slot = 0; slot < 2; ++slot)
        if (row >= effectTypeRow(slot) + kFxActive && row < effectTypeRow(slot) + kNumFxRows)
            return slot;
    return -1;
}
static_assert(effectSlotOf(kRowFX1Active) == 0 && effectSlotOf(kRowFX2Active) == 1 &&
              effectSlotOf(kRowFX2Extra2) == 1 && effectSlotOf(kRowFX1Active - 1) == -1 &&
              effectSlotOf(kRowFX2Extra2 + 1) == -1 && effectTypeRow(1) == kRowFX2Type);

// The voice's fixed modulations beside the matrix: each a source row and an amount row that
// feed one destination, in the order the voice applies them.
struct FixedModulation
{
    int32_t sourceRow;
    int32_t amountRow;
    int32_t destination;
};
inline constexpr FixedModulation kFixedModulations[] = {
    {kRowPitchModSource, kRowPitchModAmount, kDstPitch},
    {kRowOsc1WaveSource, kRowOsc1WaveAmount, kDstO1Wave},
    {kRowOsc2WaveSource, kRowOsc2WaveAmount, kDstO2Wave},
    {kRowOsc3WaveSource, kRowOsc3WaveAmount, kDstO3Wave},
    {kRowF1CutoffModSource, kRowF1CutoffModAmount, kDstF1Cutoff},
    {kRowF2CutoffModSource, kRowF2CutoffModAmount, kDstF2Cutoff},
    {kRowF1PanModSource, kRowF1PanModAmount, kDstF1Pan},
    {kRowF2PanModSource, kRowF2PanModAmount, kDstF2Pan},
    {kRowAmpModSource, kRowAmpModAmount, kDstVolume},
};
