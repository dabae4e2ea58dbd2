#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

// Flush-to-zero and denormals-are-zero for the guard's lifetime, so decaying feedback and
// filter tails end in zeros instead of slow subnormal arithmetic, whatever mode the host
// calls in.
struct DenormalGuard
{
#if defined(__SSE__) || defined(__x86_64__)
    unsigned int saved = _mm_getcsr();
    DenormalGuard()
    {
        _mm_setcsr(saved | 0x8040u);
    }
    ~DenormalGuard()
    {
        _mm_setcsr(saved);
    }
#endif
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;
};
