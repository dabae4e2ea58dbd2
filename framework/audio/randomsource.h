#pragma once

#include <atomic>
#include <cstdint>

// The framework's process-wide pseudo-random register: x <- 3x modulo 2^32, seeded with
// 333333333. Shared by every caller in the process.
extern std::atomic<uint32_t> gRandomRegister;

// The next value of the register, scaled to 0 <= value < 1. Callers use it as a chance
// test and as a normalized parameter value, so it never leaves that range.
float getUnipolarNormalizedRandomFloat();
