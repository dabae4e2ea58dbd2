#pragma once

// The edit gestures of the plug-in object's editor, reported to the host's owner. The host
// always passes 0 as the flags.
class IEditHost
{
public:
    virtual ~IEditHost() = default;
    virtual void HandleParameterMouseDown(long index, unsigned long flags) = 0;
    virtual void HandleParameterMouseDrag(long index, unsigned long flags) = 0;
    virtual void HandleParameterMouseUp(long index, unsigned long flags) = 0;
};
