#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

// Measurements on rendered signals, shared by the processor tests.
namespace signaltools
{
constexpr double kPi = 3.141592653589793;

// Index of the largest magnitude at or after `from`.
inline size_t peakIndex(const std::vector<float>& v, size_t from = 0)
{
    size_t best = from;
    for (size_t i = from; i < v.size(); ++i)
        if (std::fabs(v[i]) > std::fabs(v[best]))
            best = i;
    return best;
}

// Index of the first sample whose magnitude exceeds `level`, or the size when none does.
inline size_t firstAbove(const std::vector<float>& v, float level, size_t from = 0)
{
    for (size_t i = from; i < v.size(); ++i)
        if (std::fabs(v[i]) > level)
            return i;
    return v.size();
}

// True when every sample is finite and none is subnormal.
inline bool clean(const float* v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i]) || std::fpclassify(v[i]) == FP_SUBNORMAL)
            return false;
    return true;
}
inline bool clean(const std::vector<float>& v)
{
    return clean(v.data(), v.size());
}

// |H(hz)| of an impulse response.
inline double magnitude(const std::vector<float>& h, double hz, double rate)
{
    std::complex<double> sum = 0.0;
    const std::complex<double> step = std::polar(1.0, -2.0 * kPi * hz / rate);
    std::complex<double> z = 1.0;
    for (float v : h)
    {
        sum += double(v) * z;
        z *= step;
    }
    return std::abs(sum);
}

// Frequencies of the local maxima of the Hann-windowed spectrum (mean removed) between lo
// and hi that reach `share` of the largest one.
inline std::vector<double> spectralPeaks(const std::vector<double>& x, double rate, double lo, double hi,
                                         double stepHz, double share)
{
    double mean = 0.0;
    for (double v : x)
        mean += v;
    mean /= double(x.size());
    std::vector<double> windowed(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        windowed[i] = (x[i] - mean) * (0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(x.size())));
    std::vector<double> hz, m;
    for (double f = lo; f <= hi; f += stepHz)
    {
        std::complex<double> sum = 0.0;
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi * f / rate);
        std::complex<double> z = 1.0;
        for (double v : windowed)
        {
            sum += v * z;
            z *= step;
        }
        hz.push_back(f);
        m.push_back(std::abs(sum));
    }
    double top = 0.0;
    for (double v : m)
        top = std::max(top, v);
    std::vector<double> found;
    for (size_t i = 1; i + 1 < m.size(); ++i)
        if (m[i] > m[i - 1] && m[i] >= m[i + 1] && m[i] >= share * top)
            found.push_back(hz[i]);
    return found;
}
} // namespace signaltools
