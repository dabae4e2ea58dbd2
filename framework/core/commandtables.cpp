#include "commandtables.h"

#include "internalparameters.h"

namespace
{
constexpr const char* kSeparator = "----";
constexpr const char* kLoadBank = "Load Bank...";
constexpr const char* kSaveBank = "Save Bank...";
constexpr const char* kLoadProgram = "Load Program...";
constexpr const char* kSaveProgram = "Save Program...";
constexpr const char* kRecallBank = "Recall Bank";
constexpr const char* kSaveAll = "Save All Programs up to this Program...";
constexpr const char* kSaveAllPresets = "Save All Programs up to this Program as Audio Unit Presets...";
constexpr const char* kSortNameUp = "Sort by Name Ascending up to this Program";
constexpr const char* kSortNameDown = "Sort by Name Descending up to this Program";
constexpr const char* kSortCategoryUp = "Sort by Category Ascending up to this Program";
constexpr const char* kSortCategoryDown = "Sort by Category Descending up to this Program";
constexpr CommandRow kEnd = {0, nullptr, 0};
} // namespace

const CommandRow kFileCommand[] = {
    {kCommandTargetBank, kLoadBank, kCommandLoad},
    {kCommandTargetBank, kSaveBank, kCommandSave},
    {0, kSeparator, kCommandSeparator},
    {kCommandTargetProgram, kLoadProgram, kCommandLoad},
    {kCommandTargetProgram, kSaveProgram, kCommandSave},
    {0, kSeparator, kCommandSeparator},
    {kCommandTargetBank, kRecallBank, kCommandRecall},
    {kCommandTargetAllPrograms, kSaveAll, kCommandSaveAllPrograms},
    {kCommandTargetAllPrograms, kSaveAllPresets, kCommandSaveAllAudioUnitPresets},
    kEnd,
};

const CommandRow kEditCommand[] = {
    {kCommandTargetProgram, "Copy Program", kCommandCopy},
    {kCommandTargetProgram, "Paste Program", kCommandPaste},
    {kCommandTargetProgram, "Recall Program", kCommandRecall},
    {kCommandTargetProgram, "Init Program", kCommandInit},
    {0, kSeparator, kCommandSeparator},
    {kCommandTargetPart, "Copy Part", kCommandCopy},
    {kCommandTargetPart, "Paste Part", kCommandPaste},
    {kCommandTargetPart, "Recall Part", kCommandRecall},
    {kCommandTargetPart, "Init Part", kCommandInit},
    {0, kSeparator, kCommandSeparator},
    {kCommandTargetBank, kSortNameUp, kCommandSortNameAscending},
    {kCommandTargetBank, kSortNameDown, kCommandSortNameDescending},
    {kCommandTargetBank, kSortCategoryUp, kCommandSortCategoryAscending},
    {kCommandTargetBank, kSortCategoryDown, kCommandSortCategoryDescending},
    kEnd,
};

const CommandRow kBankCommand[] = {
    {kCommandTargetBank, kLoadBank, kCommandLoad},
    {kCommandTargetBank, kSaveBank, kCommandSave},
    kEnd,
};

const CommandRow kSoundCommand[] = {
    {kCommandTargetProgram, kLoadProgram, kCommandLoad},
    {kCommandTargetProgram, kSaveProgram, kCommandSave},
    kEnd,
};

const CommandRow kAllCommand[] = {
    {kCommandTargetBank, kLoadBank, kCommandLoad},
    {kCommandTargetBank, kSaveBank, kCommandSave},
    {0, kSeparator, kCommandSeparator},
    {kCommandTargetProgram, kLoadProgram, kCommandLoad},
    {kCommandTargetProgram, kSaveProgram, kCommandSave},
    {0, kSeparator, kCommandSeparator},
    {kCommandTargetProgram, "Copy Program", kCommandCopy},
    {kCommandTargetProgram, "Paste Program", kCommandPaste},
    {kCommandTargetProgram, "Recall Program", kCommandRecall},
    {kCommandTargetProgram, "Init Program", kCommandInit},
    {kCommandTargetProgram, "Randomize Program", kCommandRandomize},
    {0, kSeparator, kCommandSeparator},
    {kCommandTargetPart, "Copy Part", kCommandCopy},
    {kCommandTargetPart, "Paste Part", kCommandPaste},
    {kCommandTargetPart, "Recall Part", kCommandRecall},
    {kCommandTargetPart, "Init Part", kCommandInit},
    {kCommandTargetPart, "Randomize Part", kCommandRandomize},
    {0, kSeparator, kCommandSeparator},
    {kCommandTargetBank, kSortNameUp, kCommandSortNameAscending},
    {kCommandTargetBank, kSortNameDown, kCommandSortNameDescending},
    {kCommandTargetBank, kSortCategoryUp, kCommandSortCategoryAscending},
    {kCommandTargetBank, kSortCategoryDown, kCommandSortCategoryDescending},
    {0, kSeparator, kCommandSeparator},
    {kCommandTargetBank, kRecallBank, kCommandRecall},
    {kCommandTargetAllPrograms, kSaveAll, kCommandSaveAllPrograms},
    {kCommandTargetAllPrograms, kSaveAllPresets, kCommandSaveAllAudioUnitPresets},
    kEnd,
};

const CommandRow* const kCommand[6] = {kFileCommand, kEditCommand, kBankCommand, kSoundCommand, kAllCommand, nullptr};

const CommandRow* getCommandTable(int64_t index)
{
    if (index < kInternalFile || index > kInternalAll)
        return nullptr;
    return kCommand[index - kInternalFile];
}

int32_t getCommandCount(const CommandRow* table)
{
    int32_t count = 0;
    while (table && table[count].text)
        ++count;
    return count;
}
