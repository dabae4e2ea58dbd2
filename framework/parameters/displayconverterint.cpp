#include "displayconverterint.h"

#include "parameterconversion.h"

#include <charconv>
#include <cmath>

std::string DisplayConverterInt::getValueDisplayForValue(float value)
{
    const double shifted = double(value + offset);
    if (std::isnan(shifted))
        return "nan";

    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, roundToLong(shifted));
    return std::string(buffer, result.ptr);
}
