#include "cq7filterlanes.h"

#include "cq7filter.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace
{
constexpr int kChunk = 16;
} // namespace

// Four lanes in SSE2 registers.
namespace cq7lanes_sse2
{
namespace
{
constexpr int N = 4;
typedef float F __attribute__((vector_size(16)));
typedef int32_t I __attribute__((vector_size(16)));
typedef double D __attribute__((vector_size(16)));

D lower(F y)
{
    return _mm_cvtps_pd(y);
}
D upper(F y)
{
    return _mm_cvtps_pd(_mm_movehl_ps(y, y));
}
F join(D a, D b)
{
    return _mm_movelh_ps(_mm_cvtpd_ps(a), _mm_cvtpd_ps(b));
}

#include "cq7filterlaneskernel.inc"
} // namespace
} // namespace cq7lanes_sse2

// Eight lanes in AVX registers. AVX2 without FMA: a fused product would round differently
// from the scalar loop.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace cq7lanes_avx2
{
namespace
{
constexpr int N = 8;
typedef float F __attribute__((vector_size(32)));
typedef int32_t I __attribute__((vector_size(32)));
typedef double D __attribute__((vector_size(32)));

D lower(F y)
{
    return _mm256_cvtps_pd(_mm256_castps256_ps128(y));
}
D upper(F y)
{
    return _mm256_cvtps_pd(_mm256_extractf128_ps(y, 1));
}
F join(D a, D b)
{
    return _mm256_set_m128(_mm256_cvtpd_ps(b), _mm256_cvtpd_ps(a));
}

#include "cq7filterlaneskernel.inc"
} // namespace
} // namespace cq7lanes_avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace
{
void runSse2(cq7filter* const* filters, float* const* buffers, int count)
{
    for (int first = 0; first < count; first += 4)
        cq7lanes_sse2::runLanes(filters + first, buffers + first, count - first < 4 ? count - first : 4);
}

void runAvx2(cq7filter* const* filters, float* const* buffers, int count)
{
    cq7lanes_avx2::runLanes(filters, buffers, count);
}

using Run = void (*)(cq7filter* const*, float* const*, int);

Run choose()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? runAvx2 : runSse2;
}

// Chosen while the library loads, never on the audio thread.
const Run gRun = choose();
} // namespace

void cq7filterlanes::run16(cq7filter* const* filters, float* const* buffers, int count)
{
    // Null only for a caller among the static constructors of other files.
    const Run run = gRun != nullptr ? gRun : runSse2;
    if (count > 0)
        run(filters, buffers, count > kLanes ? kLanes : count);
}

void cq7filterlanes::run16Baseline(cq7filter* const* filters, float* const* buffers, int count)
{
    if (count > 0)
        runSse2(filters, buffers, count > kLanes ? kLanes : count);
}

const char* cq7filterlanes::path()
{
    return gRun == runAvx2 ? "avx2" : "sse2";
}
