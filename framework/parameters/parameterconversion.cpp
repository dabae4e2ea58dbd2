#include "parameterconversion.h"

#include "parametertype.h"

#include <cmath>
#include <limits>

namespace
{
bool hasNoRange(float minValue, float maxValue)
{
    return minValue == kParameterNoRangeMin || maxValue == kParameterNoRangeMax;
}
} // namespace

float convertNormalToReal(float normal, float minValue, float maxValue, float stepCount)
{
    if (std::isnan(normal))
        return hasNoRange(minValue, maxValue) ? normal : minValue;
    float v = normal;
    if (stepCount > 0.0f)
    {
        // One step has no second value to divide towards.
        if (stepCount == 1.0f)
            return hasNoRange(minValue, maxValue) ? 0.0f : minValue;
        // The step count is no NaN here, so the comparison picks what fmin would, a NaN
        // product included, without a library call for every value a program reads.
        const float scaled = v * stepCount;
        v = std::floor(scaled < stepCount ? scaled : stepCount) / (stepCount - 1.0f);
    }
    if (hasNoRange(minValue, maxValue))
        return v;
    if (!(maxValue > minValue))
        return minValue;

    float r = v * (maxValue - minValue) + minValue;
    if (maxValue > 1.0f && r - std::floor(r) > 0.999f)
        r = std::round(r);
    if (r < minValue)
        return minValue;
    return r < maxValue ? r : maxValue;
}

float convertRealToNormal(float real, float minValue, float maxValue)
{
    if (hasNoRange(minValue, maxValue))
        return real;
    if (!(maxValue > minValue))
        return 0.0f;
    const float v = (real - minValue) / (maxValue - minValue);
    if (v < 0.0f)
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

long roundToLong(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lowest = static_cast<double>(std::numeric_limits<long>::min());
    // The largest long is not a double; the first double beyond it is 2^63.
    constexpr double beyond = -lowest;
    if (value <= lowest)
        return std::numeric_limits<long>::min();
    if (value >= beyond)
        return std::numeric_limits<long>::max();
    return std::lround(value);
}
