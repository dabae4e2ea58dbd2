#include "randomsource.h"

std::atomic<uint32_t> gRandomRegister{333333333u};

float getUnipolarNormalizedRandomFloat()
{
    // A compare-and-swap loop, so two instances drawing at once each get a step of their own.
    uint32_t x = gRandomRegister.load(std::memory_order_relaxed);
    uint32_t next = x * 3u;
    while (!gRandomRegister.compare_exchange_weak(x, next, std::memory_order_relaxed))
        next = x * 3u;
    // Dropping the low 8 bits keeps the float below 1 (a 32-bit value rounds up to 2^32).
    return float(next >> 8) * (1.0f / 16777216.0f);
}
