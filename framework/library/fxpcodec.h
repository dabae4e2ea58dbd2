#pragma once

#include "codecbase.h"

#include <cstdint>

// Program files of the plug-in with the given identifier.
class FXPCodec : public PresetCodec
{
public:
    explicit FXPCodec(int32_t uniqueID) : PresetCodec("fxp"), uniqueID(uniqueID) {}
    int32_t getUniqueID() const { return uniqueID; }

private:
    int32_t uniqueID;
};
