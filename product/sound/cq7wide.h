#pragma once

// A function of the voices' chunk path compiled twice, for the x86-64 baseline and for
// processors with AVX-512 (x86-64-v4), the processor's own chosen when the library loads:
// its element-wise loops take wider vectors, its scalar code the newer encodings. Every
// operation rounds as it does in the baseline (the library fuses no product into a sum and
// reassociates nothing), so both render the same samples. The sanitizer builds keep the
// baseline alone, as does a compiler that cannot clone a function.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) &&              \
    !defined(__SANITIZE_THREAD__)
#define CQ7_WIDE __attribute__((target_clones("arch=x86-64-v4", "default")))
#else
#define CQ7_WIDE
#endif
// What such a function calls, compiled into each of its copies.
#define CQ7_INLINE [[gnu::always_inline]] inline
