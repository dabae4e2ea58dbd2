#pragma once

#include <cstdint>

// The display types of the instrument's rows: how xprint shows a row's integer value.
// Types up to kLastListDisplay pick a text of kTextList (type + value); the others are
// print formats. The numbers are stored in the parameter tables and must not change.
enum DisplayCode : int64_t
{
    kPolarityDisplay = 321, // the list Positive, Negative
    kLastListDisplay = 0xFFF,
    kEffectKindDisplayOld = 0x1001, // the effect kind's name
    kEffectKindDisplay = 0x1002,    // the same
    kNumberDisplay = 0x1003,        // "%03i", and every type not listed
    kSignedDisplay = 0x1004,        // value - 64 with its sign
    kSignedDisplayToo = 0x100E,     // the same
    kOctaveDisplay = 0x1005,        // octave footage: 128' to 1/2'
    kFromOneDisplay = 0x1006,       // value + 1 (part numbers)
    kThreeDigitDisplay = 0x1007,    // "%03i"
    kThreeDigitDisplayToo = 0x101B, // the same
    kOffUserNumberDisplay = 0x1008, // off, User, then value - 1
    kClockDisplay = 0x1009,         // a note length at 96 ticks
    kClockLegatoDisplay = 0x100A,   // the same, 127 legato
    kKeytrackDisplay = 0x100B,      // percent, 64 is +000
    kFilterBalanceDisplay = 0x100C, // F1 .. mid .. F2
    kPanoramaDisplay = 0x100D,      // left .. center .. right
    kChannelOmniDisplay = 0x100F,   // omni, then the channel
    kChannelGlobalDisplay = 0x1010, // global, omni, then the channel
    kOffNumberDisplay = 0x1011,     // off, then "%i"
    kByteHexDisplay = 0x1012,       // "%03i (%02X)"
    kNoteNameDisplay = 0x1013,      // C3 for 60
    kOffThreeDigitDisplay = 0x1014, // off, then "%03i"
    kReversedClockDisplay = 0x1015, // the note length of 127 - value (LFO clock)
    kMasterTuneDisplay = 0x1016,    // value + 376: 64 is 440
    kOffDualNumberDisplay = 0x1017, // off, Dual, then value + 1
    kOnOffDisplay = 0x1018,         // off, on
    kPercentDisplay = 0x1019,       // "%03i%%"
    kSignedPercentDisplay = 0x101A, // value - 64 in percent with its sign
    kDelayClockDisplay = 0x101C,    // a note length at 768 ticks
    kPhaseDisplay = 0x101D,         // free, then degrees
    kNotAvailableDisplay = 0x101E,  // n.a.
    kByteHexGlobalDisplay = 0x101F, // "%03i (%02X)", 121 on global
    kLeftRightDisplay = 0x1020,     // L .. Ctr .. R
    kChorusStagesDisplay = 0x1021,  // 2, 4, 6
    kControlModeDisplay = 0x1022,   // Auto, Circular, Linear
    kCharacterDisplay = 0xFFFFFFFF, // the value as one character
};
