#include "parameterhandler.h"

#include "filecontents.h"
#include "parameterconversion.h"
#include "stringutilities.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <cmath>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Makes the whole pages of fresh memory resident in one call: a bank's programs take some
// thousands of pages, and one fault each took a fifth of making them. Where the system has
// no such call, the pages fault in as they are first written.
void populate(void* memory, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t first = (start + pageSize - 1) / pageSize * pageSize;
    const uintptr_t end = (start + size) / pageSize * pageSize;
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)memory;
    (void)size;
#endif
}
} // namespace

ParameterHandler::ParameterHandler(ParameterTypeSet* set, int32_t part, uint64_t indexOffset,
                                   const std::string& text1, const std::string& text2)
{
    ParameterHandler::addParameters(set, part, indexOffset, text1, text2);
}

void ParameterHandler::setName(const std::string& text)
{
    name = plainName(text);
}

// Listeners belong to the original, not to the copy.
ParameterHandler::ParameterHandler(const ParameterHandler& other) : Listener(), Broadcaster()
{
    *this = other;
}

ParameterHandler& ParameterHandler::operator=(const ParameterHandler& other)
{
    if (&other == this)
        return *this;
    if (other.parameterTypeSet != parameterTypeSet || other.parameters.size() != parameters.size())
    {
        clear();
        addParameters(other.parameterTypeSet, other.part, other.indexOffset, other.text1, other.text2);
    }
    const size_t count = std::min(parameters.size(), other.parameters.size());
    for (size_t slot = 0; slot < count; ++slot)
    {
        Parameter* target = parameters[slot];
        const Parameter* source = other.parameters[slot];
        if (!target || !source)
            continue;
        if (source->getParameterType()->getType() == kParameterTypeString)
            target->setStringValue(source->getStringValue());
        else
            target->setValueReal(source->getValueReal());
    }
    name = other.name;
    part = other.part;
    indexOffset = other.indexOffset;
    text1 = other.text1;
    text2 = other.text2;
    categorySortIndex = other.categorySortIndex;
    return *this;
}

ParameterHandler::Snapshot ParameterHandler::takeSnapshot() const
{
    Snapshot snapshot;
    snapshot.set = parameterTypeSet;
    snapshot.kinds.reserve(parameters.size());
    snapshot.values.reserve(parameters.size());
    for (const Parameter* parameter : parameters)
    {
        const bool text = parameter && parameter->getParameterType()->getType() == kParameterTypeString;
        snapshot.kinds.push_back(!parameter ? Snapshot::kEmpty : text ? Snapshot::kText : Snapshot::kReal);
        snapshot.values.push_back(parameter && !text ? parameter->getValueReal() : 0.0f);
        if (text)
            snapshot.texts.push_back(parameter->getStringValue());
    }
    snapshot.name = name;
    snapshot.part = part;
    snapshot.indexOffset = indexOffset;
    snapshot.text1 = text1;
    snapshot.text2 = text2;
    snapshot.categorySortIndex = categorySortIndex;
    return snapshot;
}

void ParameterHandler::restore(const Snapshot& snapshot)
{
    if (snapshot.set != parameterTypeSet || snapshot.kinds.size() != parameters.size())
    {
        clear();
        addParameters(snapshot.set, snapshot.part, snapshot.indexOffset, snapshot.text1, snapshot.text2);
    }
    const size_t count = std::min(parameters.size(), snapshot.kinds.size());
    size_t text = 0;
    for (size_t slot = 0; slot < count; ++slot)
    {
        Parameter* target = parameters[slot];
        const Snapshot::Kind kind = snapshot.kinds[slot];
        if (kind == Snapshot::kText && text < snapshot.texts.size())
        {
            const std::string& value = snapshot.texts[text++];
            if (target)
                target->setStringValue(value);
        }
        else if (kind == Snapshot::kReal && target)
            target->setValueReal(snapshot.values[slot]);
    }
    name = snapshot.name;
    part = snapshot.part;
    indexOffset = snapshot.indexOffset;
    text1 = snapshot.text1;
    text2 = snapshot.text2;
    categorySortIndex = snapshot.categorySortIndex;
}

ParameterHandler::~ParameterHandler()
{
    ParameterHandler::clear();
}

void ParameterHandler::listen(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f, void* p)
{
    broadcast(sender, message, i1, i2, f, p);
}

ParameterHandler* ParameterHandler::getParameterHandler(int32_t, int64_t)
{
    return this;
}

void ParameterHandler::releaseParameter(size_t slot)
{
    Parameter* parameter = std::exchange(parameters[slot], nullptr);
    if (!parameter)
        return;
    if (handedOver[slot])
        delete parameter;
    else
        parameter->~Parameter();
}

void ParameterHandler::clear()
{
    // The parameters before the blocks that hold them.
    for (size_t slot = 0; slot < parameters.size(); ++slot)
        releaseParameter(slot);
    parameters.clear();
    handedOver.clear();
    blocks.clear();
}

void ParameterHandler::addParameter(Parameter* parameter)
{
    if (!parameter)
        return;
    auto slot = static_cast<size_t>(parameter->getParameterType()->getIndex());
    if (slot >= parameters.size())
    {
        parameters.resize(slot + 1);
        handedOver.resize(slot + 1);
    }
    releaseParameter(slot);
    parameters[slot] = parameter;
    handedOver[slot] = true;
    parameter->addListener(this);
}

void ParameterHandler::addParameter(ParameterType* type)
{
    addParameter(new Parameter(type));
}

void ParameterHandler::addParameters(ParameterTypeSet* set, int32_t part, uint64_t indexOffset,
                                     const std::string& text1, const std::string& text2)
{
    parameterTypeSet = set;
    this->part = part;
    this->indexOffset = indexOffset;
    this->text1 = text1;
    this->text2 = text2;
    if (!set)
        return;
    const auto& types = set->getTypeList();
    if (types.empty())
        return;
    // Left uninitialised: every place is constructed below before anything reads it.
    std::unique_ptr<std::byte[]> block(new std::byte[types.size() * sizeof(Parameter)]);
    std::byte* place = block.get();
    populate(place, types.size() * sizeof(Parameter));
    blocks.push_back(std::move(block));
    const auto slots = static_cast<size_t>(std::max<int64_t>(types.back().second->getIndex() + 1, 0));
    if (slots > parameters.size())
    {
        parameters.resize(slots);
        handedOver.resize(slots);
    }
    for (auto& [index, type] : types)
    {
        auto* parameter = new (place) Parameter(type);
        place += sizeof(Parameter);
        auto slot = static_cast<size_t>(parameter->getParameterType()->getIndex());
        if (slot >= parameters.size())
        {
            parameters.resize(slot + 1);
            handedOver.resize(slot + 1);
        }
        releaseParameter(slot);
        parameters[slot] = parameter;
        handedOver[slot] = false;
        parameter->addListener(this);
    }
}

Parameter* ParameterHandler::findParameter(int64_t index) const
{
    Parameter* parameter = getParameter(index);
    return parameter == kInvalidParameter ? nullptr : parameter;
}

void ParameterHandler::setValueReal(int64_t index, float value)
{
    Parameter* parameter = findParameter(index);
    if (!parameter || !std::isfinite(value))
        return;
    const ParameterType* type = parameter->getParameterType();
    if (value < type->getMinValue())
        value = type->getMinValue();
    else if (value > type->getMaxValue())
        value = type->getMaxValue();
    parameter->setValueReal(value);
}

float ParameterHandler::getValueReal(int64_t index) const
{
    return getParameter(index)->getValueReal();
}

void ParameterHandler::setValueNormalized(int64_t index, float value)
{
    if (!std::isfinite(value))
        return;
    setValueReal(index, convertNormalToRealValue(index, value));
}

float ParameterHandler::getValueNormalized(int64_t index) const
{
    return convertRealToNormalValue(index, getValueReal(index));
}

int64_t ParameterHandler::getValueAsLong(int64_t index) const
{
    return roundToLong(getValueReal(index));
}

bool ParameterHandler::getValueAsBool(int64_t index) const
{
    return getValueReal(index) >= 0.5f;
}

float ParameterHandler::convertNormalToRealValue(int64_t index, float value) const
{
    const ParameterType* type = getParameter(index)->getParameterType();
    return convertNormalToReal(value, type->getMinValue(), type->getMaxValue(), type->getStepCount());
}

float ParameterHandler::convertRealToNormalValue(int64_t index, float value) const
{
    const ParameterType* type = getParameter(index)->getParameterType();
    return convertRealToNormal(value, type->getMinValue(), type->getMaxValue());
}

std::string ParameterHandler::getValueDisplay(int64_t index) const
{
    return getValueDisplayForValue(index, getValueReal(index));
}

std::string ParameterHandler::getValueDisplayForValue(int64_t index, float value) const
{
    return getParameter(index)->getParameterType()->getValueDisplayForValue(value);
}

void ParameterHandler::getValueDisplayForValue(int64_t index, float value, char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return;
    const std::string text = getValueDisplayForValue(index, value);
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

float ParameterHandler::setValueDisplayForValue(int64_t index, float value, const std::string& text)
{
    return getParameter(index)->getParameterType()->setValueDisplayForValue(value, text);
}

void ParameterHandler::setMinValue(int64_t index, float value)
{
    if (Parameter* parameter = findParameter(index))
        parameter->getParameterType()->setMinValue(value);
}

float ParameterHandler::getMinValue(int64_t index) const
{
    return getParameter(index)->getParameterType()->getMinValue();
}

void ParameterHandler::setMaxValue(int64_t index, float value)
{
    if (Parameter* parameter = findParameter(index))
        parameter->getParameterType()->setMaxValue(value);
}

float ParameterHandler::getMaxValue(int64_t index) const
{
    return getParameter(index)->getParameterType()->getMaxValue();
}

void ParameterHandler::setStepCount(int64_t index, float value)
{
    if (Parameter* parameter = findParameter(index))
        parameter->getParameterType()->setStepCount(value);
}

float ParameterHandler::getStepCount(int64_t index) const
{
    return getParameter(index)->getParameterType()->getStepCount();
}

void ParameterHandler::setDefaultValue(int64_t index, float value)
{
    if (Parameter* parameter = findParameter(index))
        parameter->getParameterType()->setDefaultValue(value);
}

float ParameterHandler::getDefaultValue(int64_t index) const
{
    return getParameter(index)->getParameterType()->getDefaultValue();
}

// Defaults go in unclamped, as the type gives them.
void ParameterHandler::resetValues()
{
    for (Parameter* parameter : parameters)
    {
        if (!parameter)
            continue;
        const ParameterType* type = parameter->getParameterType();
        if (type->getType() == kParameterTypeString)
            parameter->setStringValue("");
        else
            parameter->setValueReal(type->getDefaultValue());
    }
}

void ParameterHandler::resetValue(int64_t index)
{
    if (Parameter* parameter = findParameter(index))
        parameter->setValueReal(parameter->getParameterType()->getDefaultValue());
}

void ParameterHandler::setParameterName(int64_t index, const std::string& text)
{
    if (Parameter* parameter = findParameter(index))
        parameter->getParameterType()->setName(text);
}

std::string ParameterHandler::getParameterName(int64_t index) const
{
    return getParameter(index)->getParameterType()->getName();
}

void ParameterHandler::setParameterTinyName(int64_t index, const std::string& text)
{
    if (Parameter* parameter = findParameter(index))
        parameter->getParameterType()->setTinyName(text);
}

std::string ParameterHandler::getParameterTinyName(int64_t index) const
{
    return getParameter(index)->getParameterType()->getTinyName();
}

void ParameterHandler::setParameterLabel(int64_t index, const std::string& text)
{
    if (Parameter* parameter = findParameter(index))
        parameter->getParameterType()->setLabel(text);
}

std::string ParameterHandler::getParameterLabel(int64_t index) const
{
    return getParameter(index)->getParameterType()->getLabel();
}

Parameter* ParameterHandler::getParameter(int64_t index) const
{
    if (index < 0 || static_cast<uint64_t>(index) < indexOffset)
        return kInvalidParameter;
    uint64_t slot = static_cast<uint64_t>(index) - indexOffset;
    if (slot >= parameters.size() || !parameters[slot])
        return kInvalidParameter;
    return parameters[slot];
}

bool ParameterHandler::isIndexInsideRange(int64_t index) const
{
    return index >= 0 && static_cast<uint64_t>(index) >= indexOffset &&
           static_cast<uint64_t>(index) < indexOffset + parameters.size();
}

// A handler part of -1 lets each type's own part count.
int64_t ParameterHandler::getParameterIndex(int32_t part, const std::string& name) const
{
    if (name.empty())
        return kParameterInvalidIndex;
    for (size_t slot = 0; slot < parameters.size(); ++slot)
    {
        if (!parameters[slot])
            continue;
        ParameterType* type = parameters[slot]->getParameterType();
        const int64_t owner = getPart() == -1 ? type->getPart() : getPart();
        if (owner == part && type->getName() == name)
            return static_cast<int32_t>(slot + indexOffset);
    }
    return kParameterInvalidIndex;
}

bool ParameterHandler::readFile(const std::string& path)
{
    std::vector<uint8_t> data;
    if (!readFileContents(path, data) || data.empty())
        return false;
    return readBuffer(data.data(), data.size()) > 0;
}

bool ParameterHandler::writeFile(const std::string& path)
{
    const size_t size = writeBuffer(nullptr, 0, true);
    std::vector<uint8_t> block(size);
    if (writeBuffer(block.data(), block.size(), true) != size)
        return false;
    return writeFileAtomically(path, block.data(), block.size());
}

bool ParameterHandler::readFile(CFile& file)
{
    return file.getFileRef() != nullptr && readFile(file.getFullPath());
}

bool ParameterHandler::writeFile(CFile& file)
{
    return file.getFileRef() != nullptr && writeFile(file.getFullPath());
}

std::string ParameterHandler::getInfo(const std::string& key) const
{
    auto found = infos.find(key);
    return found == infos.end() ? std::string() : found->second;
}
