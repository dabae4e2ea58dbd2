#include "cq7bandlimited.h"

#include "cq7fft.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;
} // namespace

// Saw and triangle share one complex transform as its real and imaginary parts. Each level
// adds a growing real offset to the running spectrum and keeps h harmonics, h halving every
// two levels (one level per 1.5 semitones of the table choice, so h halves every octave).
void buildBandLimitedWaves(BandLimitedWaves& t)
{
    constexpr int n = kWaveTableSize;
    float re[n];
    float im[n];

    for (int i = 0; i < n; ++i)
    {
        const float saw = float(0.1 * (-1.0 + i / 1024.0));
        const float tri = float(0.315 * (i <= 1024 ? -1.0 + i / 512.0 : 3.0 - i / 512.0));
        t.saw[0][i] = saw;
        t.tri[0][i] = tri;
        t.sine[i] = float(0.25 * std::sin(i * 2.0 * kPi / n));
        // The inverse transform is unscaled, so the input carries the 1/n.
        re[i] = saw * 0x1p-11f;
        im[i] = tri * 0x1p-11f;
    }
    t.sine[n] = t.sine[0];
    fft(re, im, n, -1);

    for (int level = 1; level < kBandLimitedLevels; ++level)
    {
        const float offset = float(5.2690506e-5 * std::pow(1.265625, level - 1));
        for (int k = 1; k < n; ++k)
            re[k] += offset;

        float* saw = t.saw[level];
        float* tri = t.tri[level];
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
        t.saw[level][n] = t.saw[level][0];
        t.tri[level][n] = t.tri[level][0];
    }
}
