#pragma once

// What the audio tests measure of a rendered signal: level, decibels, pitch differences and
// the response at one frequency.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

// Root mean square of x[from, to), to clamped to the signal's end; 0 for an empty range.
inline double rms(const std::vector<float>& x, size_t from = 0, size_t to = size_t(-1))
{
    to = std::min(to, x.size());
    if (from >= to)
        return 0.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(x[i]) * double(x[i]);
    return std::sqrt(sum / double(to - from));
}

// An amplitude ratio in decibels, −240 dB for silence.
inline double dB(double amplitudeRatio)
{
    return 20.0 * std::log10(std::max(amplitudeRatio, 1e-12));
}

// A power ratio in decibels.
inline double powerDb(double powerRatio)
{
    return 10.0 * std::log10(powerRatio + 1e-300);
}

// How far a is above b, in cents.
inline double cents(double a, double b)
{
    return 1200.0 * std::log2(a / b);
}

// The sum of x[from, to) · e^(−jωn) at hz, n counted from from, each sample weighted by a
// Hann window over the range when hann is set. A rotating phasor, renormalised now and then,
// keeps long sums fast and accurate.
inline std::complex<double> dft(const std::vector<float>& x, double hz, double rate, size_t from = 0,
                                size_t to = size_t(-1), bool hann = false)
{
    to = std::min(to, x.size());
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double cw = std::cos(w), sw = -std::sin(w);
    const double length = double(to > from ? to - from : 1);
    double re = 0.0, im = 0.0, c = 1.0, s = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        double v = x[i];
        if (hann)
            v *= 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i - from) / length);
        re += v * c;
        im += v * s;
        const double nc = c * cw - s * sw;
        s = c * sw + s * cw;
        c = nc;
        if (((i - from) & 1023) == 1023)
        {
            const double m = std::hypot(c, s);
            c /= m, s /= m;
        }
    }
    return {re, im};
}

// The amplitude of a steady sine at hz in x[from, to), from a Hann-windowed sum.
inline double amplitudeAt(const std::vector<float>& x, double hz, double rate, size_t from = 0,
                          size_t to = size_t(-1))
{
    to = std::min(to, x.size());
    return to > from ? 2.0 * std::abs(dft(x, hz, rate, from, to, true)) / double(to - from) : 0.0;
}

// The frequency of the strongest sine between lo and hi Hz in x[from, to), in steps of step Hz.
inline double peakFrequency(const std::vector<float>& x, double rate, double lo, double hi, double step,
                            size_t from = 0, size_t to = size_t(-1))
{
    double best = 0.0, where = lo;
    for (double hz = lo; hz <= hi; hz += step)
        if (const double a = amplitudeAt(x, hz, rate, from, to); a > best)
            best = a, where = hz;
    return where;
}
