#pragma once

#include "codecbase.h"

#include <cstdint>

// Bank files of the plug-in with the given identifier.
class FXBCodec : public BankCodec
{
public:
    explicit FXBCodec(int32_t uniqueID) : BankCodec("fxb"), uniqueID(uniqueID) {}
    int32_t getUniqueID() const { return uniqueID; }

private:
    int32_t uniqueID;
};
