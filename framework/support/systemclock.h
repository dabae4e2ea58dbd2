#pragma once

#include <cstdint>

// Milliseconds of the monotonic clock.
int64_t getMilliseconds();

// Whole milliseconds of the monotonic clock, minus *start when given: pass an earlier
// result back to time work. Computed in 64 bits, so it does not wrap.
double ElapsedTime(double* start = nullptr);

// rand() scaled into [0, 1).
float normalizedRandom();
