#include "cq7filterlanes.h"

#include "cq7filter.h"
#include "cq7isa.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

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

// Eight lanes in AVX registers. No product is fused into a sum (the library is compiled without
// contraction): a fused product would round differently from the scalar loop.
CQ7_AVX2_BEGIN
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
CQ7_INLINE void transpose8(__m256 (&r)[8])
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
CQ7_AVX2_END

// Sixteen lanes in AVX-512 registers, without fused products, as the AVX2 lanes.
CQ7_AVX512_BEGIN
namespace cq7lanes_avx512
{
namespace
{
constexpr int N = 16;
typedef float F __attribute__((vector_size(64)));
typedef int32_t I __attribute__((vector_size(64)));
typedef double D __attribute__((vector_size(64)));

D lower(F y)
{
    return _mm512_cvtps_pd(_mm512_castps512_ps256(y));
}
D upper(F y)
{
    return _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(y), 1)));
}
F join(D a, D b)
{
    const __m512d low = _mm512_castps_pd(_mm512_castps256_ps512(_mm512_cvtpd_ps(a)));
    return _mm512_castpd_ps(_mm512_insertf64x4(low, _mm256_castps_pd(_mm512_cvtpd_ps(b)), 1));
}
[[gnu::always_inline]] inline F clamp(F v, F lo, F hi)
{
    return _mm512_min_ps(hi, _mm512_max_ps(lo, v));
}
[[gnu::always_inline]] inline D clamp(D v, D lo, D hi)
{
    return _mm512_min_pd(hi, _mm512_max_pd(lo, v));
}
template <typename G> [[gnu::always_inline]] inline F gatherF(G g)
{
    return F{g(0), g(1), g(2),  g(3),  g(4),  g(5),  g(6),  g(7),
             g(8), g(9), g(10), g(11), g(12), g(13), g(14), g(15)};
}
template <typename G> [[gnu::always_inline]] inline I gatherI(G g)
{
    return I{g(0), g(1), g(2),  g(3),  g(4),  g(5),  g(6),  g(7),
             g(8), g(9), g(10), g(11), g(12), g(13), g(14), g(15)};
}
template <typename G> [[gnu::always_inline]] inline D gatherD(G g, int first)
{
    return D{g(first),     g(first + 1), g(first + 2), g(first + 3),
             g(first + 4), g(first + 5), g(first + 6), g(first + 7)};
}

// A 16 × 16 block of floats transposed in registers: pairs of rows interleaved, then pairs
// of pairs, then the 128-bit quarters twice.
void transpose16(__m512 (&r)[16])
{
    __m512 t[16];
    for (int k = 0; k < 8; ++k)
    {
        t[2 * k] = _mm512_unpacklo_ps(r[2 * k], r[2 * k + 1]);
        t[2 * k + 1] = _mm512_unpackhi_ps(r[2 * k], r[2 * k + 1]);
    }
    __m512 u[16];
    for (int k = 0; k < 4; ++k)
        for (int h = 0; h < 2; ++h)
        {
            const __m512d a = _mm512_castps_pd(t[4 * k + h]);
            const __m512d b = _mm512_castps_pd(t[4 * k + h + 2]);
            u[4 * k + 2 * h] = _mm512_castpd_ps(_mm512_unpacklo_pd(a, b));
            u[4 * k + 2 * h + 1] = _mm512_castpd_ps(_mm512_unpackhi_pd(a, b));
        }
    // Now each 128-bit quarter of u[4k + j] holds one column of rows 4k..4k + 3; the two
    // rounds of quarter shuffles gather the quarters of each column.
    __m512 v[16];
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 4; ++j)
        {
            v[8 * k + j] = _mm512_shuffle_f32x4(u[8 * k + j], u[8 * k + 4 + j], _MM_SHUFFLE(2, 0, 2, 0));
            v[8 * k + 4 + j] = _mm512_shuffle_f32x4(u[8 * k + j], u[8 * k + 4 + j], _MM_SHUFFLE(3, 1, 3, 1));
        }
    for (int j = 0; j < 8; ++j)
    {
        r[j] = _mm512_shuffle_f32x4(v[j], v[8 + j], _MM_SHUFFLE(2, 0, 2, 0));
        r[8 + j] = _mm512_shuffle_f32x4(v[j], v[8 + j], _MM_SHUFFLE(3, 1, 3, 1));
    }
}

void transpose(const float* const* from, float (*to)[N])
{
    __m512 r[16];
    for (int l = 0; l < 16; ++l)
        r[l] = _mm512_loadu_ps(from[l]);
    transpose16(r);
    for (int i = 0; i < 16; ++i)
        _mm512_storeu_ps(to[i], r[i]);
}

void transpose(const float (*from)[N], float* const* to)
{
    __m512 r[16];
    for (int i = 0; i < 16; ++i)
        r[i] = _mm512_loadu_ps(from[i]);
    transpose16(r);
    for (int l = 0; l < 16; ++l)
        _mm512_storeu_ps(to[l], r[l]);
}

#include "cq7filterlaneskernel.inc"
} // namespace
} // namespace cq7lanes_avx512
CQ7_AVX512_END

namespace
{
void runSse2(cq7filter* const* filters, float* const* buffers, int count)
{
    for (int first = 0; first < count; first += 4)
        cq7lanes_sse2::runLanes<cq7lanes_sse2::LaneSet>(filters + first, buffers + first,
                                                         count - first < 4 ? count - first : 4);
}

void runAvx2(cq7filter* const* filters, float* const* buffers, int count)
{
    if (count <= 8)
        cq7lanes_avx2::runLanes<cq7lanes_avx2::LaneSet>(filters, buffers, count);
    else
        cq7lanes_avx2::runLanes<cq7lanes_avx2::LanePair>(filters, buffers, count);
}

void runAvx512(cq7filter* const* filters, float* const* buffers, int count)
{
    // Eight or fewer lanes cost the AVX2 loop half the work for the same time.
    if (count <= 8)
        cq7lanes_avx2::runLanes<cq7lanes_avx2::LaneSet>(filters, buffers, count);
    else
        cq7lanes_avx512::runLanes<cq7lanes_avx512::LaneSet>(filters, buffers, count);
}

void run(cq7isa path, cq7filter* const* filters, float* const* buffers, int count)
{
    if (path == kIsaAvx512)
        runAvx512(filters, buffers, count);
    else if (path == kIsaAvx2)
        runAvx2(filters, buffers, count);
    else
        runSse2(filters, buffers, count);
}
} // namespace

void cq7filterlanes::run16(cq7filter* const* filters, float* const* buffers, int count)
{
    if (count > 0)
        run(cq7isaPath(), filters, buffers, count > kLanes ? kLanes : count);
}

namespace
{
// How many sets of eight AVX2 lanes a kept set takes for that many filters (1..16) on the
// path: none where the path has none or takes sixteen in one AVX-512 set.
int eightSets(cq7isa path, int count)
{
    return path == kIsaBaseline ? 0 : count <= 8 ? 1 : path == kIsaAvx2 ? 2 : 0;
}

// The loop of sets[0..count) (one or two), the sets as takeEights left them.
CQ7_AVX2_BEGIN
void runEights(void* const* sets, int count)
{
    using Set = cq7lanes_avx2::LaneSet;
    Set& a = *static_cast<Set*>(sets[0]);
    if (count == 1)
        a.run();
    else
        cq7lanes_avx2::runTogether(a, *static_cast<Set*>(sets[1]));
}
CQ7_AVX2_END
} // namespace

int cq7filterlanes::takeEights(Kept& kept, cq7filter* const* filters, float* const* buffers, int count,
                               void** sets)
{
    static_assert(sizeof(cq7lanes_avx512::LaneSet) <= sizeof(Kept::storage) &&
                      sizeof(cq7lanes_avx2::LanePair) <= sizeof(Kept::storage) &&
                      alignof(cq7lanes_avx512::LaneSet) <= 64 && alignof(cq7lanes_avx2::LanePair) <= 64,
                  "a kept set fits its storage");
    const int eights = eightSets(cq7isaPath(), count);
    if (eights == 0)
        return 0;
    const Kept::Holds holds = eights == 1 ? Kept::kEight : Kept::kEightPair;
    if (holds != kept.holds)
        kept.release();
    if (kept.holds == Kept::kNone)
    {
        if (holds == Kept::kEight)
            new (kept.storage) cq7lanes_avx2::LaneSet;
        else
            new (kept.storage) cq7lanes_avx2::LanePair;
        kept.holds = holds;
        kept.bound = false;
    }
    if (holds == Kept::kEight)
    {
        auto& set = *reinterpret_cast<cq7lanes_avx2::LaneSet*>(kept.storage);
        cq7lanes_avx2::takeKept(set, kept.bound, filters, buffers, count);
        sets[0] = &set;
        return 1;
    }
    auto& pair = *reinterpret_cast<cq7lanes_avx2::LanePair*>(kept.storage);
    cq7lanes_avx2::takeKept(pair, kept.bound, filters, buffers, count);
    sets[0] = &pair.set[0];
    sets[1] = &pair.set[1];
    return 2;
}

void* cq7filterlanes::takeSixteen(Kept& kept, cq7filter* const* filters, float* const* buffers, int count)
{
    if (kept.holds != Kept::kSixteen)
    {
        kept.release();
        new (kept.storage) cq7lanes_avx512::LaneSet;
        kept.holds = Kept::kSixteen;
        kept.bound = false;
    }
    auto& set = *reinterpret_cast<cq7lanes_avx512::LaneSet*>(kept.storage);
    cq7lanes_avx512::takeKept(set, kept.bound, filters, buffers, count);
    return &set;
}

namespace
{
// The loop of two sixteen-lane sets side by side, as takeSixteen left them.
CQ7_AVX512_BEGIN
void runSixteens(void* first, void* second)
{
    using Set = cq7lanes_avx512::LaneSet;
    cq7lanes_avx512::runTogether(*static_cast<Set*>(first), *static_cast<Set*>(second));
}
CQ7_AVX512_END
} // namespace

// Kept sets for the paths that take a whole group's lanes in one loop.
void cq7filterlanes::run16(Kept& kept, cq7filter* const* filters, float* const* buffers, int count)
{
    if (count <= 0)
        return;
    count = count > kLanes ? kLanes : count;
    void* sets[2];
    if (const int eights = takeEights(kept, filters, buffers, count, sets))
    {
        runEights(sets, eights);
        return;
    }
    const cq7isa path = cq7isaPath();
    if (path == kIsaBaseline)
    {
        kept.release();
        run(path, filters, buffers, count);
        return;
    }
    if (kept.holds != Kept::kSixteen)
    {
        kept.release();
        new (kept.storage) cq7lanes_avx512::LaneSet;
        kept.holds = Kept::kSixteen;
        kept.bound = false;
    }
    cq7lanes_avx512::runKept(*reinterpret_cast<cq7lanes_avx512::LaneSet*>(kept.storage), kept.bound, filters,
                             buffers, count);
}

void cq7filterlanes::run16(Kept& first, cq7filter* const* filters1, float* const* buffers1, int count1,
                           Kept& second, cq7filter* const* filters2, float* const* buffers2, int count2)
{
    // Only two single sets gain: the loops of four sets of eight spill, and cost more than two
    // pairs' loops one after the other.
    const cq7isa path = cq7isaPath();
    static_assert(kTogether == cq7lanes_avx2::N, "two single sets of eight");
    // Sixteen AVX-512 lanes each have the registers for two sets side by side.
    if (path == kIsaAvx512 && count1 > kTogether && count2 > kTogether)
    {
        void* set1 = takeSixteen(first, filters1, buffers1, count1 > kLanes ? kLanes : count1);
        runSixteens(set1, takeSixteen(second, filters2, buffers2, count2 > kLanes ? kLanes : count2));
        return;
    }
    if (count1 <= 0 || count2 <= 0 || count1 > kTogether || count2 > kTogether || path == kIsaBaseline)
    {
        run16(first, filters1, buffers1, count1);
        run16(second, filters2, buffers2, count2);
        return;
    }
    void* sets[2];
    takeEights(first, filters1, buffers1, count1, sets);
    takeEights(second, filters2, buffers2, count2, sets + 1);
    runEights(sets, 2);
}

void cq7filterlanes::Kept::release()
{
    if (bound)
    {
        if (holds == kEight)
            cq7lanes_avx2::unbindKept(*reinterpret_cast<cq7lanes_avx2::LaneSet*>(storage));
        else if (holds == kEightPair)
            cq7lanes_avx2::unbindKept(*reinterpret_cast<cq7lanes_avx2::LanePair*>(storage));
        else if (holds == kSixteen)
            cq7lanes_avx512::unbindKept(*reinterpret_cast<cq7lanes_avx512::LaneSet*>(storage));
    }
    bound = false;
    holds = kNone;
}
