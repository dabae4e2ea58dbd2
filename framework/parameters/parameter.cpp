#include "parameter.h"

Parameter::Parameter() : Parameter(nullptr) {}

Parameter::Parameter(ParameterType* type)
    : parameterType(type ? type : &kDefaultParameterType), valueReal(parameterType->getDefaultValue())
{
    parameterType->remember();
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
    if (!listener || listener == firstListener)
        return;
    if (!firstListener && listeners.empty())
        firstListener = listener;
    else
        Broadcaster::addListener(listener);
}

void Parameter::removeListener(Listener* listener)
{
    Broadcaster::removeListener(listener);
    if (!listener || listener != firstListener)
        return;
    firstListener = nullptr;
    if (!listeners.empty())
    {
        // The list holds no listener twice: taking the first out by value takes only it.
        firstListener = listeners.front();
        listeners.remove(firstListener);
    }
}

void Parameter::broadcast(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f, void* p)
{
    if (firstListener)
        firstListener->listen(sender, message, i1, i2, f, p);
    Broadcaster::broadcast(sender, message, i1, i2, f, p);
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
