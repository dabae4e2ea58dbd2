#include "parametertype.h"

#include "displayconverter.h"
#include "stringutilities.h"

ParameterType::ParameterType(int64_t part, int64_t index, const std::string& name, const std::string& label,
                             uint64_t type, float defaultValue, float minValue, float maxValue)
    : part(part), index(index), name(name), label(label), type(type), minValue(minValue), maxValue(maxValue),
      defaultValue(defaultValue)
{
}

// Flags are not copied: a copy starts unlocked and not automatable.
ParameterType::ParameterType(const ParameterType& other)
    : RefCountObject(), part(other.part), index(other.index), name(other.name), shortName(other.shortName),
      tinyName(other.tinyName), label(other.label), type(other.type), controllerNumber(other.controllerNumber),
      minValue(other.minValue), maxValue(other.maxValue), stepCount(other.stepCount),
      defaultValue(other.defaultValue), randomizeChance(other.randomizeChance),
      converterIndex(other.converterIndex), displayConverter(other.displayConverter)
{
    if (displayConverter)
        displayConverter->remember();
}

ParameterType::ParameterType(const StaticParameterType& row)
    : part(row.part), index(row.index), name(row.name ? row.name : ""), shortName(row.shortName ? row.shortName : ""),
      label(row.label ? row.label : ""), type(row.type), controllerNumber(row.controllerNumber),
      minValue(row.minValue), maxValue(row.maxValue), stepCount(row.stepCount), defaultValue(row.defaultValue),
      randomizeChance(row.randomizeChance), converterIndex(row.converterIndex)
{
}

ParameterType::~ParameterType()
{
    if (displayConverter)
        displayConverter->forget();
}

void ParameterType::setDisplayConverter(DisplayConverter* converter)
{
    if (converter)
        converter->remember();
    if (displayConverter)
        displayConverter->forget();
    displayConverter = converter;
}

std::string ParameterType::getValueDisplayForValue(float value)
{
    if (displayConverter)
        return displayConverter->getValueDisplayForValue(value);

    return formatFixed(value, 5, 2);
}

float ParameterType::setValueDisplayForValue(float value, const std::string& text)
{
    return displayConverter ? displayConverter->setValueDisplayForValue(value, text) : value;
}
