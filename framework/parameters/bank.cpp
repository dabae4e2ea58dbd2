#include "bank.h"

#include "parameterconversion.h"

#include <cmath>

Bank::Bank(int32_t count, int32_t numParts, const ProgramFactory& factory) : numParts(numParts > 0 ? numParts : 0)
{
    partPrograms = std::make_unique<std::atomic<ParameterHandler*>[]>(static_cast<size_t>(this->numParts));
    partProgramNumbers = std::make_unique<std::atomic<uint64_t>[]>(static_cast<size_t>(this->numParts));
    programs.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int32_t n = 0; n < count; ++n)
        programs.emplace_back(factory.createProgram());
    for (int32_t part = 0; part < getNumParts(); ++part)
        setProgram(part, 0);
    global.reset(factory.createGlobal());
}

// Programs first, then the global block, as they were made.
Bank::~Bank()
{
    programs.clear();
    global.reset();
}

size_t Bank::partSlot(int32_t part) const
{
    return part >= 0 && part < numParts ? static_cast<size_t>(part) : 0;
}

void Bank::setProgram(int32_t part, int32_t number)
{
    if (part < 0 || part >= numParts || number < 0 || number >= getNumPrograms())
        return;
    const auto slot = static_cast<size_t>(part);
    partProgramNumbers[slot].store(static_cast<uint64_t>(number), std::memory_order_relaxed);
    partPrograms[slot].store(programs[static_cast<size_t>(number)].get(), std::memory_order_release);
}

int32_t Bank::getProgram(int32_t part) const
{
    if (part < 0 || part >= numParts)
        return 0;
    return static_cast<int32_t>(partProgramNumbers[static_cast<size_t>(part)].load(std::memory_order_relaxed));
}

ParameterHandler* Bank::getPartProgram(int32_t part) const
{
    if (part < 0 || part >= numParts)
        return nullptr;
    return partPrograms[static_cast<size_t>(part)].load(std::memory_order_acquire);
}

ParameterHandler* Bank::getProgramWithNumber(int32_t number) const
{
    if (number < 0 || number >= getNumPrograms())
        return nullptr;
    return programs[static_cast<size_t>(number)].get();
}

ParameterHandler* Bank::getParameterHandler(int32_t part, int64_t index)
{
    if (global && global->isIndexInsideRange(index))
        return global.get();
    ParameterHandler* program =
        numParts > 0 ? partPrograms[partSlot(part)].load(std::memory_order_acquire) : nullptr;
    return program ? program->getParameterHandler(part, index) : this;
}

// Program rows carry their own parts, so a lookup for part -1 seldom matches; part 0 and
// then the global block are what callers rely on.
int64_t Bank::getParameterIndex(int32_t, const std::string& name) const
{
    if (ParameterHandler* program = getProgramWithNumber(0))
    {
        int64_t found = program->getParameterIndex(-1, name);
        if (found == kParameterInvalidIndex)
            found = program->getParameterIndex(0, name);
        if (found != kParameterInvalidIndex)
            return found;
    }
    return global ? global->getParameterIndex(0, name) : kParameterInvalidIndex;
}

Parameter* Bank::getParameter(int32_t part, int64_t index)
{
    return getParameterHandler(part, index)->getParameter(index);
}

void Bank::setValueReal(int32_t part, int64_t index, float value)
{
    getParameterHandler(part, index)->setValueReal(index, value);
}

float Bank::getValueReal(int32_t part, int64_t index)
{
    return getParameterHandler(part, index)->getValueReal(index);
}

void Bank::setValueNormalized(int32_t part, int64_t index, float value)
{
    if (!std::isfinite(value))
        return;
    setValueReal(part, index, convertNormalToRealValue(part, index, value));
}

float Bank::getValueNormalized(int32_t part, int64_t index)
{
    return convertRealToNormalValue(part, index, getValueReal(part, index));
}

float Bank::getMinValue(int32_t part, int64_t index)
{
    return getParameterHandler(part, index)->getMinValue(index);
}

float Bank::getMaxValue(int32_t part, int64_t index)
{
    return getParameterHandler(part, index)->getMaxValue(index);
}

float Bank::getStepCount(int32_t part, int64_t index)
{
    return getParameterHandler(part, index)->getStepCount(index);
}

float Bank::getDefaultValue(int32_t part, int64_t index)
{
    return getParameterHandler(part, index)->getDefaultValue(index);
}

float Bank::getDefaultValueNormalized(int32_t part, int64_t index)
{
    return convertRealToNormalValue(part, index, getDefaultValue(part, index));
}

float Bank::convertNormalToRealValue(int32_t part, int64_t index, float value)
{
    ParameterHandler* handler = getParameterHandler(part, index);
    return convertNormalToReal(value, handler->getMinValue(index), handler->getMaxValue(index),
                               handler->getStepCount(index));
}

float Bank::convertRealToNormalValue(int32_t part, int64_t index, float value)
{
    ParameterHandler* handler = getParameterHandler(part, index);
    return convertRealToNormal(value, handler->getMinValue(index), handler->getMaxValue(index));
}

std::string Bank::getValueDisplay(int32_t part, int64_t index)
{
    return getValueDisplayForValue(part, index, getValueReal(part, index));
}

std::string Bank::getValueDisplayForValue(int32_t part, int64_t index, float value)
{
    return getParameterHandler(part, index)->getValueDisplayForValue(index, value);
}

float Bank::setValueDisplayForValue(int32_t part, int64_t index, float value, const std::string& text)
{
    return getParameterHandler(part, index)->setValueDisplayForValue(index, value, text);
}

std::string Bank::getParameterName(int32_t part, int64_t index)
{
    return getParameterHandler(part, index)->getParameterName(index);
}

std::string Bank::getParameterTinyName(int32_t part, int64_t index)
{
    return getParameterHandler(part, index)->getParameterTinyName(index);
}

std::string Bank::getParameterLabel(int32_t part, int64_t index)
{
    return getParameterHandler(part, index)->getParameterLabel(index);
}
