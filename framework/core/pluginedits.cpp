// The edit commands of the program tables, and the program moves they share with the
// clipboard.

#include "commandtables.h"
#include "internalparameters.h"
#include "plugin.h"
#include "programexchange.h"
#include "programfactory.h"

#include <algorithm>
#include <map>
#include <memory>

std::vector<int32_t> PlugIn::programsInBank(const std::vector<int32_t>& list) const
{
    std::vector<int32_t> numbers;
    for (int32_t number : list)
        if (number >= 0 && number < numPrograms &&
            std::find(numbers.begin(), numbers.end(), number) == numbers.end())
            numbers.push_back(number);
    return numbers;
}

void PlugIn::finishPaste(const std::vector<int32_t>& written)
{
    if (std::find(written.begin(), written.end(), curProgram) != written.end())
        setProgram(curProgram);
}

bool PlugIn::isEditAvailable(int32_t, int64_t tag, int32_t command)
{
    if (tag != kInternalProgramList || command > kCommandSortCategoryDescending)
        return false;
    switch (command)
    {
    case kCommandCopy:
    case kCommandPaste:
    case kCommandInit:
    case kCommandRandomize:
    case kCommandRecall:
    case kCommandLoad:
    case kCommandSave:
    case kCommandSaveAllPrograms:
    case kCommandSaveAllAudioUnitPresets:
        return true;
    default:
        return isSortCommand(command) && numPrograms >= 2;
    }
}

bool PlugIn::canExecuteEdit(int32_t, int64_t tag, const std::vector<int32_t>&, int32_t command)
{
    if (tag != kInternalProgramList || command > kCommandSortCategoryDescending)
        return false;
    switch (command)
    {
    case kCommandCopy:
    case kCommandInit:
    case kCommandRandomize:
    case kCommandRecall:
    case kCommandLoad:
    case kCommandSave:
    case kCommandSaveAllPrograms:
    case kCommandSaveAllAudioUnitPresets:
        return true;
    case kCommandPaste:
        return clipboard.containsFlavor("HEX") || clipboard.containsFlavor("FILE");
    default:
        return isSortCommand(command) && numPrograms > 1;
    }
}

void PlugIn::executeEdit(int32_t part, int64_t tag, std::vector<int32_t>& list, int32_t command)
{
    if (tag != kInternalProgramList)
        return;
    // Positions come from a table that may hold more entries than the bank.
    const bool wasEmpty = list.empty();
    list = programsInBank(list);
    if (!wasEmpty && list.empty())
        return;
    EditScope scope(*this, isRewritingCommand(command));
    switch (command)
    {
    case kCommandCopy:
        copyToClipboard(part, tag, list, clipboard, 1);
        clipboard.passToSystem();
        return;
    case kCommandPaste:
    case kEditPasteExchanging:
        if (pasteFromClipboard(part, tag, list, clipboard, command == kCommandPaste ? 2 : 3))
            finishPaste(list);
        break;
    case kCommandInit:
        initPrograms(list);
        break;
    case kCommandLoad:
    {
        const VstInt32 remembered = curProgram;
        if (!list.empty())
            setProgram(list.front());
        loadFileWithDialog(true);
        setProgram(remembered);
        break;
    }
    case kCommandSave:
    case kCommandSaveAllPrograms:
        saveAllSoundsIntoFolderWithDialog(list, true);
        return;
    default:
        if (!isSortCommand(command))
            return;
        executeSort(command, list);
        break;
    }
    valueListChanged(kInternalProgramList);
}

void PlugIn::copyProgram(int32_t number)
{
    if (number < 0 || number >= numPrograms)
        return;
    copyToClipboard(-1, kCommandTargetProgram, {number}, clipboard, 1);
    clipboard.passToSystem();
}

void PlugIn::pasteProgram(int32_t number)
{
    if (number < 0 || number >= numPrograms)
        return;
    std::vector<int32_t> targets{number};
    pasteFromClipboard(-1, kCommandTargetProgram, targets, clipboard, 1);
    setProgram(curProgram);
    valueListChanged(kInternalProgramList);
}

bool PlugIn::swapPrograms(const std::vector<int32_t>& sources, const std::vector<int32_t>& targets)
{
    const ProgramExchange plan = planProgramExchange(sources, targets, numPrograms);
    if (plan.pairs.empty())
        return false;
    // Every program that moves is copied before any is written.
    std::map<int32_t, std::unique_ptr<ParameterHandler>> old;
    auto keep = [&](int32_t number)
    {
        ParameterHandler* program = getProgramWithNumber(number);
        if (!program || old.count(number))
            return program != nullptr;
        old[number].reset(createProgram());
        *old[number] = *program;
        return true;
    };
    for (const auto& [source, target] : plan.pairs)
        if (!keep(source) || !keep(target))
            return false;
    std::vector<int32_t> written;
    for (const auto& [source, target] : plan.pairs)
    {
        *getProgramWithNumber(target) = *old[source];
        written.push_back(target);
    }
    for (const auto& [from, to] : plan.returns)
    {
        *getProgramWithNumber(to) = *old[from];
        written.push_back(to);
    }
    finishPaste(written);
    valueListChanged(kInternalProgramList);
    return true;
}
