#pragma once

class AudioEffectX;
class ParameterHandler;

// What a library entry opens into: a preset into the current program, a bank through the
// effect's VST operations. The plug-in object is one; keeping the library on this small
// face keeps it below the plug-in in the build.
class LibraryTarget
{
public:
    virtual ~LibraryTarget() = default;
    virtual ParameterHandler* getTargetProgram() = 0;
    virtual AudioEffectX* getTargetEffect() = 0;
};
