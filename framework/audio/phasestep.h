#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

// Runs an LFO phase on by n samples without its per-sample loop, landing on the float the
// loop p = wrap(p + increment) would reach, bit for bit: a resting effect keeps its sweep
// exactly where it would be. Between two powers of two every float is a multiple of one
// spacing u, so while a sum stays there each step adds the same multiple of u; the steps
// that cross a power of two, wrap, or round a sum exactly halfway run one at a time.
// wrap(p) is the owner's own rule, applied after every step.
template <typename Wrap> float stepPhase(float p, float increment, int64_t n, Wrap wrap)
{
    // 2^k for k within a double's normal exponents, without a call into the maths library.
    const auto powerOfTwo = [](int k) { return std::bit_cast<double>(uint64_t(k + 1023) << 52); };
    // std::floor without the library's general path, which the baseline instruction set has no
    // instruction for: below 2^52 a truncation is exact, and larger doubles are whole already.
    // Only the sign of a zero may differ, which no caller below tells apart.
    const auto floorOf = [](double x)
    {
        if (!(std::fabs(x) < 0x1p52))
            return x;
        const double t = double(int64_t(x));
        return t > x ? t - 1.0 : t;
    };
    if (!(increment > 0.0f) || !std::isfinite(increment))
    {
        for (; n > 0; --n)
            p = wrap(p + increment);
        return p;
    }
    while (n > 0)
    {
        const float magnitude = std::fabs(p);
        int64_t steps = 0;
        double top = 0.0;
        double step = 0.0;
        if (std::isfinite(p) && magnitude >= FLT_MIN)
        {
            // magnitude in [2^(e-1), 2^e), a normal float
            const int e = int((std::bit_cast<uint32_t>(magnitude) >> 23) & 0xFFu) - 126;
            const double u = powerOfTwo(e - 1 - 23);
            // u is a power of two: multiplying by its inverse divides exactly, without a
            // division's wait in the chain.
            const double perU = powerOfTwo(24 - e);
            const double units = double(increment) * perU;
            const double whole = floorOf(units);
            const double rest = units - whole;
            if (rest != 0.5)
            {
                const double perStep = rest > 0.5 ? whole + 1.0 : whole; // units a step adds
                step = perStep * u;
                // Positive: the sums stay below 2^e and below 1, where every wrap rule acts.
                // Negative: the results stay at or below -2^(e-1), where the spacing is still u.
                top = p > 0.0f ? (e >= 0 ? 1.0 : powerOfTwo(e)) : -powerOfTwo(e - 1);
                if (step == 0.0)
                    return p; // every sum rounds back to p: the phase stands still
                const double room = (top - double(p)) * perU; // whole units to the region's end
                const double fit = p > 0.0f ? floorOf((room - 1.0) / perStep) : floorOf(room / perStep);
                steps = fit > 0.0 ? (fit < double(n) ? int64_t(fit) : n) : 0;
            }
        }
        if (steps > 1)
        {
            // Each result is p plus a multiple of u inside the region: exact in a float. The
            // last step of the batch runs as the loop does, so the wrap rule sees it.
            const double at = double(p) + double(steps - 1) * step;
            p = wrap(float(at) + increment);
            n -= steps;
        }
        else
        {
            p = wrap(p + increment);
            --n;
        }
    }
    return p;
}
