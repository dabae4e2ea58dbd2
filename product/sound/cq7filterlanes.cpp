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
// v > hi ? hi : (v < lo ? lo : v), NaN kept: min and max give their second operand when
// either is NaN.
[[gnu::always_inline]] inline F clamp(F v, F lo, F hi)
{
    return _mm_min_ps(hi, _mm_max_ps(lo, v));
}
[[gnu::always_inline]] inline D clamp(D v, D lo, D hi)
{
    return _mm_min_pd(hi, _mm_max_pd(lo, v));
}
// A vector of g(l) over the lanes; for doubles, over the half from lane `first` on.
template <typename G> [[gnu::always_inline]] inline F gatherF(G g)
{
    return F{g(0), g(1), g(2), g(3)};
}
template <typename G> [[gnu::always_inline]] inline I gatherI(G g)
{
    return I{g(0), g(1), g(2), g(3)};
}
template <typename G> [[gnu::always_inline]] inline D gatherD(G g, int first)
{
    return D{g(first), g(first + 1)};
}

// to[i][l] = from[l][i] over a chunk: four lanes' samples into per-sample vectors and back,
// in registers rather than through single floats, which the vector loads would wait on.
void transpose(const float* const* from, float (*to)[N])
{
    for (int at = 0; at < kChunk; at += 4)
    {
        __m128 r0 = _mm_loadu_ps(from[0] + at), r1 = _mm_loadu_ps(from[1] + at);
        __m128 r2 = _mm_loadu_ps(from[2] + at), r3 = _mm_loadu_ps(from[3] + at);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_storeu_ps(to[at], r0);
        _mm_storeu_ps(to[at + 1], r1);
        _mm_storeu_ps(to[at + 2], r2);
        _mm_storeu_ps(to[at + 3], r3);
    }
}

void transpose(const float (*from)[N], float* const* to)
{
    for (int at = 0; at < kChunk; at += 4)
    {
        __m128 r0 = _mm_loadu_ps(from[at]), r1 = _mm_loadu_ps(from[at + 1]);
        __m128 r2 = _mm_loadu_ps(from[at + 2]), r3 = _mm_loadu_ps(from[at + 3]);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_storeu_ps(to[0] + at, r0);
        _mm_storeu_ps(to[1] + at, r1);
        _mm_storeu_ps(to[2] + at, r2);
        _mm_storeu_ps(to[3] + at, r3);
    }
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
[[gnu::always_inline]] inline F clamp(F v, F lo, F hi)
{
    return _mm256_min_ps(hi, _mm256_max_ps(lo, v));
}
[[gnu::always_inline]] inline D clamp(D v, D lo, D hi)
{
    return _mm256_min_pd(hi, _mm256_max_pd(lo, v));
}
template <typename G> [[gnu::always_inline]] inline F gatherF(G g)
{
    return F{g(0), g(1), g(2), g(3), g(4), g(5), g(6), g(7)};
}
template <typename G> [[gnu::always_inline]] inline I gatherI(G g)
{
    return I{g(0), g(1), g(2), g(3), g(4), g(5), g(6), g(7)};
}
template <typename G> [[gnu::always_inline]] inline D gatherD(G g, int first)
{
    return D{g(first), g(first + 1), g(first + 2), g(first + 3)};
}

// An 8 × 8 block of floats transposed in registers.
void transpose8(__m256 (&r)[8])
{
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    r[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
    r[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
    r[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
    r[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
    r[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    r[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    r[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    r[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}

// to[i][l] = from[l][i] over a chunk, and back, in registers.
void transpose(const float* const* from, float (*to)[N])
{
    for (int at = 0; at < kChunk; at += 8)
    {
        __m256 r[8];
        for (int l = 0; l < 8; ++l)
            r[l] = _mm256_loadu_ps(from[l] + at);
        transpose8(r);
        for (int i = 0; i < 8; ++i)
            _mm256_storeu_ps(to[at + i], r[i]);
    }
}

void transpose(const float (*from)[N], float* const* to)
{
    for (int at = 0; at < kChunk; at += 8)
    {
        __m256 r[8];
        for (int i = 0; i < 8; ++i)
            r[i] = _mm256_loadu_ps(from[at + i]);
        transpose8(r);
        for (int l = 0; l < 8; ++l)
            _mm256_storeu_ps(to[l] + at, r[l]);
    }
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
