#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

// The instruction sets the engine's vector paths are compiled for: the x86-64 baseline (SSE2),
// AVX2 and AVX-512. Every path renders the same samples to the bit (no product is fused into a
// sum, nothing is reassociated), so the choice is one of speed alone: the widest the processor
// runs, unless a test or a benchmark takes another.
enum cq7isa : uint8_t
{
    kIsaBaseline,
    kIsaAvx2,
    kIsaAvx512,
};
constexpr int kIsaCount = 3;

// The widest path the processor runs.
cq7isa cq7isaSupported();
// What cq7isaPath reads every chunk, kIsaUnknown until it was first asked; constant-initialised,
// so a caller among the static constructors finds it ready.
constexpr uint8_t kIsaUnknown = 0xFF;
inline std::atomic<uint8_t> cq7isaTaken{kIsaUnknown};
cq7isa cq7isaTakeFirst();
// The path the filter lanes, the oscillators and the voice chunks take; any thread may read it.
inline cq7isa cq7isaPath()
{
    const uint8_t path = cq7isaTaken.load(std::memory_order_relaxed);
    return path != kIsaUnknown ? cq7isa(path) : cq7isaTakeFirst();
}
// For tests and benchmarks, between blocks: the path every unit takes from now on. A path the
// processor cannot run is refused (false) and the path stays.
bool cq7isaChoose(cq7isa path);
// "baseline", "avx2" or "avx512".
const char* cq7isaName(cq7isa path);

// Each level as the features its code is compiled for and the processor is asked for: AVX2 with
// FMA and BMI, AVX-512 with the foundation, byte and word, conflict, double and quad, and the
// vector-length forms (x86-64-v3 and v4 as far as the vectors go).
#define CQ7_LEVEL_AVX2(feature) feature(avx2) feature(fma) feature(bmi) feature(bmi2)
#define CQ7_LEVEL_AVX512(feature)                                                                            \
    CQ7_LEVEL_AVX2(feature) feature(avx512f) feature(avx512bw) feature(avx512cd) feature(avx512dq)               \
        feature(avx512vl)

// The functions between BEGIN and END are compiled for the level. What they call is compiled
// into them only where it is always inlined (CQ7_INLINE); anything else runs its own code.
#define CQ7_TARGET_NAME(f) "," #f
#define CQ7_PRAGMA_TEXT(text) #text
#define CQ7_PRAGMA(text) _Pragma(CQ7_PRAGMA_TEXT(text))
#if defined(__clang__)
#define CQ7_LEVEL_BEGIN(level)                                                                               \
    CQ7_PRAGMA(clang attribute push(__attribute__((target("sse2" level(CQ7_TARGET_NAME)))), apply_to = function))
#define CQ7_LEVEL_END _Pragma("clang attribute pop")
#else
// GCC 12 takes the undefined upper halves its own AVX-512 intrinsics start from for
// uninitialised values.
#define CQ7_LEVEL_BEGIN(level)                                                                               \
    _Pragma("GCC push_options") CQ7_PRAGMA(GCC target("sse2" level(CQ7_TARGET_NAME)))                         \
        _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wuninitialized\"")                \
            _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define CQ7_LEVEL_END _Pragma("GCC diagnostic pop") _Pragma("GCC pop_options")
#endif
#define CQ7_AVX2_BEGIN CQ7_LEVEL_BEGIN(CQ7_LEVEL_AVX2)
#define CQ7_AVX2_END CQ7_LEVEL_END
#define CQ7_AVX512_BEGIN CQ7_LEVEL_BEGIN(CQ7_LEVEL_AVX512)
#define CQ7_AVX512_END CQ7_LEVEL_END

// What a function of a path calls, compiled into it.
#define CQ7_INLINE [[gnu::always_inline]] inline

// run(path) with the path cq7isaPath names as a constant (std::integral_constant), for code
// compiled once for each path.
template <typename Run> CQ7_INLINE decltype(auto) cq7onPath(Run&& run)
{
    switch (cq7isaPath())
    {
    case kIsaAvx512:
        return run(std::integral_constant<cq7isa, kIsaAvx512>{});
    case kIsaAvx2:
        return run(std::integral_constant<cq7isa, kIsaAvx2>{});
    default:
        return run(std::integral_constant<cq7isa, kIsaBaseline>{});
    }
}
