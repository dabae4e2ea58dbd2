#include "cq7tables.h"

#include "cq7fft.h"

#include <atomic>
#include <cmath>
#include <numbers>
#include <utility>

namespace
{
constexpr double kPi = std::numbers::pi;

// A raised-cosine window that reaches its foot four tap spacings (width) from the centre.
double window(double angle, double width)
{
    return 0.52 + 0.48 * std::cos(angle * (kPi / 4.0) / width);
}

// Band-limited impulses for edges at 256 fractional positions: a sinc cut at 0.707 of the
// Nyquist frequency over 8 taps, each row summing to 0.25 so that steps keep one height.
void initSinc(cq7tables& t)
{
    constexpr double kSpacing = 0.707 * kPi;
    for (int i = 0; i < 256; ++i)
    {
        double row[8];
        double sum = 0.0;
        for (int j = 0; j < 8; ++j)
        {
            const double a = kPi * (-2.121 - 0.0027617188 * i + 0.707 * j);
            const double sinc = std::fabs(a) < 1e-9 ? 1.0 : std::sin(a) / a;
            row[j] = sinc * window(a, kSpacing);
            sum += row[j];
        }
        for (int j = 0; j < 8; ++j)
            t.Sinc[i][j] = float(row[j] * 0.25 / sum);
    }
}

// Saw and triangle share one complex transform as its real and imaginary parts. Each level
// adds a growing real offset to the running spectrum and keeps h harmonics, h halving every
// two levels (one level per 1.5 semitones of the table choice, so h halves every octave).
void CreateWaves(cq7tables& t)
{
    constexpr int n = kWaveTableSize;
    float re[n];
    float im[n];

    for (int i = 0; i < n; ++i)
    {
        const float saw = float(0.1 * (-1.0 + i / 1024.0));
        const float tri = float(0.315 * (i <= 1024 ? -1.0 + i / 512.0 : 3.0 - i / 512.0));
        t.SawTable[0][i] = saw;
        t.TriTable[0][i] = tri;
        t.SineTable[i] = float(0.25 * std::sin(i * 2.0 * kPi / n));
        // The inverse transform is unscaled, so the input carries the 1/n.
        re[i] = saw * 0x1p-11f;
        im[i] = tri * 0x1p-11f;
    }
    t.SineTable[n] = t.SineTable[0];
    fft(re, im, n, -1);

    for (int level = 1; level < kBandLimitedLevels; ++level)
    {
        const float offset = float(5.2690506e-5 * std::pow(1.265625, level - 1));
        for (int k = 1; k < n; ++k)
            re[k] += offset;

        float* saw = t.SawTable[level];
        float* tri = t.TriTable[level];
        for (int k = 0; k < n; ++k)
        {
            saw[k] = re[k];
            tri[k] = im[k];
        }
        // Harmonic k lives in bins k and n − k; clearing both halves of every harmonic above h
        // keeps each part real, so saw and triangle do not bleed into one another.
        // The top level plays up to the top of the range, where a second harmonic would fold
        // back into the audible band: it keeps the fundamental alone rather than falling silent.
        const int h = level == kBandLimitedLevels - 1 ? 1 : int(725.0 * std::pow(0.7071067812, level - 1));
        for (int k = h + 1; k < n - h; ++k)
        {
            saw[k] = 0.0f;
            tri[k] = 0.0f;
        }
        fft(saw, tri, n, 1);
    }

    for (int level = 0; level < kBandLimitedLevels; ++level)
    {
        t.SawTable[level][n] = t.SawTable[level][0];
        t.TriTable[level][n] = t.TriTable[level][0];
    }
}

// The table choice runs in half semitones from 60; three entries share a level.
void initBases(cq7tables& t)
{
    for (int i = 0; i < 128; ++i)
    {
        int level = (i - 62) / 3;
        level = level < 0 ? 0 : level > kBandLimitedLevels - 1 ? kBandLimitedLevels - 1 : level;
        t.SawBase[i] = t.SawTable[level];
        t.TriBase[i] = t.TriTable[level];
        t.SineBase[i] = t.SineTable;
    }
}

void InitFade(cq7tables& t)
{
    constexpr double kStep = 7.0424876 / 64.0;
    for (int i = 0; i < 64; ++i)
        t.Lfade[i] = float(std::exp2(-(i + 1) * kStep));
    t.Lfade[64] = 0.0f;
    for (int i = 65; i < 128; ++i)
        t.Lfade[i] = float(-std::exp2(-(i - 64) * kStep));
}

// A dither floor too small to hear that keeps silent filter inputs out of denormals.
void mklownoise(cq7tables& t)
{
    uint32_t reg = 0xBADC0C0Au;
    for (int i = 0; i < 1024; ++i)
    {
        const bool low = int32_t(reg) <= 0;
        t.Glownoise[i] = low ? -1e-12f : 1e-12f;
        reg <<= 1;
        if (low)
            reg ^= 0xAFu;
    }
}

// Stored at its final scale, −1..+1, so that no engine rescales a table others are reading.
void initAmount(cq7tables& t)
{
    constexpr int kUpper[64] = {
        0,    1,     2,     3,     4,     5,     6,     7,     8,     10,    12,    14,    16,
        20,   24,    28,    32,    40,    48,    56,    64,    80,    96,    112,   128,   160,
        192,  224,   256,   320,   384,   448,   512,   640,   768,   896,   1024,  1280,  1536,
        1792, 2048,  2560,  3072,  3584,  4096,  5120,  6144,  7168,  8192,  9216,  10240, 11264,
        12288, 13312, 14336, 15360, 16384, 18432, 20480, 22528, 24576, 26624, 28672, 32768};
    for (int k = 0; k < 64; ++k)
        t.Amount[64 + k] = float(kUpper[k]) * 0x1p-15f;
    for (int k = 1; k < 63; ++k)
        t.Amount[64 - k] = -t.Amount[64 + k];
    t.Amount[1] = -0.9375f;
    t.Amount[0] = -1.0f;
}

// Between its anchors the resonance curve is a monotone cubic (Fritsch–Carlson tangents), so
// it rises without overshoot and without kinks.
void initQtable(cq7tables& t)
{
    constexpr int kCount = 11;
    constexpr double x[kCount] = {0, 1, 8, 16, 32, 48, 64, 80, 96, 112, 127};
    constexpr double y[kCount] = {-1.0,     -0.939063, -0.561437, -0.219043, 0.256967, 0.547105,
                                  0.723951, 0.831742,  0.897443,  0.937489,  0.960701};
    double secant[kCount - 1];
    for (int k = 0; k + 1 < kCount; ++k)
        secant[k] = (y[k + 1] - y[k]) / (x[k + 1] - x[k]);

    double tangent[kCount];
    tangent[0] = secant[0];
    tangent[kCount - 1] = secant[kCount - 2];
    for (int k = 1; k + 1 < kCount; ++k)
    {
        const double h0 = x[k] - x[k - 1];
        const double h1 = x[k + 1] - x[k];
        const double w0 = 2.0 * h1 + h0;
        const double w1 = h1 + 2.0 * h0;
        tangent[k] = secant[k - 1] * secant[k] > 0.0
                         ? (w0 + w1) / (w0 / secant[k - 1] + w1 / secant[k])
                         : 0.0;
    }

    for (int k = 0; k + 1 < kCount; ++k)
    {
        const double h = x[k + 1] - x[k];
        for (int i = int(x[k]); i <= int(x[k + 1]); ++i)
        {
            const double s = (i - x[k]) / h;
            const double s2 = s * s;
            const double s3 = s2 * s;
            t.Qtable[i] = float((2 * s3 - 3 * s2 + 1) * y[k] + (s3 - 2 * s2 + s) * h * tangent[k] +
                                (-2 * s3 + 3 * s2) * y[k + 1] + (s3 - s2) * h * tangent[k + 1]);
        }
    }
}

// Smoothing per modulation destination; the listed ones follow at half the speed.
void initSoftcoeff(cq7tables& t)
{
    for (float& c : t.Softcoeff)
        c = 0.02f;
    for (int d : {20, 24, 25, 29, 30, 31, 32, 33})
        t.Softcoeff[d] = 0.01f;
}

// Read at the integer part of Octave value × 32, so each octave row and the two entries
// above it share a value; below the first octave a near-zero offset.
void initOct(cq7tables& t)
{
    t.kOct[0] = 1.0f / 512.0f;
    for (int n = 1; n < 34; ++n)
        t.kOct[n] = float(4 + 12 * ((n - 1) / 3)) / 128.0f;
    t.kOct[34] = 0.0f;
    t.kOct[35] = 0.0f;
}

void build(cq7tables& t)
{
    initSinc(t);
    CreateWaves(t);
    initBases(t);
    for (int k = 0; k < 256; ++k)
        t.Intp[k] = float(k) / 256.0f;
    InitFade(t);
    mklownoise(t);
    initAmount(t);
    initQtable(t);
    initSoftcoeff(t);
    initOct(t);
}

struct TableStore
{
    cq7tables tables;

    TableStore() { build(tables); }
};

// The n-th value of the random register is its seed × 3^n; these are 3^(2^b) mod 2^32.
struct PowersOfThree
{
    uint32_t value[32];
};

constexpr PowersOfThree makePowersOfThree()
{
    PowersOfThree p{};
    uint32_t power = 3;
    for (int b = 0; b < 32; ++b)
    {
        p.value[b] = power;
        power *= power;
    }
    return p;
}

constexpr PowersOfThree kPowersOfThree = makePowersOfThree();

// How many values have been drawn; the register itself is derived from it, so that callers on
// several audio threads neither wait for one another nor draw the same value twice.
std::atomic<uint32_t> gRandomDraws{0};
} // namespace

const cq7tables& getTables()
{
    // A function-local static: the first caller builds, any concurrent caller waits for that
    // once, and afterwards the tables are only read.
    static const TableStore store;
    return store.tables;
}

float q7random()
{
    uint32_t draw = gRandomDraws.fetch_add(1, std::memory_order_relaxed) + 1;
    uint32_t value = kRandomSeed;
    for (int b = 0; draw != 0; ++b, draw >>= 1)
        if (draw & 1)
            value *= kPowersOfThree.value[b];
    return float(int32_t(value)) * 0x1p-31f;
}

void resetEngineRandom()
{
    gRandomDraws.store(0, std::memory_order_relaxed);
}
