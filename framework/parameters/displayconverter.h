#pragma once

#include "refcountobject.h"

#include <string>

// Turns a parameter's real value into the text the editor and the host show.
class DisplayConverter : public RefCountObject
{
public:
    ~DisplayConverter() override = default;

    virtual std::string getValueDisplayForValue(float value) = 0;
    // No converter of this system parses text: the value comes back unchanged.
    virtual float setValueDisplayForValue(float value, const std::string& /*text*/) { return value; }
    virtual float getMaxValue() = 0;
    virtual std::string getName() { return name; }
    virtual void setName(const std::string& text) { name = text; }

protected:
    std::string name;
};
