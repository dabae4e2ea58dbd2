#pragma once

#include "plugin.h"

// The instrument's plug-in object, one per instance.
class Morva : public PlugIn
{
public:
    static constexpr VstInt32 kNumPrograms = 128;

    explicit Morva(audioMasterCallback audioMaster);
    ~Morva() override = default;
};
