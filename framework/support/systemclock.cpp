#include "systemclock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

int64_t getMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

double ElapsedTime(double* start)
{
    int64_t milliseconds = getMilliseconds();
    if (start)
        milliseconds -= static_cast<int64_t>(*start);
    return static_cast<double>(milliseconds);
}

float normalizedRandom()
{
    // The top values of rand() round up to 1.0 as floats; keep the result below one.
    const float value = static_cast<float>(static_cast<double>(std::rand()) * (1.0 / 2147483648.0));
    return std::min(value, std::nextafter(1.0f, 0.0f));
}
