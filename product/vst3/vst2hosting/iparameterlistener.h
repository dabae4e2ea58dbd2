#pragma once

// Told when a hosted plug-in automates one of its parameters.
class IParameterListener
{
public:
    virtual ~IParameterListener() = default;
    virtual void ParameterChanged(long index, float value) = 0;
};
