/*
 * Detects the widest vector path the processor runs, caches it, and uses it to fill or limit
 * cq7isaTaken.
 */
#include "cq7isa.h"

#include <atomic>

namespace
{
cq7isa detect()
{
#if defined(__x86_64__) && defined(__GNUC__)
// Each listed feature appends one && test to true, so a level needs them all.
#define CQ7_HAS(f) &&__builtin_cpu_supports(#f)
    __builtin_cpu_init();
    if (true CQ7_LEVEL_AVX512(CQ7_HAS))
        return kIsaAvx512;
    if (true CQ7_LEVEL_AVX2(CQ7_HAS))
        return kIsaAvx2;
#undef CQ7_HAS
#endif
    return kIsaBaseline;
}

std::atomic<uint8_t> gSupported{kIsaUnknown};
} // namespace

cq7isa cq7isaSupported()
{
    uint8_t s = gSupported.load(std::memory_order_relaxed);
    if (s == kIsaUnknown)
    {
        s = detect();
        gSupported.store(s, std::memory_order_relaxed);
    }
    return cq7isa(s);
}

cq7isa cq7isaTakeFirst()
{
    uint8_t unknown = kIsaUnknown;
    // Replaces only the unknown value, so a path another thread stored meanwhile stands and is
    // returned below.
    cq7isaTaken.compare_exchange_strong(unknown, cq7isaSupported(), std::memory_order_relaxed);
    return cq7isa(cq7isaTaken.load(std::memory_order_relaxed));
}

bool cq7isaChoose(cq7isa path)
{
    // The enum ascends in width, so greater means wider than the processor runs.
    if (path > cq7isaSupported())
        return false;
    cq7isaTaken.store(path, std::memory_order_relaxed);
    return true;
}

const char* cq7isaName(cq7isa path)
{
    switch (path)
    {
    case kIsaAvx512:
        return "avx512";
    case kIsaAvx2:
        return "avx2";
    default:
        return "baseline";
    }
}
