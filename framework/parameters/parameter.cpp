#include "parameter.h"

Parameter::Parameter() : Parameter(nullptr) {}

Parameter::Parameter(ParameterType* type)
    : parameterType(type ? type : &kDefaultParameterType), valueReal(parameterType->getDefaultValue())
{
    parameterType->remember();
}

Parameter::Parameter(ParameterType* type, std::atomic<float>* handlerCell)
    : parameterType(type ? type : &kDefaultParameterType), valueReal(0.0f),
      cell(handlerCell ? handlerCell : &valueReal)
{
    parameterType->remember();
    if (!handlerCell)
        valueReal.store(parameterType->getDefaultValue(), std::memory_order_relaxed);
}

// The text and the spare integer are not copied.
Parameter::Parameter(const Parameter& other)
    : Broadcaster(), parameterType(other.parameterType), valueReal(other.getValueReal())
{
    parameterType->remember();
}

Parameter::~Parameter()
{
    parameterType->forget();
}

void Parameter::setStringValue(std::string text)
{
    if (stringValue)
        *stringValue = std::move(text);
    else
        stringValue = std::make_unique<std::string>(std::move(text));
}

void Parameter::addListener(Listener* listener)
{
    if (listener)
        Broadcaster::addListener(listener);
}

void Parameter::setParameterType(ParameterType* type)
{
    if (!type)
        return;
    type->remember();
    parameterType->forget();
    parameterType = type;
    setValueReal(type->getDefaultValue());
}
