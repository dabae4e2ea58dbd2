#include "cq7filterlanes.h"

#include "cq7filter.h"

#include <cstdint>
#include <cstring>

// The 32- and 64-byte vectors below never cross a call: every helper is inlined into one of
// the two entry points, which take and give plain pointers.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
constexpr int kChunk = 16;

// Lane vectors of N floats and of N/2 doubles (the second section runs each half apart).
template <int N> struct Lanes
{
    typedef float F __attribute__((vector_size(4 * N)));
    typedef int32_t I __attribute__((vector_size(4 * N)));
    typedef float H __attribute__((vector_size(2 * N)));
    typedef double D __attribute__((vector_size(4 * N)));
};

template <typename V> [[gnu::always_inline]] inline V load(const void* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V> [[gnu::always_inline]] inline void store(void* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// cq7sat in every lane.
template <typename F> [[gnu::always_inline]] inline F sat(F v)
{
    const F knee = F{} + 1.1547005f;
    const F c = v > knee ? knee : (v < -knee ? -knee : v);
    return c - (c * c) * (c * 0.25f);
}

// One half of the second section: cq7filter's Section::run.
template <typename D> struct Half
{
    D b0, b1, b2, a1, a2, x1, x2, y1, y2;

    [[gnu::always_inline]] D run(D x)
    {
        const D y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y > 1.0 ? D{} + 1.0 : (y < -1.0 ? D{} - 1.0 : y);
        return y;
    }
};

// The loops of cq7filter::svfn (12 dB) and run24 (24 dB) for low-, band- and high-pass over N
// lanes, every lane its own kind and slope, each written in the scalar loops' order of
// operations.
template <int N> [[gnu::always_inline]] inline void runLanes(cq7filter* const* filters, float* const* buffers, int count)
{
    using F = typename Lanes<N>::F;
    using I = typename Lanes<N>::I;
    using H = typename Lanes<N>::H;
    using D = typename Lanes<N>::D;
    constexpr int M = N / 2;

    alignas(32) float f[N] = {}, q[N] = {}, o[N] = {}, s[N] = {}, gb[N] = {}, gh[N] = {};
    alignas(32) float low[N] = {}, band[N] = {}, x1[N] = {}, x2[N] = {};
    alignas(32) int32_t lp[N] = {}, bp[N] = {}, steep[N] = {};
    alignas(32) double sec[9][N] = {};
    alignas(32) float in[kChunk][N] = {};
    alignas(32) float out[kChunk][N];

    for (int l = 0; l < count; ++l)
    {
        const cq7filter& c = *filters[l];
        f[l] = c.F2;
        q[l] = c.damping;
        o[l] = c.offset;
        s[l] = c.scale;
        gb[l] = 1.0f - 0.5f * c.F2;
        gh[l] = 1.0f - c.F2 * c.F2 * 0.25f;
        low[l] = c.low1;
        band[l] = c.band1;
        x1[l] = c.stage1.x1;
        x2[l] = c.stage1.x2;
        lp[l] = c.kind == cq7filter::kLowPass ? -1 : 0;
        bp[l] = c.kind == cq7filter::kBandPass ? -1 : 0;
        steep[l] = c.db24 ? -1 : 0;
        if (c.db24)
        {
            const cq7biquad& bq = c.stage2;
            const double v[9] = {bq.b0, bq.b1, bq.b2, bq.a1, bq.a2, bq.x1, bq.x2, bq.y1, bq.y2};
            for (int k = 0; k < 9; ++k)
                sec[k][l] = v[k];
        }
        for (int i = 0; i < kChunk; ++i)
            in[i][l] = buffers[l][i];
    }

    const F Fc = load<F>(f), Q = load<F>(q), O = load<F>(o), S = load<F>(s);
    const F GB = load<F>(gb), GH = load<F>(gh);
    const I LP = load<I>(lp), BP = load<I>(bp), STEEP = load<I>(steep);
    F Low = load<F>(low), Band = load<F>(band), X1 = load<F>(x1), X2 = load<F>(x2);
    Half<D> half[2];
    for (int h = 0; h < 2; ++h)
    {
        D* d = &half[h].b0;
        for (int k = 0; k < 9; ++k)
            d[k] = load<D>(&sec[k][h * M]);
    }

    for (int i = 0; i < kChunk; ++i)
    {
        const F x = load<F>(in[i]);
        const F ulp = 0.5f * X1 + 0.25f * (x + X2);
        const F ubp = (x + X1) * GB;
        const F uhp = x * GH;
        const F u = LP ? ulp : (BP ? ubp : uhp);
        const F h = u + O - (Q * Band + Low);
        Band = sat(Band + Fc * h);
        Low += Fc * Band;
        X2 = X1;
        X1 = x;
        const F y = LP ? Low : (BP ? Band : h);

        // The 24 dB types' second section, in double as cq7filter runs it.
        H lo, hi;
        if constexpr (N == 8)
        {
            lo = __builtin_shufflevector(y, y, 0, 1, 2, 3);
            hi = __builtin_shufflevector(y, y, 4, 5, 6, 7);
        }
        else
        {
            lo = __builtin_shufflevector(y, y, 0, 1);
            hi = __builtin_shufflevector(y, y, 2, 3);
        }
        const H ylo = __builtin_convertvector(half[0].run(__builtin_convertvector(lo, D)), H);
        const H yhi = __builtin_convertvector(half[1].run(__builtin_convertvector(hi, D)), H);
        F y24;
        if constexpr (N == 8)
            y24 = __builtin_shufflevector(ylo, yhi, 0, 1, 2, 3, 4, 5, 6, 7);
        else
            y24 = __builtin_shufflevector(ylo, yhi, 0, 1, 2, 3);
        store(out[i], STEEP ? y24 : y * S);
    }

    store(low, Low);
    store(band, Band);
    store(x1, X1);
    store(x2, X2);
    for (int h = 0; h < 2; ++h)
    {
        const D* d = &half[h].b0;
        for (int k = 5; k < 9; ++k)
            store(&sec[k][h * M], d[k]);
    }
    for (int l = 0; l < count; ++l)
    {
        cq7filter& c = *filters[l];
        c.low1 = low[l];
        c.band1 = band[l];
        c.stage1.x1 = x1[l];
        c.stage1.x2 = x2[l];
        if (c.db24)
        {
            c.stage2.x1 = float(sec[5][l]);
            c.stage2.x2 = float(sec[6][l]);
            c.stage2.y1 = sec[7][l];
            c.stage2.y2 = sec[8][l];
        }
        for (int i = 0; i < kChunk; ++i)
            buffers[l][i] = out[i][l];
    }
}

// Four lanes at a time.
void runSse2(cq7filter* const* filters, float* const* buffers, int count)
{
    for (int first = 0; first < count; first += 4)
        runLanes<4>(filters + first, buffers + first, count - first < 4 ? count - first : 4);
}

// Eight lanes. AVX2 without FMA: a fused product would round differently from the scalar loop.
[[gnu::target("avx2")]] void runAvx2(cq7filter* const* filters, float* const* buffers, int count)
{
    runLanes<8>(filters, buffers, count);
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
