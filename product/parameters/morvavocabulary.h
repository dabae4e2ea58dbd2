#pragma once

#include <cstdint>

// Texts that list display types index: a row's display type is the first position of its
// group, and the value selects the text within it.
inline constexpr int kNumTextList = 323;
extern const char* const kTextList[kNumTextList];

// One value row of an effect slot as the slot's kind shows it.
struct FXParameterEntry
{
    int8_t maximum;
    int8_t defaultValue;
    const char* name;
    int64_t displayType;
};

// The sixteen rows of an effect slot from its Type row on, for one kind of effect.
struct FXParameterTable
{
    const char* name;
    FXParameterEntry entries[16];
};

struct FXKind
{
    const char* name;
    const FXParameterTable* table;
};

extern const FXParameterTable Chorfx;
extern const FXParameterTable Flfx;
extern const FXParameterTable Phasefx;
extern const FXParameterTable Overfx;
extern const FXParameterTable Dlfx;
extern const FXParameterTable Revfx;

// The effect kinds by the value of an FX Type row.
inline constexpr int kNumFXKinds = 6;
extern const FXKind kFX2List[kNumFXKinds];

// Four-character category names, ended by a null.
extern const char* const kMainCategory[14];

// Note-name formats by pitch class; the octave is filled in.
extern const char* const kKeyName[12];
