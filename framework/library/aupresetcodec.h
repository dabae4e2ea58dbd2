#pragma once

#include "codecbase.h"

// Property-list preset files.
class AUPresetCodec : public PresetCodec
{
public:
    AUPresetCodec() : PresetCodec("aupreset") {}
};
