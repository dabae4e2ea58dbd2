#include "parameterhandler.h"

ParameterHandler::ParameterHandler(ParameterTypeSet* set, int32_t part, uint64_t indexOffset,
                                   const std::string& text1, const std::string& text2)
{
    ParameterHandler::addParameters(set, part, indexOffset, text1, text2);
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

void ParameterHandler::clear()
{
    for (Parameter* parameter : parameters)
        delete parameter;
    parameters.clear();
}

void ParameterHandler::addParameter(Parameter* parameter)
{
    if (!parameter)
        return;
    auto slot = static_cast<size_t>(parameter->getParameterType()->getIndex());
    if (slot >= parameters.size())
        parameters.resize(slot + 1, nullptr);
    delete parameters[slot];
    parameters[slot] = parameter;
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
    for (auto& [index, type] : set->getTypes())
        addParameter(type);
}

Parameter* ParameterHandler::getParameter(int64_t index)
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
int64_t ParameterHandler::getParameterIndex(int32_t part, const std::string& name)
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
