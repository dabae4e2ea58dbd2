#pragma once

#include <cmath>
#include <numbers>
#include <utility>

// How a stage's twiddles step from one to the next, both in double. They round differently,
// and the engine's band-limited tables and the built-in wavetables were each made with one of
// them, so both are kept: either table would change in its lowest bits with the other.
enum class cq7twiddles
{
    recurrence, // w += w·(cos θ − 1, sin θ), from the half-angle sine
    rotation,   // w := w·(cos θ, sin θ)
};

// The in-place radix-2 transform of the band-limited tables, the wavetable generator and the
// tests: n points held as separate real and imaginary arrays, no scaling. Sign −1 is the
// forward transform (e^−j), +1 the inverse; n must be a power of two, else nothing happens.
// The butterflies run in double whatever the arrays hold.
template <cq7twiddles Twiddles = cq7twiddles::recurrence, typename T> void fft(T* re, T* im, int n, int sign)
{
    if (re == nullptr || im == nullptr || n < 2 || (n & (n - 1)) != 0)
        return;

    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
        {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }

    const double direction = sign < 0 ? -1.0 : 1.0;
    for (int half = 1; half < n; half <<= 1)
    {
        const double theta = std::numbers::pi / (direction * half);
        const double sinHalf = std::sin(0.5 * theta);
        const double wpr = -2.0 * sinHalf * sinHalf;
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (int m = 0; m < half; ++m)
        {
            for (int i = m; i < n; i += 2 * half)
            {
                const int j = i + half;
                const double tr = wr * re[j] - wi * im[j];
                const double ti = wr * im[j] + wi * re[j];
                re[j] = T(re[i] - tr);
                im[j] = T(im[i] - ti);
                re[i] = T(re[i] + tr);
                im[i] = T(im[i] + ti);
            }
            const double wt = wr;
            if constexpr (Twiddles == cq7twiddles::recurrence)
            {
                wr += wr * wpr - wi * s;
                wi += wi * wpr + wt * s;
            }
            else
            {
                wr = wr * c - wi * s;
                wi = wt * s + wi * c;
            }
        }
    }
}
