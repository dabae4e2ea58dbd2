#pragma once

#include <cstdint>

// One entry of a command menu: what it acts on, what it shows, what it does.
struct CommandRow
{
    int32_t target; // 32006 the bank, 32007 the current program, 32008 all programs, 32000 the part, 0 none
    const char* text;
    int32_t command;
};

enum Command : int32_t
{
    kCommandSeparator = 0,
    kCommandCopy = 1,
    kCommandPaste = 2,
    kCommandInit = 4,
    kCommandRandomize = 5,
    kCommandRecall = 7,
    kCommandLoad = 8,
    kCommandSave = 9,
    kCommandSaveAllPrograms = 10,
    kCommandSaveAllAudioUnitPresets = 11,
    kCommandSortNameAscending = 12,
    kCommandSortNameDescending = 13,
    kCommandSortCategoryAscending = 14,
    kCommandSortCategoryDescending = 15,
};

inline constexpr bool isSortCommand(int32_t command)
{
    return command >= kCommandSortNameAscending && command <= kCommandSortCategoryDescending;
}

// Pasting exchanging places; the tables never offer it, a drop asks for it.
inline constexpr int32_t kEditPasteExchanging = 3;

// Whether a command writes values or names of programs (behind the host's back).
inline constexpr bool isRewritingCommand(int32_t command)
{
    return command == kCommandPaste || command == kEditPasteExchanging || command == kCommandInit ||
           command == kCommandRandomize || command == kCommandRecall || command == kCommandLoad ||
           isSortCommand(command);
}

inline constexpr int32_t kCommandTargetBank = 32006;
inline constexpr int32_t kCommandTargetProgram = 32007;
inline constexpr int32_t kCommandTargetAllPrograms = 32008;
inline constexpr int32_t kCommandTargetPart = 32000;

// Each table ends with a row whose text is null; the menu's value is the row number.
extern const CommandRow kFileCommand[];
extern const CommandRow kEditCommand[];
extern const CommandRow kBankCommand[];
extern const CommandRow kSoundCommand[];
extern const CommandRow kAllCommand[];

// The tables of the internal parameters 32004 to 32008, in that order, then null.
extern const CommandRow* const kCommand[6];

// The table of a command menu's index, or null for any other index.
const CommandRow* getCommandTable(int64_t index);
// The number of rows of a table, not counting its end.
int32_t getCommandCount(const CommandRow* table);
