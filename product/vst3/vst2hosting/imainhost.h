#pragma once

// What the in-process host reports to its owner when the plug-in object asks for
// automation or a refreshed display.
class IMainHost
{
public:
    virtual ~IMainHost() = default;
    virtual void SetHostParameter(long index, float value) = 0;
    virtual void UpdateParameters() = 0;
};
