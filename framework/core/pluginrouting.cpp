// Which handler holds an index, and every value the host, the editor and the product read
// or write through the plug-in object.

#include "aeffeditor.h"
#include "commandtables.h"
#include "internalparameters.h"
#include "parameterconversion.h"
#include "plugin.h"
#include "pluginidentity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Edits of indexes up to here are host parameters and are reported as automation.
constexpr int64_t kLastAutomatedIndex = 16383;
constexpr size_t kHostTextSize = 64;

bool isProgramIndex(int64_t index)
{
    return index == kInternalProgram || index == kInternalProgramList;
}

bool isCommandIndex(int64_t index)
{
    return index >= kInternalFile && index <= kInternalAll;
}

// What an object without a host, or an index nobody holds, is answered from.
ParameterHandler& nothing()
{
    static ParameterHandler empty;
    return empty;
}

void copyHostText(char* destination, const std::string& text, size_t size = kHostTextSize)
{
    if (!destination)
        return;
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(destination, text.data(), length);
    destination[length] = 0;
}
} // namespace

int32_t PlugIn::getCurrentPart() const
{
    return internalHandler ? static_cast<int32_t>(internalHandler->getValueAsLong(kInternalPart)) : 0;
}

ParameterHandler* PlugIn::getCurrentProgram() const
{
    if (!bank)
        return nullptr;
    // A one-slot bank answers every part from its only slot.
    ParameterHandler* program = bank->getPartProgram(getCurrentPart());
    return program ? program : bank->getPartProgram(0);
}

ParameterHandler* PlugIn::getProgramWithNumber(int32_t number) const
{
    return bank ? bank->getProgramWithNumber(number) : nullptr;
}

void PlugIn::convertPlainIndexToPartIndex(int32_t& part, int64_t& index, ParameterHandler*& handler)
{
    handler = bank ? bank->getParameterHandler(part, index) : &nothing();
    if (internalHandler && internalHandler->isIndexInsideRange(index))
        handler = internalHandler.get();
    else if (preferencesHandler && preferencesHandler->isIndexInsideRange(index))
        handler = preferencesHandler.get();
}

ParameterHandler* PlugIn::getParameterHandler(int32_t part, int64_t tag)
{
    if (part < 0 || part >= 4)
        part = getCurrentPart();
    const int64_t index = convertPartIndexToPlainIndex(part, tag);
    if (preferencesHandler && preferencesHandler->getParameterTypeAt(index))
        return preferencesHandler.get();
    if (internalHandler && internalHandler->getParameterTypeAt(index))
        return internalHandler.get();
    return bank ? bank->getParameterHandler(part, index) : &nothing();
}

Parameter* PlugIn::getParameter(int32_t part, int64_t tag)
{
    if (part < 0 || part >= 4)
        part = getCurrentPart();
    return getParameterHandler(part, tag)->getParameter(convertPartIndexToPlainIndex(part, tag));
}

int64_t PlugIn::getParameterIndex(int64_t part, const std::string& name)
{
    if (name.empty())
        return kParameterInvalidIndex;
    int64_t found = bank ? bank->getParameterIndex(static_cast<int32_t>(part), name) : kParameterInvalidIndex;
    if (found == kParameterInvalidIndex && internalHandler)
        found = internalHandler->getParameterIndex(0, name);
    if (found == kParameterInvalidIndex && preferencesHandler)
        found = preferencesHandler->getParameterIndex(0, name);
    if (found == kParameterInvalidIndex)
        found = ParameterTypeSet::getParameterIndex(part, name);
    return found;
}

// A document's types come first; otherwise the type of whatever parameter holds the index.
ParameterType* PlugIn::getParameterType(int64_t index)
{
    if (ParameterType* type = ParameterTypeSet::getParameterType(index))
        return type;
    int32_t part = 0;
    int64_t plain = index;
    ParameterHandler* handler = nullptr;
    convertPlainIndexToPartIndex(part, plain, handler);
    return handler ? handler->getParameterTypeAt(index) : nullptr;
}

// Host face.

void PlugIn::setParameter(VstInt32 index, float value)
{
    if (index < 0 || !std::isfinite(value))
        return;
    int32_t part = 0;
    int64_t plain = index;
    ParameterHandler* handler = nullptr;
    convertPlainIndexToPartIndex(part, plain, handler);
    handler->setValueNormalized(index, value);
    if (isProgramIndex(index))
    {
        // Only a program the bank has is selected.
        const long number = std::lround(value * 127.0f);
        if (number >= 0 && number < numPrograms)
        {
            curProgram = static_cast<VstInt32>(number);
            setProgram(curProgram);
        }
    }
    if (editor)
        editor->setParameter(index, getParameter(index));
}

float PlugIn::getParameter(VstInt32 index)
{
    if (index < 0)
        return 0.0f;
    if (isProgramIndex(index))
        return curProgram == 127 ? 1.0f : static_cast<float>(curProgram) / 128.0f;
    int32_t part = 0;
    int64_t plain = index;
    ParameterHandler* handler = nullptr;
    convertPlainIndexToPartIndex(part, plain, handler);
    return handler->getValueNormalized(index);
}

void PlugIn::getParameterName(VstInt32 index, char* text)
{
    ParameterType* type = index >= 0 ? getParameterType(index) : nullptr;
    if (!type || !text)
        return;
    const std::string shortName = type->getShortName();
    copyHostText(text, shortName.empty() ? type->getName() : shortName);
}

void PlugIn::getParameterDisplay(VstInt32 index, char* text)
{
    getParameterDisplayForValue(index, getParameter(index), text);
}

void PlugIn::getParameterDisplayForValue(int64_t index, float normalized, char* text)
{
    getValueDisplayForRealValue(index, convertNormalToRealValue(index, normalized), text);
}

// Editor face.

void PlugIn::setValueRealFromGUI(int32_t part, int64_t tag, float real)
{
    const int64_t index = convertPartIndexToPlainIndex(part, tag);
    if (isCommandIndex(index))
    {
        runMenuCommand(part, index, real);
        return;
    }
    if (index == kInternalRecallBank)
    {
        EditScope scope(*this, true);
        recallDefaultBank();
        return;
    }
    const float normalized = convertRealToNormalValue(index, real);
    if (index <= kLastAutomatedIndex)
        setParameterAutomated(static_cast<VstInt32>(index), normalized);
    else
        setParameter(static_cast<VstInt32>(index), normalized);
}

void PlugIn::setValueNormalizedFromGUI(int32_t part, int64_t tag, float normalized)
{
    const int64_t index = convertPartIndexToPlainIndex(part, tag);
    if (index <= kLastAutomatedIndex)
        setParameterAutomated(static_cast<VstInt32>(index), normalized);
    else
        setParameter(static_cast<VstInt32>(index), normalized);
}

void PlugIn::setValueReal(int32_t part, int64_t tag, float real)
{
    const int64_t index = convertPartIndexToPlainIndex(part, tag);
    setParameter(static_cast<VstInt32>(index), convertRealToNormalValue(index, real));
}

float PlugIn::getValueReal(int32_t part, int64_t tag)
{
    if (isProgramIndex(tag))
        return static_cast<float>(curProgram);
    const int64_t index = convertPartIndexToPlainIndex(part, tag);
    return getParameterHandler(part, tag)->getValueReal(index);
}

// Through the handler that holds the index, as the real form goes: the current program
// alone would answer the global and preference blocks as the dummy.
float PlugIn::getValueNormalized(int32_t part, int64_t tag)
{
    const int64_t index = convertPartIndexToPlainIndex(part, tag);
    return getParameterHandler(part, tag)->getValueNormalized(index);
}

void PlugIn::resetValue(int32_t part, int64_t tag)
{
    setValueReal(part, tag, getDefaultValue(part, tag));
}

// Ranges, defaults and the one conversion.

float PlugIn::getMinValue(int32_t part, int64_t tag)
{
    const int64_t index = convertPartIndexToPlainIndex(part, tag);
    if (isCommandIndex(index) || isProgramIndex(index))
        return 0.0f;
    ParameterType* type = getParameterType(index);
    return type ? type->getMinValue() : 0.0f;
}

float PlugIn::getMaxValue(int32_t part, int64_t tag)
{
    const int64_t index = convertPartIndexToPlainIndex(part, tag);
    if (isProgramIndex(index))
        return 127.0f;
    if (const CommandRow* table = getCommandTable(index))
        return static_cast<float>(getCommandCount(table) - 1);
    ParameterType* type = getParameterType(index);
    return type ? type->getMaxValue() : 1.0f;
}

float PlugIn::getMinValue(int64_t index)
{
    int32_t part = 0;
    ParameterHandler* handler = nullptr;
    convertPlainIndexToPartIndex(part, index, handler);
    return getMinValue(part, index);
}

float PlugIn::getMaxValue(int64_t index)
{
    int32_t part = 0;
    ParameterHandler* handler = nullptr;
    convertPlainIndexToPartIndex(part, index, handler);
    return getMaxValue(part, index);
}

float PlugIn::getStepCount(int64_t index)
{
    if (isProgramIndex(index))
        return 128.0f;
    ParameterType* type = getParameterType(index);
    return type ? type->getStepCount() : 1.0f;
}

float PlugIn::getDefaultValue(int32_t part, int64_t tag)
{
    if (part < 0 || part >= 4)
        part = getCurrentPart();
    return getParameterHandler(part, tag)->getDefaultValue(convertPartIndexToPlainIndex(part, tag));
}

float PlugIn::getDefaultValue(int64_t index)
{
    ParameterType* type = getParameterType(index);
    return type ? type->getDefaultValue() : 0.0f;
}

float PlugIn::getDefaultValueNormalized(int64_t index)
{
    ParameterType* type = getParameterType(index);
    return type ? convertRealToNormalValue(index, type->getDefaultValue()) : 0.0f;
}

float PlugIn::convertNormalToRealValue(int64_t index, float normalized)
{
    if (isProgramIndex(index))
        return normalized * 127.0f;
    ParameterType* type = getParameterType(index);
    if (!type)
        return 0.0f;
    return convertNormalToReal(normalized, getMinValue(index), getMaxValue(index), getStepCount(index));
}

float PlugIn::convertRealToNormalValue(int64_t index, float real)
{
    if (isProgramIndex(index))
        return real * 0.007874016f;
    ParameterType* type = getParameterType(index);
    if (!type)
        return 0.0f;
    return convertRealToNormal(real, getMinValue(index), getMaxValue(index));
}

// Display texts.

void PlugIn::getValueDisplayForRealValue(int64_t index, float real, char* text)
{
    if (index < 0 || !text)
        return;
    char number[24];
    const long rounded = roundToLong(real);
    if (index == kInternalPart)
    {
        std::snprintf(number, sizeof number, "%li", rounded + 1);
        copyHostText(text, number);
    }
    else if (index >= kInternalDisplayParameter && index <= kInternalDisplayController)
        copyHostText(text, "");
    else if (const CommandRow* table = getCommandTable(index))
    {
        const auto row = static_cast<long>(std::isfinite(real) ? real : -1.0f);
        copyHostText(text, row >= 0 && row < getCommandCount(table) ? table[row].text : "");
    }
    else if (index == kInternalProgramName)
    {
        ParameterHandler* program = getCurrentProgram();
        copyHostText(text, program ? program->getName() : "", kVstMaxProgNameLen);
    }
    else if (index == kInternalProgram)
    {
        std::snprintf(number, sizeof number, "%i", static_cast<int>(curProgram + 1));
        copyHostText(text, number);
    }
    else if (index == kInternalProgramList)
    {
        ParameterHandler* program = rounded >= 0 && rounded < numPrograms
                                        ? getProgramWithNumber(static_cast<int32_t>(rounded))
                                        : nullptr;
        copyHostText(text, program ? program->getName() : "", kVstMaxProgNameLen);
    }
    else if (index == kInternalProgramCategoryList)
    {
        ParameterHandler* program = rounded >= 0 && rounded < numPrograms
                                        ? getProgramWithNumber(static_cast<int32_t>(rounded))
                                        : nullptr;
        copyHostText(text, program ? program->getInfo(kCategory) : "");
    }
    else if (index == kInternalVersionNumber)
        copyHostText(text, kPlugInVersionText);
    else if (index == kInternalCopyright)
        copyHostText(text, std::string("Copyright ") + kPlugInVendor);
    else if (index == kInternalInfoString)
        copyHostText(text, std::string(kPlugInName) + " " + kPlugInVersionText);
    else
    {
        int32_t part = 0;
        int64_t plain = index;
        ParameterHandler* handler = nullptr;
        convertPlainIndexToPartIndex(part, plain, handler);
        copyHostText(text, handler->getValueDisplayForValue(index, real));
    }
}

void PlugIn::setParameterDisplayForValue(int32_t part, int64_t tag, float value, const std::string& text)
{
    if (tag == kInternalProgramName || tag == kInternalProgramList)
    {
        // Hosts read the names again when told of a change.
        EditScope scope(*this, true);
        ParameterHandler* program = nullptr;
        if (tag == kInternalProgramName)
            program = getCurrentProgram();
        else if (const long number = roundToLong(value); number >= 0 && number < numPrograms)
            program = getProgramWithNumber(static_cast<int32_t>(number));
        if (program)
            program->setName(text);
        valueListChanged(kInternalProgramName);
        valueListChanged(kInternalProgramList);
        return;
    }
    (void)part;
    valueListChanged(tag);
}

bool PlugIn::popParameterFromQueue(int32_t& index, float& value)
{
    ParameterRingEntry entry{};
    if (!parameterRing.pop(entry))
        return false;
    index = entry.index;
    value = entry.value;
    return true;
}
