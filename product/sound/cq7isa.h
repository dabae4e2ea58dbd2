#pragma once

// The instruction sets the engine's paths are compiled for beside the x86-64 baseline.

// Whether the processor has AVX-512 (the foundation), for the paths chosen when the library
// loads.
inline bool cq7hasAvx512()
{
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
#else
    return false;
#endif
}

// The functions between these two are compiled for AVX-512. (GCC 12 takes the undefined
// upper halves its own AVX-512 intrinsics start from for uninitialised values.)
#if defined(__clang__)
#define CQ7_AVX512_BEGIN                                                                                     \
    _Pragma("clang attribute push(__attribute__((target(\"avx512f\"))), apply_to = function)")
#define CQ7_AVX512_END _Pragma("clang attribute pop")
#else
#define CQ7_AVX512_BEGIN                                                                                     \
    _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f\")") _Pragma("GCC diagnostic push")            \
        _Pragma("GCC diagnostic ignored \"-Wuninitialized\"")                                                \
            _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define CQ7_AVX512_END _Pragma("GCC diagnostic pop") _Pragma("GCC pop_options")
#endif

// A function of the voices' chunk path compiled twice, for the x86-64 baseline and for
// processors with AVX-512 (x86-64-v4), the processor's own chosen when the library loads:
// its element-wise loops take wider vectors, its scalar code the newer encodings. Every
// operation rounds as it does in the baseline (the library fuses no product into a sum and
// reassociates nothing), so both render the same samples. The sanitizer builds keep the
// baseline alone, as does a compiler that cannot clone a function.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) &&     \
    !defined(__SANITIZE_THREAD__)
#define CQ7_WIDE __attribute__((target_clones("arch=x86-64-v4", "default")))
#else
#define CQ7_WIDE
#endif
// What such a function calls, compiled into each of its copies.
#define CQ7_INLINE [[gnu::always_inline]] inline
