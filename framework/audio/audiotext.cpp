/*
 * Number formatting rests on formatFixed and sprintFloat; the sign, its padding and the clamp are
 * added here.
 */
#include "audiotext.h"

#include "stringutilities.h"

std::string printFixed(double value, int width, int precision)
{
    return formatFixed(value, width, precision);
}

std::string printSigned(double value, int width, int precision)
{
    // Width 0 holds back the padding, so the plus lands directly before the digits.
    std::string text = formatFixed(value, 0, precision);
    if (text.empty() || text[0] != '-')
        text.insert(0, 1, '+');
    if (int(text.size()) < width)
        text.insert(0, size_t(width) - text.size(), ' ');
    return text;
}

std::string printDigits(float value, int digits)
{
    char text[64];
    sprintFloat(text, sizeof text, value, digits);
    return text;
}

float displayValue(float v, float lo, float hi)
{
    return v > lo ? (v < hi ? v : hi) : lo;
}
