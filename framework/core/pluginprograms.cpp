// Program selection and names, and the program commands of the menus.

#include "commandtables.h"
#include "internalparameters.h"
#include "plugin.h"
#include "programfactory.h"
#include "stringutilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// Cut between characters, so a host never sees half of one.
void copyProgramText(char* destination, const std::string& text, size_t size)
{
    const std::string cut = cutName(text, size - 1);
    std::memcpy(destination, cut.data(), cut.size());
    destination[cut.size()] = 0;
}
} // namespace

bool PlugIn::updateDisplay()
{
    if (editDepth > 0)
    {
        editDisplayDue = true;
        return true;
    }
    return AudioEffectX::updateDisplay();
}

void PlugIn::setProgram(VstInt32 program)
{
    if (program < 0 || program >= numPrograms || !bank)
        return;
    bank->setProgram(getCurrentPart(), program);
    curProgram = program;
    // The new values reach the product and the editor through the host road.
    for (VstInt32 index = 0; index < numParams; ++index)
        setParameter(index, getParameter(index));
    if (recallCopy)
    {
        if (ParameterHandler* current = getCurrentProgram())
            *recallCopy = *current;
    }
    updateDisplay();
}

void PlugIn::setProgramName(char* name)
{
    ParameterHandler* program = getCurrentProgram();
    if (!name || !program)
        return;
    // A host's name may be Latin-1 or cut inside a character; it is kept as UTF-8 that fits.
    const std::string given(name, strnlen(name, kVstMaxProgNameLen - 1));
    program->setName(cutName(plainName(given), kVstMaxProgNameLen - 1));
    valueListChanged(kInternalProgramName);
}

void PlugIn::getProgramName(char* name)
{
    if (!name)
        return;
    ParameterHandler* program = getCurrentProgram();
    copyProgramText(name, program ? program->getName() : "", kVstMaxProgNameLen);
}

bool PlugIn::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
    if (text && index >= 0 && index < numPrograms)
    {
        if (ParameterHandler* program = getProgramWithNumber(index))
            copyProgramText(text, program->getName(), kVstMaxProgNameLen);
    }
    return true;
}

VstInt32 PlugIn::getMidiProgramName(VstInt32, MidiProgramName* record)
{
    if (!record)
        return 1;
    const VstInt32 index = record->thisProgramIndex;
    ParameterHandler* program = index >= 0 && index < numPrograms ? getProgramWithNumber(index) : nullptr;
    copyProgramText(record->name, program ? program->getName() : "", kVstMaxNameLen);
    record->midiProgram = program ? static_cast<char>(index) : 0;
    record->midiBankMsb = -1;
    record->midiBankLsb = -1;
    return 1;
}

VstInt32 PlugIn::getCurrentMidiProgram(VstInt32 channel, MidiProgramName* record)
{
    if (record)
        record->thisProgramIndex = curProgram;
    return getMidiProgramName(channel, record);
}

void PlugIn::refreshProgramLists()
{
    valueListChanged(kInternalProgramName);
    valueListChanged(kInternalProgramList);
}

void PlugIn::recallProgram()
{
    ParameterHandler* current = getCurrentProgram();
    if (recallCopy && current)
        *current = *recallCopy;
    setProgram(curProgram);
    refreshProgramLists();
}

void PlugIn::initProgram(int32_t number)
{
    ParameterHandler* program = getProgramWithNumber(number);
    if (!program)
        return;
    program->resetValues();
    program->setName("Init Program");
    if (number == curProgram)
        setProgram(number);
    refreshProgramLists();
}

void PlugIn::randomizeProgram(int32_t number)
{
    ParameterHandler* program = getProgramWithNumber(number);
    if (!program)
        return;
    program->resetValues();
    if (number == curProgram)
        setProgram(number);
    refreshProgramLists();
}

void PlugIn::initPrograms(const std::vector<int32_t>& list)
{
    for (int32_t number : list)
        initProgram(number);
    refreshProgramLists();
}

void PlugIn::initGlobal()
{
    ParameterHandler* global = bank ? bank->getGlobal() : nullptr;
    if (!global)
        return;
    global->resetValues();
    const auto first = static_cast<VstInt32>(global->getIndexOffset());
    for (VstInt32 index = first; index < first + static_cast<VstInt32>(global->getNumParameters()); ++index)
        setParameter(index, getParameter(index));
}

bool PlugIn::executeSort(int32_t command, std::vector<int32_t> list)
{
    if (list.empty())
    {
        for (int32_t number = 0; number <= curProgram; ++number)
            list.push_back(number);
    }
    // A number given twice would have one copy land in another program's place.
    list = programsInBank(list);
    if (list.empty())
        return false;
    std::vector<std::unique_ptr<ParameterHandler>> copies;
    for (int32_t number : list)
    {
        ParameterHandler* program = getProgramWithNumber(number);
        if (!program)
            return false;
        copies.emplace_back(createProgram());
        *copies.back() = *program;
    }
    const bool byName = command == kCommandSortNameAscending || command == kCommandSortNameDescending;
    std::stable_sort(copies.begin(), copies.end(),
                     [byName](const auto& a, const auto& b)
                     {
                         if (byName)
                             return stringCaseCompare(a->getName(), b->getName()) < 0;
                         return a->getCategorySortIndex() < b->getCategorySortIndex();
                     });
    if (command == kCommandSortNameDescending || command == kCommandSortCategoryDescending)
        std::reverse(copies.begin(), copies.end());
    for (size_t k = 0; k < list.size(); ++k)
        *getProgramWithNumber(list[k]) = *copies[k];
    setProgram(curProgram);
    return true;
}

void PlugIn::runMenuCommand(int32_t part, int64_t index, float value)
{
    const CommandRow* table = getCommandTable(index);
    const long rowNumber = std::isfinite(value) ? static_cast<long>(value) : -1;
    if (!table || rowNumber < 0 || rowNumber >= getCommandCount(table))
        return;
    const CommandRow& row = table[rowNumber];
    const int32_t current = curProgram;
    // A view outside the parts means the part shown.
    if (part < 0)
        part = getCurrentPart();
    const bool onProgram = row.target == kCommandTargetProgram;
    EditScope scope(*this, isRewritingCommand(row.command));
    switch (row.command)
    {
    case kCommandCopy:
        onProgram ? copyProgram(current) : copyPart(part);
        break;
    case kCommandPaste:
        onProgram ? pasteProgram(current) : pastePart(part);
        break;
    case kCommandInit:
        onProgram ? initProgram(current) : initPart(part);
        break;
    case kCommandRandomize:
        onProgram ? randomizeProgram(current) : randomizePart(part);
        break;
    case kCommandRecall:
        if (onProgram)
            recallProgram();
        else if (row.target == kCommandTargetBank)
            recallDefaultBank();
        else
            recallPart(part);
        break;
    case kCommandLoad:
        loadFileWithDialog(onProgram);
        valueListChanged(kInternalProgramList);
        break;
    case kCommandSave:
        saveFileWithDialog(onProgram);
        break;
    case kCommandSaveAllPrograms:
    case kCommandSaveAllAudioUnitPresets:
    {
        std::vector<int32_t> list;
        for (int32_t number = 0; number <= current; ++number)
            list.push_back(number);
        saveAllSoundsIntoFolderWithDialog(list, row.command == kCommandSaveAllAudioUnitPresets);
        break;
    }
    case kCommandSortNameAscending:
    case kCommandSortNameDescending:
    case kCommandSortCategoryAscending:
    case kCommandSortCategoryDescending:
        executeSort(row.command, {});
        valueListChanged(kInternalProgramList);
        break;
    default:
        break;
    }
}
