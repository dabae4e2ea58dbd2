#include "cq7osc.h"

#include "cq7glb.h"
#include "cq7isa.h"
#include "cq7tables.h"

#include <emmintrin.h>
#include <immintrin.h>
#include <type_traits>
#include <xmmintrin.h>

namespace
{
constexpr int kChunk = 16;
constexpr int32_t kUnit = 256;
constexpr int32_t kChunkSpan = kChunk * kUnit;
// A pulse never gets shorter than two samples, so FM cannot pile up edges: at most one edge
// falls in a sample (a sync restart adds one more).
constexpr double kMinPeriod = 2.0 * kUnit;
constexpr double kMaxPeriod = 0x1p40;
constexpr float kLeak = 0.999f;

// NaN goes to the lowest pitch.
float clampPitch(float p)
{
    return p > -1.0f ? (p < 1.0f ? p : 1.0f) : -1.0f;
}

float clampUnit(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// Below Nyquist even at rates where the table would ask for more.
uint32_t toIncrement(float increment)
{
    if (!(increment > 1.0f))
        return 1;
    return increment < 0x1p31f ? uint32_t(increment) : 0x7FFFFFFFu;
}

// Level of the band-limited set; the lowest pitches would index below the set.
int bandLevel(float pitch)
{
    const int level = int(pitch * 64.0f) + 60;
    return level < 0 ? 0 : level > 127 ? 127 : level;
}

// Where in the sample a wrap fell, in 1/256 sample from the sample before: the phase is what
// the step carried past zero.
int32_t wrapFraction(uint32_t phase, uint32_t step)
{
    return 255 - int32_t((uint64_t(phase) << 8) / step);
}

// Marks are 1..256; anything larger is read as the end of the sample.
uint32_t clampMark(int32_t mark)
{
    return mark > 256 ? 256u : uint32_t(mark);
}

float readTable(const float* table, uint32_t phase, const float* intp)
{
    const uint32_t i = phase >> 21;
    const float a = table[i];
    return a + (table[i + 1] - a) * intp[(phase >> 13) & 255];
}

float readWave(const float* level, uint32_t phase, const cq7winfo& info, const float (*sinc)[8])
{
    const uint32_t index = phase >> info.indexShift;
    const float* row = sinc[(phase >> info.sincShift) & 255];
    float sum = 0.0f;
    for (uint32_t j = 0; j < 8; ++j)
        sum += row[j] * level[(index + j) & info.mask];
    return sum;
}

// The 128-sample level with a linear interpolation steepened around the sample midpoints.
float readSharp(const float* wave, uint32_t phase, float steepness, const float* intp)
{
    const uint32_t i = phase >> 25;
    float weight = (intp[(phase >> 17) & 255] - 0.5f) * steepness + 0.5f;
    weight = weight < 0.0f ? 0.0f : weight > 1.0f ? 1.0f : weight;
    const float a = wave[i];
    return (a + (wave[(i + 1) & 127] - a) * weight) * 0.25f;
}

// Without brilliance a plain sample is its table read to the bit: s + (s - before) * 0 adds a
// zero, which changes only a negative zero, and no level holds one (a test holds the tables to
// that), so the interpolation never makes one. The sample before must be finite for the
// product to be a zero; every sample an oscillator leaves is.
CQ7_INLINE bool brillianceHeard(float bright, float previous)
{
    return bright != 0.0f || !(previous - previous == 0.0f);
}

// A chunk of a wave without FM or sync marks, four samples at a time. Each sample takes the
// operations of readTable and of the brilliance step in the scalar order, so the output is
// the same to the bit; the weight, Intp's k / 256, is computed instead of read (exact in a
// float). With kWraps, answers one bit for each sample whose step wrapped (else 0: nothing
// hears the cycle ends). Compiled once for each path.
template <bool kWraps>
CQ7_INLINE uint32_t readPlainSteps(float* __restrict out, const float* __restrict table, uint32_t phase,
                                   uint32_t increment, float bright, float& previous)
{
    const __m128 brightV = _mm_set1_ps(bright);
    const __m128 unit = _mm_set1_ps(1.0f / 256.0f);
    const __m128i fraction = _mm_set1_epi32(255);
    // Unsigned compares through the signed one: a step wrapped when it lands below itself.
    const __m128i flip = _mm_set1_epi32(int32_t(0x80000000u));
    const __m128i limit = _mm_set1_epi32(int32_t(increment ^ 0x80000000u));
    const __m128i step4 = _mm_set1_epi32(int32_t(increment * 4u));
    __m128i ph = _mm_setr_epi32(int32_t(phase + increment), int32_t(phase + 2u * increment),
                                int32_t(phase + 3u * increment), int32_t(phase + 4u * increment));
    __m128 last = _mm_set1_ps(previous);
    const bool brightened = brillianceHeard(bright, previous);
    uint32_t wraps = 0;
    uint32_t p = phase;
    for (int k = 0; k < kChunk; k += 4)
    {
        // Each lane's two neighbours in one load.
        __m128i pair[4];
        for (int j = 0; j < 4; ++j)
        {
            p += increment;
            pair[j] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + (p >> 21)));
        }
        const __m128 low = _mm_castsi128_ps(_mm_unpacklo_epi64(pair[0], pair[1]));
        const __m128 high = _mm_castsi128_ps(_mm_unpacklo_epi64(pair[2], pair[3]));
        const __m128 a = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 b = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 w = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(ph, 13), fraction)), unit);
        const __m128 s = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), w));
        // The sample before each: the last of the previous four, then these shifted by one.
        if (brightened)
        {
            const __m128 x = _mm_shuffle_ps(last, s, _MM_SHUFFLE(0, 0, 3, 3));
            const __m128 before = _mm_shuffle_ps(x, s, _MM_SHUFFLE(2, 1, 2, 0));
            _mm_storeu_ps(out + k, _mm_add_ps(s, _mm_mul_ps(_mm_sub_ps(s, before), brightV)));
        }
        else
            _mm_storeu_ps(out + k, s);
        last = s;
        if constexpr (kWraps)
        {
            const __m128i wrapped = _mm_cmplt_epi32(_mm_xor_si128(ph, flip), limit);
            wraps |= uint32_t(_mm_movemask_ps(_mm_castsi128_ps(wrapped))) << k;
        }
        ph = _mm_add_epi32(ph, step4);
    }
    previous = _mm_cvtss_f32(_mm_shuffle_ps(last, last, _MM_SHUFFLE(3, 3, 3, 3)));
    return wraps;
}

} // namespace

CQ7_AVX2_BEGIN
namespace
{
// readPlainSteps eight samples at a time with AVX2, in its order of operations: the same
// samples and wraps to the bit.
template <bool kWraps>
CQ7_INLINE uint32_t readPlainSteps256(float* __restrict out, const float* __restrict table, uint32_t phase,
                                      uint32_t increment, float bright, float& previous)
{
    const __m256i fraction = _mm256_set1_epi32(255);
    const __m256 unit = _mm256_set1_ps(1.0f / 256.0f);
    const __m256 brightV = _mm256_set1_ps(bright);
    const __m256i flip = _mm256_set1_epi32(int32_t(0x80000000u));
    const __m256i limit = _mm256_set1_epi32(int32_t(increment ^ 0x80000000u));
    const __m256i step8 = _mm256_set1_epi32(int32_t(increment * 8u));
    const __m256i steps = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8);
    __m256i ph = _mm256_add_epi32(_mm256_set1_epi32(int32_t(phase)),
                                  _mm256_mullo_epi32(_mm256_set1_epi32(int32_t(increment)), steps));
    __m256 last = _mm256_set1_ps(previous);
    const bool brightened = brillianceHeard(bright, previous);
    uint32_t wraps = 0;
    uint32_t p = phase;
    for (int k = 0; k < kChunk; k += 8)
    {
        // Each sample's pair in one load, the second of two into the upper half of the first's
        // register; pairs 0, 1 | 4, 5 and 2, 3 | 6, 7 joined, so that the shuffles below give
        // the samples in order.
        __m128i q[4];
        for (int j = 0; j < 4; ++j)
        {
            p += increment;
            const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + (p >> 21)));
            p += increment;
            q[j] = _mm_castpd_si128(
                _mm_loadh_pd(_mm_castsi128_pd(first), reinterpret_cast<const double*>(table + (p >> 21))));
        }
        const __m256 low =
            _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(q[0]), q[2], 1));
        const __m256 high =
            _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(q[1]), q[3], 1));
        const __m256 a = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 b = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
        const __m256 w =
            _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(ph, 13), fraction)), unit);
        const __m256 s = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), w));
        if (brightened)
        {
            // [last's upper four, these lower four], then each half moved up by one sample.
            const __m256 across = _mm256_permute2f128_ps(last, s, 0x21);
            const __m256 before = _mm256_castsi256_ps(
                _mm256_alignr_epi8(_mm256_castps_si256(s), _mm256_castps_si256(across), 12));
            _mm256_storeu_ps(out + k, _mm256_add_ps(s, _mm256_mul_ps(_mm256_sub_ps(s, before), brightV)));
        }
        else
            _mm256_storeu_ps(out + k, s);
        last = s;
        if constexpr (kWraps)
        {
            const __m256i wrapped = _mm256_cmpgt_epi32(limit, _mm256_xor_si256(ph, flip));
            wraps |= uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(wrapped))) << k;
        }
        ph = _mm256_add_epi32(ph, step8);
    }
    previous = _mm_cvtss_f32(_mm_permute_ps(_mm256_extractf128_ps(last, 1), _MM_SHUFFLE(3, 3, 3, 3)));
    return wraps;
}

} // namespace
CQ7_AVX2_END

// readPlainChunk's sixteen samples at once with AVX-512, each sample's two neighbours in one
// load as there, in its order of operations: the same samples and wraps to the bit.
CQ7_AVX512_BEGIN
namespace
{
__m512i join4(__m128i a, __m128i b, __m128i c, __m128i d)
{
    const __m256i ab = _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
    const __m256i cd = _mm256_inserti128_si256(_mm256_castsi128_si256(c), d, 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(ab), cd, 1);
}

// In line, so that the chunks of a voice's oscillators overlap and the sample before stays in a
// register.
CQ7_INLINE uint32_t readPlainChunk512(float* out, const float* table, uint32_t phase, uint32_t increment,
                                      float bright, float& previous)
{
    // Each sample's pair in one load, two samples' pairs to a register, the second loaded into
    // its upper half, the registers joined (a wide load of what narrow stores just wrote would
    // wait for them). Pairs 0, 1 | 4, 5 | 8, 9 | 12, 13 and 2, 3 | 6, 7 | 10, 11 | 14, 15 go
    // together, so that shuffles within each 128-bit lane give the samples in order.
    __m128i q[8];
    uint32_t p = phase;
    for (int k = 0; k < 8; ++k)
    {
        p += increment;
        const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + (p >> 21)));
        p += increment;
        q[k] = _mm_castpd_si128(
            _mm_loadh_pd(_mm_castsi128_pd(first), reinterpret_cast<const double*>(table + (p >> 21))));
    }
    const __m512 low = _mm512_castsi512_ps(join4(q[0], q[2], q[4], q[6]));
    const __m512 high = _mm512_castsi512_ps(join4(q[1], q[3], q[5], q[7]));
    const __m512 a = _mm512_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    const __m512 b = _mm512_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    const __m512i steps = _mm512_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const __m512i ph = _mm512_add_epi32(_mm512_set1_epi32(int32_t(phase)),
                                        _mm512_mullo_epi32(_mm512_set1_epi32(int32_t(increment)), steps));
    const __m512 w =
        _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(ph, 13), _mm512_set1_epi32(255))),
                      _mm512_set1_ps(1.0f / 256.0f));
    const __m512 s = _mm512_add_ps(a, _mm512_mul_ps(_mm512_sub_ps(b, a), w));
    if (brillianceHeard(bright, previous))
    {
        // The sample before each: the last of the chunk before, then these shifted by one.
        const __m512 before = _mm512_castsi512_ps(
            _mm512_alignr_epi32(_mm512_castps_si512(s), _mm512_castps_si512(_mm512_set1_ps(previous)), 15));
        _mm512_storeu_ps(out,
                         _mm512_add_ps(s, _mm512_mul_ps(_mm512_sub_ps(s, before), _mm512_set1_ps(bright))));
    }
    else
        _mm512_storeu_ps(out, s);
    alignas(64) float last[kChunk];
    _mm512_store_ps(last, s);
    previous = last[kChunk - 1];
    return uint32_t(_mm512_cmplt_epu32_mask(ph, _mm512_set1_epi32(int32_t(increment))));
}

template <bool kWraps>
CQ7_INLINE uint32_t readPlainSteps512(float* out, const float* table, uint32_t phase, uint32_t increment,
                                      float bright, float& previous)
{
    const uint32_t wraps = readPlainChunk512(out, table, phase, increment, bright, previous);
    return kWraps ? wraps : 0;
}
} // namespace
CQ7_AVX512_END

namespace
{
// The taps of a wave chunk's next kCount samples: where each sample's window starts, its
// interpolation row, and a bit in wraps for each step that wrapped. Answers whether every
// window lies inside the level.
template <int kCount>
CQ7_INLINE bool waveTaps(uint32_t& p, uint32_t increment, int k, uint32_t& wraps, const cq7winfo& info,
                         uint32_t mask, const float (*sinc)[8], uint32_t (&at)[kCount],
                         const float* (&row)[kCount])
{
    bool inside = true;
    for (int j = 0; j < kCount; ++j)
    {
        p += increment;
        wraps |= uint32_t(p < increment) << (k + j);
        at[j] = p >> info.indexShift;
        row[j] = sinc[(p >> info.sincShift) & 255];
        inside &= at[j] + 7 <= mask;
    }
    return inside;
}

// A window that runs past the level's end reads from a copy of the end and the start: tail[t]
// is entry t + mask - 6, wrapped. Made when a chunk first needs it.
struct WaveTails
{
    float tail[2][14];
    bool made = false;

    CQ7_INLINE void make(const float* first, const float* second, uint32_t mask)
    {
        if (made)
            return;
        for (int t = 0; t < 14; ++t)
        {
            const uint32_t from = (uint32_t(t) + mask - 6u) & mask;
            tail[0][t] = first[from];
            tail[1][t] = second != nullptr ? second[from] : 0.0f;
        }
        made = true;
    }

    // The window at index in the first (0) or the second (1) level.
    CQ7_INLINE const float* window(const float* level, int which, uint32_t index, uint32_t mask) const
    {
        return index + 7 <= mask ? level + index : tail[which] + (index + 6 - mask);
    }
};

// Four samples of readWave side by side, blended into a second wave when there is one: each
// sample's products are turned so that lane i holds product j of sample i, and summed in
// readWave's order, so each sample is the same to the bit. Answers one bit for each sample
// whose step wrapped.
uint32_t readWaveChunk(float* out, const float* first, const float* second, float blend, uint32_t phase,
                       uint32_t increment, const cq7winfo& info, const float (*sinc)[8])
{
    const uint32_t mask = info.mask;
    WaveTails tails;
    const __m128 blendV = _mm_set1_ps(blend);
    uint32_t wraps = 0;
    uint32_t p = phase;
    for (int k = 0; k < kChunk; k += 4)
    {
        uint32_t at[4];
        const float* row[4];
        if (!waveTaps(p, increment, k, wraps, info, mask, sinc, at, row))
            tails.make(first, second, mask);
        // The products of each sample's taps, then turned so that the sums run down the lanes.
        auto sum = [&](const float* level, int which)
        {
            __m128 v[8];
            for (int j = 0; j < 4; ++j)
            {
                const float* w = tails.window(level, which, at[j], mask);
                v[j] = _mm_mul_ps(_mm_loadu_ps(row[j]), _mm_loadu_ps(w));
                v[4 + j] = _mm_mul_ps(_mm_loadu_ps(row[j] + 4), _mm_loadu_ps(w + 4));
            }
            _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
            _MM_TRANSPOSE4_PS(v[4], v[5], v[6], v[7]);
            __m128 total = _mm_setzero_ps();
            for (int j = 0; j < 8; ++j)
                total = _mm_add_ps(total, v[j]);
            return total;
        };
        __m128 a = sum(first, 0);
        if (second != nullptr)
            a = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(sum(second, 1), a), blendV));
        _mm_storeu_ps(out + k, a);
    }
    return wraps;
}

// Four samples of readSharp side by side, blended into a second wave when there is one, with
// readSharp's operations in its order (the weight computed as in readPlainChunk); the clamps
// keep a zero weight's sign as the scalar compares do. Answers one bit for each sample whose
// step wrapped.
uint32_t readSharpChunk(float* out, const float* first, const float* second, float blend, uint32_t phase,
                        uint32_t increment, float steepness)
{
    // The last entry's neighbour is the first.
    const float ends[2][2] = {{first[127], first[0]},
                              {second != nullptr ? second[127] : 0.0f, second != nullptr ? second[0] : 0.0f}};
    const __m128 unit = _mm_set1_ps(1.0f / 256.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 quarter = _mm_set1_ps(0.25f);
    const __m128 steep = _mm_set1_ps(steepness);
    const __m128 blendV = _mm_set1_ps(blend);
    const __m128i fraction = _mm_set1_epi32(255);
    const __m128i step4 = _mm_set1_epi32(int32_t(increment * 4u));
    __m128i ph = _mm_setr_epi32(int32_t(phase + increment), int32_t(phase + 2u * increment),
                                int32_t(phase + 3u * increment), int32_t(phase + 4u * increment));
    uint32_t wraps = 0;
    uint32_t p = phase;
    for (int k = 0; k < kChunk; k += 4)
    {
        uint32_t at[4];
        for (int j = 0; j < 4; ++j)
        {
            p += increment;
            wraps |= uint32_t(p < increment) << (k + j);
            at[j] = p >> 25;
        }
        __m128 weight = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(ph, 17), fraction)), unit);
        weight = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(weight, half), steep), half);
        weight = _mm_min_ps(one, _mm_max_ps(_mm_setzero_ps(), weight));
        auto read = [&](const float* wave, const float* end)
        {
            __m128i pair[4];
            for (int j = 0; j < 4; ++j)
                pair[j] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[j] < 127 ? wave + at[j] : end));
            const __m128 low = _mm_castsi128_ps(_mm_unpacklo_epi64(pair[0], pair[1]));
            const __m128 high = _mm_castsi128_ps(_mm_unpacklo_epi64(pair[2], pair[3]));
            const __m128 a = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 b = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
            return _mm_mul_ps(_mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), weight)), quarter);
        };
        __m128 a = read(first, ends[0]);
        if (second != nullptr)
            a = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(read(second, ends[1]), a), blendV));
        _mm_storeu_ps(out + k, a);
        ph = _mm_add_epi32(ph, step4);
    }
    return wraps;
}

// One FM step: the increment moved by the source, through zero if it must, kept within a half
// cycle either way. The phase keeps all 32 bits, so every cycle reads the whole table; only a
// wrap going up ends a cycle (for the sub-oscillator and the sync marks).
uint32_t stepFM(uint32_t phase, uint32_t increment, float modulation, bool& wrapped, uint32_t& step)
{
    constexpr float kLimit = 0x1p31f;
    if (!(modulation > -kLimit && modulation < kLimit))
        modulation = modulation > 0.0f ? kLimit : modulation < 0.0f ? -kLimit : 0.0f;
    int64_t s = int64_t(increment) + int64_t(modulation);
    s = s > 0x7FFFFFFF ? 0x7FFFFFFF : s < -0x7FFFFFFF ? -0x7FFFFFFF : s;
    const int64_t next = int64_t(phase) + s;
    wrapped = next >= 0x100000000;
    step = s > 0 ? uint32_t(s) : 1u;
    return uint32_t(next);
}

// One sample's phase step, with or without FM; answers whether a cycle ended.
template <bool kFM>
bool advancePhase(uint32_t& ph, uint32_t increment, const float* fmSource, uint32_t fmStep, int k,
                  float fmScale, uint32_t& step)
{
    bool wrapped;
    if constexpr (kFM)
        ph = stepFM(ph, increment, fmSource[k * fmStep] * fmScale, wrapped, step);
    else
    {
        const uint32_t old = ph;
        ph += increment;
        wrapped = ph < old;
    }
    return wrapped;
}
} // namespace

// readWaveChunk eight samples at a time with AVX2: each sample's eight products in one vector,
// turned so that lane i holds product j of sample i, and summed in readWave's order, so each
// sample is the same to the bit. The AVX-512 path takes it too.
CQ7_AVX2_BEGIN
namespace
{
CQ7_INLINE void transpose8(__m256 (&v)[8])
{
    __m256 t[8];
    __m256 u[8];
    for (int j = 0; j < 8; j += 2)
    {
        t[j] = _mm256_unpacklo_ps(v[j], v[j + 1]);
        t[j + 1] = _mm256_unpackhi_ps(v[j], v[j + 1]);
    }
    for (int j = 0; j < 8; j += 4)
    {
        u[j] = _mm256_shuffle_ps(t[j], t[j + 2], _MM_SHUFFLE(1, 0, 1, 0));
        u[j + 1] = _mm256_shuffle_ps(t[j], t[j + 2], _MM_SHUFFLE(3, 2, 3, 2));
        u[j + 2] = _mm256_shuffle_ps(t[j + 1], t[j + 3], _MM_SHUFFLE(1, 0, 1, 0));
        u[j + 3] = _mm256_shuffle_ps(t[j + 1], t[j + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    for (int j = 0; j < 4; ++j)
    {
        v[j] = _mm256_permute2f128_ps(u[j], u[j + 4], 0x20);
        v[j + 4] = _mm256_permute2f128_ps(u[j], u[j + 4], 0x31);
    }
}

[[gnu::noinline]] uint32_t readWaveChunk256(float* out, const float* first, const float* second, float blend,
                                            uint32_t phase, uint32_t increment, const cq7winfo& info,
                                            const float (*sinc)[8])
{
    const uint32_t mask = info.mask;
    WaveTails tails;
    const __m256 blendV = _mm256_set1_ps(blend);
    uint32_t wraps = 0;
    uint32_t p = phase;
    for (int k = 0; k < kChunk; k += 8)
    {
        uint32_t at[8];
        const float* row[8];
        if (!waveTaps(p, increment, k, wraps, info, mask, sinc, at, row))
            tails.make(first, second, mask);
        auto sum = [&](const float* level, int which)
        {
            __m256 v[8];
            for (int j = 0; j < 8; ++j)
                v[j] = _mm256_mul_ps(_mm256_loadu_ps(row[j]),
                                     _mm256_loadu_ps(tails.window(level, which, at[j], mask)));
            transpose8(v);
            __m256 total = _mm256_setzero_ps();
            for (int j = 0; j < 8; ++j)
                total = _mm256_add_ps(total, v[j]);
            return total;
        };
        __m256 a = sum(first, 0);
        if (second != nullptr)
            a = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(sum(second, 1), a), blendV));
        _mm256_storeu_ps(out + k, a);
    }
    return wraps;
}
} // namespace
CQ7_AVX2_END

bool cq7osc::stepKept(float pitch) const
{
    return pitch == stepPitch && waveSet == stepSet && glb->rateCount == stepRate;
}

// With FM the table is chosen for the highest pitch the modulation is likely to reach (the
// pitch and the depth), and no later chunk takes it (NaN).
void cq7osc::takeStep(float pitch, float depth, bool kept)
{
    stepPitch = kept ? pitch : __builtin_nanf("");
    stepSet = waveSet;
    stepRate = glb->rateCount;
    stepTable = waveSet[bandLevel(pitch + depth)];
    stepIncrement = toIncrement(glb->increment(pitch));
}

// One bit for each sample whose step wrapped, from the phase at the chunk's start: the cycle
// ends in order, for the marks a follower reads and the sub-oscillator.
void cq7osc::cycleEnds(uint32_t wraps, uint32_t start, uint32_t increment)
{
    while (wraps != 0)
    {
        const int k = __builtin_ctz(wraps);
        wraps &= wraps - 1;
        subsyncedge(k * kUnit + wrapFraction(start + uint32_t(k + 1) * increment, increment));
    }
}

// A chunk of the saw or its kin without FM or marks, its table and step already taken, with
// each path's read (`read`, a template on whether the cycle ends are wanted) compiled into it.
// The cycle ends follow the samples: nothing they change feeds the wave; they matter only to
// the marks a follower reads and to the sub-oscillator.
#define CQ7_PLAIN_WAVE(path, read)                                                                           \
    template <> [[gnu::noinline]] void cq7osc::plainWave<path>(float* out)                                   \
    {                                                                                                        \
        const uint32_t increment = stepIncrement;                                                            \
        const uint32_t ph = phase;                                                                           \
        float previous = lastSample;                                                                         \
        uint32_t wraps = 0;                                                                                  \
        if (edgesHeard())                                                                                    \
            wraps = read<true>(out, stepTable, ph, increment, brilliance, previous);                         \
        else                                                                                                 \
            read<false>(out, stepTable, ph, increment, brilliance, previous);                                \
        phase = ph + uint32_t(kChunk) * increment;                                                           \
        lastSample = previous;                                                                               \
        if (wraps != 0)                                                                                      \
            cycleEnds(wraps, ph, increment);                                                                 \
    }

// process16's plain chunks, each oscillator's as there with nothing of its cycle ends kept.
#define CQ7_PLAIN_WAVES(path, read)                                                                          \
    template <>                                                                                              \
    [[gnu::noinline]] void cq7osc::plainWaves<path>(cq7osc* const* oscs, float* const* outs, int count)      \
    {                                                                                                        \
        _Pragma("GCC unroll 3") for (int j = 0; j < count; ++j)                                              \
        {                                                                                                    \
            cq7osc& o = *oscs[j];                                                                            \
            const uint32_t increment = o.stepIncrement;                                                      \
            const uint32_t ph = o.phase;                                                                     \
            float previous = o.lastSample;                                                                   \
            read<false>(outs[j], o.stepTable, ph, increment, o.brilliance, previous);                        \
            o.phase = ph + uint32_t(kChunk) * increment;                                                     \
            o.lastSample = previous;                                                                         \
            o.subLevel = 0.0f;                                                                               \
        }                                                                                                    \
    }
CQ7_PLAIN_WAVE(kIsaBaseline, readPlainSteps)
CQ7_PLAIN_WAVES(kIsaBaseline, readPlainSteps)
CQ7_AVX2_BEGIN
CQ7_PLAIN_WAVE(kIsaAvx2, readPlainSteps256)
CQ7_PLAIN_WAVES(kIsaAvx2, readPlainSteps256)
CQ7_AVX2_END
CQ7_AVX512_BEGIN
CQ7_PLAIN_WAVE(kIsaAvx512, readPlainSteps512)
CQ7_PLAIN_WAVES(kIsaAvx512, readPlainSteps512)
CQ7_AVX512_END

cq7osc::cq7osc() : tables(&getTables()) {}

cq7osc::cq7osc(cq7glb* shared) : glb(shared), tables(&getTables()) {}

void cq7osc::setshape(uint32_t newShape, bool limit)
{
    const uint8_t s = newShape > 255 ? 255 : uint8_t(newShape);
    if (s != shape)
    {
        shape = s;
        integrator = -0.125f;
        nextEdge = 0;
        nextFall = 0;
        periodStart = 0;
        edgeDirection = 1;
        chunkPosition = 0;
        lastPeriod = 0.0f;
        periodRemainder = 0.0;
        fmAccumulator = 0.0f;
    }
    // Tables 0 and 1 have no special waves at the top.
    waveLimit = limit && s >= kFirstWavetable + 2 && s <= kLastWavetable ? 60 : 63;
    waveSet = s == kTriangle ? tables->TriBase : s == kSine ? tables->SineBase : tables->SawBase;
    wavetable = s >= kFirstWavetable && s <= kLastWavetable ? int32_t(s - kFirstWavetable) : 0;

    for (float& e : edges)
        e = 0.0f;
    for (float& e : subEdges)
        e = 0.0f;
    subCountdown = 0;
    subDivision = 0;
    subSign = -1;
    subHalf = 0;
    subLevel = 0.0f;
    subIntegrator = 0.125f;
}

void cq7osc::setBrilliance(float b)
{
    brilliance = clampUnit(b);
    const float threshold = brilliance * 0x1p27f;
    brillianceThreshold = threshold < 41943040.0f ? int32_t(threshold) : 41943040;
}

void cq7osc::initpw(int32_t startphase, float width, float pitch)
{
    const float w = width > 0.0f ? width : 0.0f;
    if (startphase >= 1)
    {
        const uint32_t s = startphase > 127 ? 127u : uint32_t(startphase);
        phase = (s - 1) * 34087042u;
        if (shape == kPulse)
            startPulseAt(double(phase) * 0x1p-32, w, pitch);
        return;
    }

    // Running on: the pulse keeps its place in the cycle, stretched to the new period.
    if (shape != kPulse || !(lastPeriod > 0.0f))
        return;
    double period = glb->period(clampPitch(pitch));
    period = period > kMinPeriod ? period : kMinPeriod;
    const double ratio = period / lastPeriod;
    auto stretch = [&](int64_t position)
    {
        const int64_t ahead = position - chunkPosition;
        return chunkPosition + (ahead > 0 ? int64_t(double(ahead) * ratio) : 0);
    };
    nextEdge = stretch(nextEdge);
    if (edgeDirection < 0)
    {
        nextFall = nextEdge;
        periodStart = stretch(periodStart);
    }
    else
        periodStart = nextEdge;
    lastPeriod = float(period);
}

void cq7osc::startPulseAt(double cycleFraction, float width, float pitch)
{
    double period = glb->period(clampPitch(pitch));
    period = period > kMinPeriod ? period : kMinPeriod;
    const int64_t begin = chunkPosition - int64_t(cycleFraction * period);
    periodRemainder = 0.0;
    beginPeriod(begin, period, width);
    // Levels of the settled wave (zero mean), so that the note does not start with a drift.
    const double duty = double(nextFall - begin) / double(periodStart - begin);
    if (nextFall > chunkPosition)
        integrator = float(0.25 * (1.0 - duty));
    else
    {
        nextEdge = periodStart;
        edgeDirection = 1;
        integrator = float(-0.25 * duty);
    }
}

void cq7osc::process16(float* out, const float* params, const float* sub)
{
    const bool playing = shape >= kPulse && shape <= kLastWavetable;
    if (sub != nullptr && playing)
    {
        subLevel = clampUnit(sub[1]);
        // Only a sub-oscillator that sounds reads its division.
        if (subLevel > 0.0f)
        {
            const float division = sub[0] * 4.0f + 0.5f;
            subDivision = division >= 5.0f ? 5 : division >= 1.0f ? int32_t(division) : 0;
        }
    }
    else
        subLevel = 0.0f;

    const float pitch = clampPitch(params[0]);
    float amount = params[1];
    const bool fm = amount > 0.0f && fmSource != nullptr;
    amount = amount < 1.0f ? amount : 1.0f;
    const float wave = params[2];

    // Every oscillator but the sync follower leaves its own edges for the one after it.
    if (!sync && marksHeard)
        clearMarks();

    if (shape == kPulse)
    {
        const float width = wave > 0.0f ? wave : 0.0f;
        if (syncing())
            fm ? pulseSyncFM(out, pitch, width, amount) : pulseSync(out, pitch, width);
        else
            fm ? pulseFM(out, pitch, width, amount) : pulse(out, pitch, width);
        chunkPosition += kChunkSpan;
    }
    else if (shape >= kSaw && shape <= kSine)
    {
        if (fm)
            processWaveFM(out, pitch, amount);
        else if (!syncing() && stepKept(pitch))
            cq7onPath([&](auto path) { plainWave<decltype(path)::value>(out); });
        else
            processWave(out, pitch);
    }
    else if (shape >= kFirstWavetable && shape <= kLastWavetable)
        fm ? processWT2FM(out, pitch, wave, amount) : processWT2(out, pitch, wave);
    else
    {
        for (int k = 0; k < kChunk; ++k)
            out[k] = 0.0f;
        // The others cleared their marks above.
        if (sync)
            clearMarks();
    }

    if (subLevel > 0.0f)
        addsub(out);
}

bool cq7osc::edgesHeard() const
{
    return (!sync && marksHeard) || subLevel > 0.0f;
}

bool cq7osc::syncing() const
{
    return sync != 0 && glb->syncMarkCount > 0;
}

void cq7osc::clearMarks()
{
    for (int32_t& m : glb->syncMark)
        m = 0;
    glb->syncMarkCount = 0;
}

// ---- Pulse: band-limited steps into the edge ring, integrated with a slight leak.

void cq7osc::pulse(float* out, float pitch, float width)
{
    pulseChunk<false, false>(out, pitch, width, 0.0f);
}

void cq7osc::pulseFM(float* out, float pitch, float width, float amount)
{
    pulseChunk<true, false>(out, pitch, width, amount);
}

void cq7osc::pulseSync(float* out, float pitch, float width)
{
    pulseChunk<false, true>(out, pitch, width, 0.0f);
}

void cq7osc::pulseSyncFM(float* out, float pitch, float width, float amount)
{
    pulseChunk<true, true>(out, pitch, width, amount);
}

template <bool kFM, bool kSync> void cq7osc::pulseChunk(float* out, float pitch, float width, float amount)
{
    double period = glb->period(pitch);
    period = period > kMinPeriod ? period : kMinPeriod;
    const int64_t start = chunkPosition;

    // A schedule left behind the timeline (only public data set by hand can do that) resumes
    // here instead of replaying its missed edges.
    if (nextEdge < start)
    {
        const int64_t late = start - nextEdge;
        nextEdge += late;
        nextFall += late;
        periodStart += late;
    }

    if constexpr (!kFM && !kSync)
        runEdges(start + kChunkSpan, period, width);
    else
    {
        const float depth = -0.1f * amount * amount * amount;
        for (int k = 0; k < kChunk; ++k)
        {
            if constexpr (kFM)
                fmAccumulator += fmSource[k * fmStep] * depth;
            if constexpr (kSync)
            {
                const int32_t mark = glb->syncMark[k];
                if (mark > 0)
                {
                    // The master's edge sits mark − 1 units into this sample.
                    const int64_t at = start + k * kUnit + int64_t(clampMark(mark)) - 1;
                    runEdges(at, period, width);
                    if (edgeDirection > 0)
                        setedge(int32_t(at - start), 1.0f);
                    beginPeriod(at, period, width);
                }
            }
            runEdges(start + (k + 1) * kUnit, period, width);
        }
    }

    float level = integrator;
    const float bright = brilliance;
    for (int k = 0; k < kChunk; ++k)
    {
        const float e = edges[k];
        level = level * kLeak + e;
        out[k] = e * bright + level;
    }
    integrator = level;
    for (int j = 0; j < 8; ++j)
        edges[j] = edges[kChunk + j];
    for (int j = 8; j < kChunk + 8; ++j)
        edges[j] = 0.0f;
}

// Every edge before `until`, in order; each moves the schedule on by at least one sample.
void cq7osc::runEdges(int64_t until, double period, float width)
{
    while (nextEdge < until)
    {
        const int64_t offset = nextEdge - chunkPosition;
        const int32_t position = offset < 0 ? 0 : offset >= kChunkSpan ? kChunkSpan - 1 : int32_t(offset);
        if (edgeDirection > 0)
        {
            setedge(position, 1.0f);
            beginPeriod(nextEdge, period, width);
        }
        else
        {
            setedge(position, -1.0f);
            subsyncedge(position);
            nextEdge = periodStart;
            edgeDirection = 1;
        }
    }
}

// A period rising at `at`: the falling edge and the next rise. With FM the period is the one
// the accumulated modulation of the cycle before asks for.
void cq7osc::beginPeriod(int64_t at, double period, float width)
{
    if (fmAccumulator != 0.0f)
    {
        period *= 1.0 + double(fmAccumulator);
        fmAccumulator = 0.0f;
        if (!(period > kMinPeriod))
            period = kMinPeriod;
        else if (period > kMaxPeriod)
            period = kMaxPeriod;
    }
    const double length = period + periodRemainder;
    const int64_t whole = int64_t(length);
    periodRemainder = length - double(whole);

    int64_t high;
    if (width >= 0.99f)
        high = whole / 2;
    else
    {
        // Width 0 still leaves a pulse of one sample rather than two steps that cancel.
        high = int64_t(0.5 * double(width) * double(width) * double(whole));
        high = high < kUnit ? kUnit : high > whole - kUnit ? whole - kUnit : high;
    }
    nextFall = at + high;
    nextEdge = nextFall;
    periodStart = at + whole;
    edgeDirection = -1;
    lastPeriod = float(period);
}

void cq7osc::setedge(int32_t position, float direction)
{
    const float* row = tables->Sinc[position & 255];
    float* at = edges + (position >> 8);
    for (int j = 0; j < 8; ++j)
        at[j] += direction * row[j];
}

// ---- Saw, triangle and sine from the band-limited sets.

void cq7osc::processWave(float* out, float pitch)
{
    waveChunk<false>(out, pitch, 0.0f);
}

void cq7osc::processWaveFM(float* out, float pitch, float amount)
{
    waveChunk<true>(out, pitch, amount);
}

template <bool kFM> void cq7osc::waveChunk(float* out, float pitch, float amount)
{
    const float depth = kFM ? amount * amount * amount : 0.0f;
    if (kFM || !stepKept(pitch))
        takeStep(pitch, depth, !kFM);
    const float* table = stepTable;
    const uint32_t increment = stepIncrement;
    const int32_t* marks = syncing() ? glb->syncMark : nullptr;
    const float* intp = tables->Intp;
    const float fmScale = depth * 0x1p30f;

    // Locals, so that stores to out need not reload the state.
    uint32_t ph = phase;
    const float bright = brilliance;
    float previous = lastSample;
    if constexpr (!kFM)
        if (marks == nullptr)
        {
            cq7onPath([&](auto path) { plainWave<decltype(path)::value>(out); });
            return;
        }
    // With FM, or with the sync marks, one sample at a time.
    auto run = [&](auto withMarks)
    {
        for (int k = 0; k < kChunk; ++k)
        {
            uint32_t step = increment;
            const bool wrapped = advancePhase<kFM>(ph, increment, fmSource, fmStep, k, fmScale, step);
            if (wrapped)
                subsyncedge(k * kUnit + wrapFraction(ph, step));

            float s = readTable(table, ph, intp);
            if constexpr (decltype(withMarks)::value)
                if (marks[k] > 0)
                {
                    const uint32_t after = 256 - clampMark(marks[k]);
                    const uint32_t restart = after * (increment >> 8);
                    s += (readTable(table, restart, intp) - s) * float(after) * (1.0f / 256.0f);
                    ph = restart;
                }
            out[k] = s + (s - previous) * bright;
            previous = s;
        }
    };
    if (marks != nullptr)
        run(std::true_type{});
    else
        run(std::false_type{});
    phase = ph;
    lastSample = previous;
}

// ---- Wavetables: 8-tap interpolation over the mip level the pitch needs, two waves blended.

void cq7osc::processWT2(float* out, float pitch, float wave)
{
    wavetableChunk<false>(out, pitch, wave, 0.0f);
}

void cq7osc::processWT2FM(float* out, float pitch, float wave, float amount)
{
    wavetableChunk<true>(out, pitch, wave, amount);
}

template <bool kFM> void cq7osc::wavetableChunk(float* out, float pitch, float wave, float amount)
{
    const float depth = kFM ? amount * amount * amount : 0.0f;
    const cq7winfo& info = glb->getwinfo(pitch + depth);

    float position = wave * 32.0f + 32.0f;
    position = position > 0.0f ? (position < 64.0f ? position : 64.0f) : 0.0f;
    const uint32_t whole = uint32_t(position);
    const float blend = whole < waveLimit ? position - float(whole) : 0.0f;
    const float* first = getWave(wavetable, int(whole < waveLimit ? whole : waveLimit));
    const float* second = blend > 0.0f ? getWave(wavetable, int(whole + 1)) : first;

    const uint32_t increment = toIncrement(glb->increment(pitch));
    const int32_t* marks = syncing() ? glb->syncMark : nullptr;
    const float fmScale = depth * 0x1p30f;

    // Low notes with brilliance read the full level with steepened steps. The choice and the
    // steepness follow the unmodulated increment, once per chunk.
    const bool sharp = int64_t(increment) < int64_t(brillianceThreshold);
    float steepness = 1.0f;
    if (sharp)
    {
        float x = float(int64_t(brillianceThreshold) - int64_t(increment)) * 0x1p-27f;
        x = x < 1.0f ? x : 1.0f;
        steepness = x * x * 256.0f * brilliance;
        steepness = steepness > 1.0f ? steepness : 1.0f;
    }
    const float* intp = tables->Intp;
    const float(*sinc)[8] = tables->Sinc;
    const float* firstLevel = first + info.offset;
    const float* secondLevel = second + info.offset;

    auto read = [&](uint32_t at)
    {
        float a = sharp ? readSharp(first, at, steepness, intp) : readWave(firstLevel, at, info, sinc);
        if (blend > 0.0f)
        {
            const float b =
                sharp ? readSharp(second, at, steepness, intp) : readWave(secondLevel, at, info, sinc);
            a += (b - a) * blend;
        }
        return a;
    };

    uint32_t ph = phase;
    // Without FM or marks, four or eight samples at a time.
    if constexpr (!kFM)
        if (marks == nullptr)
        {
            const float* secondRead = blend > 0.0f ? secondLevel : nullptr;
            uint32_t wraps =
                sharp ? readSharpChunk(out, first, blend > 0.0f ? second : nullptr, blend, ph, increment,
                                       steepness)
                : cq7isaPath() == kIsaBaseline
                    ? readWaveChunk(out, firstLevel, secondRead, blend, ph, increment, info, sinc)
                    : readWaveChunk256(out, firstLevel, secondRead, blend, ph, increment, info, sinc);
            while (wraps != 0)
            {
                const int k = __builtin_ctz(wraps);
                wraps &= wraps - 1;
                subsyncedge(k * kUnit + wrapFraction(ph + uint32_t(k + 1) * increment, increment));
            }
            phase = ph + uint32_t(kChunk) * increment;
            lastSample = out[kChunk - 1];
            return;
        }
    for (int k = 0; k < kChunk; ++k)
    {
        uint32_t step = increment;
        const bool wrapped = advancePhase<kFM>(ph, increment, fmSource, fmStep, k, fmScale, step);
        if (wrapped)
            subsyncedge(k * kUnit + wrapFraction(ph, step));

        float s = read(ph);
        if (marks != nullptr && marks[k] > 0)
        {
            const uint32_t after = 256 - clampMark(marks[k]);
            const uint32_t restart = after * (increment >> 8);
            s += (read(restart) - s) * float(after) * (1.0f / 256.0f);
            ph = restart;
        }
        out[k] = s;
    }
    phase = ph;
    lastSample = out[kChunk - 1];
}

// ---- Cycle ends: sync marks for the oscillator after this one, and the sub-oscillator.

void cq7osc::subsyncedge(int32_t position)
{
    if (!sync && marksHeard)
    {
        glb->syncMark[position >> 8] = (position & 255) + 1;
        ++glb->syncMarkCount;
    }
    if (!(subLevel > 0.0f))
        return;
    if (subCountdown > 1)
    {
        --subCountdown;
        return;
    }
    subCountdown = int32_t(1) << subDivision;
    const float* row = tables->Sinc[position & 255];
    const int32_t base = subHalf + (position >> 8);
    for (int j = 0; j < 8; ++j)
        subEdges[(base + j) & 31] += float(subSign) * row[j];
    subSign = -subSign;
}

void cq7osc::addsub(float* out)
{
    float* half = subEdges + subHalf;
    float level = subIntegrator;
    const float bright = brilliance;
    const float gain = subLevel;
    for (int k = 0; k < kChunk; ++k)
    {
        const float e = half[k];
        half[k] = 0.0f;
        level = level * kLeak + e;
        out[k] += (e * bright + level) * gain;
    }
    subIntegrator = level;
    subHalf ^= kChunk;
}
