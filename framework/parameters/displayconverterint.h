#pragma once

#include "displayconverter.h"

#include <string>

// Shows a value as the whole number nearest to it, after adding an offset.
class DisplayConverterInt : public DisplayConverter
{
public:
    std::string getValueDisplayForValue(float value) override;
    float getMaxValue() override { return 1e20f; }
    virtual void setOffset(float value) { offset = value; }

protected:
    float offset = 0;
};
