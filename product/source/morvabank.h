#pragma once

#include "bank.h"

// The instrument's bank: one part slot, whose program carries all four parts.
class MorvaBank : public Bank
{
public:
    explicit MorvaBank(int32_t numPrograms);

    ParameterHandler* getParameterHandler(int32_t part, int64_t index) override;
};
