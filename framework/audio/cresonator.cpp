#include "cresonator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
constexpr double kPi = 3.141592653589793;

// Tangent-warped designs need their cutoff below half the rate: at and above it the tangent
// turns negative or huge and the section blows up.
constexpr float kHighestWarpedFraction = 0.49f;

// The constants of the single-precision design, which the double one shares.
static_assert(float(0.05) == 0.05f && float(1.41421356) == 1.41421356f && float(0.5) == 0.5f);

template <typename T> T sqrtOrZero(T v)
{
    return v < std::numeric_limits<T>::min() ? T(0) : std::sqrt(v);
}

// One section's coefficients, in the precision they were designed in.
template <typename T> struct Design
{
    T s = 0, F = 0, a1 = 0, a2 = 0, b0 = 1, b1 = 0, b2 = 0;
};

// Types 0 to 8: the pole pair of a state-variable filter with frequency coefficient F and
// damping (1 - quality)(2 - F).
template <typename T>
Design<T> stateVariable(int type, float angleFactor, float cutoff, float quality, float gain)
{
    Design<T> d;
    T theta = T(angleFactor) * T(cutoff);
    if (theta > T(1.57f))
        theta = T(1.57f);
    d.s = std::sin(theta);
    d.F = T(2) * d.s;
    const T t = T((1.0 - double(quality)) * double(T(2) - d.F)) * d.F;
    d.a1 = T(2.0 - (double(t) + double(d.F) * double(d.F)));
    d.a2 = t - T(1);

    const T s = d.s;
    const T g = T(gain);
    const T h = T(0.5) * s * (s * g);
    switch (type)
    {
    case CResonator::kResonance:
    case CResonator::kResonance2:
        d.b0 = s * g;
        d.b1 = 0;
        d.b2 = 0;
        break;
    case CResonator::kLowPass:
        d.b0 = h / T(2);
        d.b1 = h;
        d.b2 = h / T(2);
        break;
    case CResonator::kBandPass:
        d.b0 = s * g * (T(1) - s);
        d.b1 = 0;
        d.b2 = -s * g * (T(1) - s);
        break;
    case CResonator::kHighPass:
        d.b0 = (s * s - T(1)) * g;
        d.b1 = T(-2) * (s * s - T(1)) * g;
        d.b2 = (s * s - T(1)) * g;
        break;
    case CResonator::kNotch:
        d.b0 = g;
        d.b1 = (s * s - T(1)) * g;
        d.b2 = g;
        break;
    case CResonator::kAllPass:
        d.b0 = d.a2 * g;
        d.b1 = d.a1 * g;
        d.b2 = -g;
        break;
    case CResonator::kAllPassMix:
    {
        const T l = T(2) * g - T(1);
        d.b0 = d.a2 * l + T(1);
        d.b1 = d.a1 * (l - T(1));
        d.b2 = -(d.a2 + l);
        break;
    }
    default: // low pass mix
        d.b0 = T(1) + h / T(2);
        d.b1 = h - d.a1;
        d.b2 = h / T(2) - d.a2;
        break;
    }
    return d;
}

// Types 9 to 14: the shelf, peak and Butterworth designs on the tangent of the cutoff angle.
template <typename T>
Design<T> tangentWarped(int type, float hz, float quality, float gainDb, float angleFactor)
{
    Design<T> d;
    const T q = T(quality);
    const T g = T(gainDb);
    const T V = std::pow(T(10), std::fabs(g) * T(0.05));
    const T K = std::tan(T(hz) * T(angleFactor));
    const T KK = K * K;
    const T root2V = sqrtOrZero(T(2) * V);
    const T sqrt2 = T(1.41421356);
    T n;
    switch (type)
    {
    case CResonator::kLowShelf:
        if (g >= T(0))
        {
            n = T(1) + K / q + KK;
            d.b0 = (T(1) + root2V * K + V * KK) / n;
            d.b1 = T(2) * (V * KK - T(1)) / n;
            d.b2 = (T(1) - root2V * K + V * KK) / n;
            d.a1 = T(-2) * (KK - T(1)) / n;
            d.a2 = -(T(1) - K / q + KK) / n;
        }
        else
        {
            n = T(1) + root2V * K + V * KK;
            d.b0 = (T(1) + K / q + KK) / n;
            d.b1 = T(2) * (KK - T(1)) / n;
            d.b2 = (T(1) - K / q + KK) / n;
            d.a1 = T(-2) * (V * KK - T(1)) / n;
            d.a2 = -(T(1) - root2V * K + V * KK) / n;
        }
        break;
    case CResonator::kHighShelf:
        if (g >= T(0))
        {
            n = T(1) + K / q + KK;
            d.b0 = (V + root2V * K + KK) / n;
            d.b1 = T(2) * (KK - V) / n;
            d.b2 = (V - root2V * K + KK) / n;
            d.a1 = T(-2) * (KK - T(1)) / n;
            d.a2 = -(T(1) - K / q + KK) / n;
        }
        else
        {
            n = V + root2V * K + KK;
            const T root2overV = sqrtOrZero(T(2) / V);
            const T m = T(1) + root2overV * K + KK / V;
            d.b0 = (T(1) + K / q + KK) / n;
            d.b1 = T(2) * (KK - T(1)) / n;
            d.b2 = (T(1) - K / q + KK) / n;
            d.a1 = T(-2) * (KK / V - T(1)) / m;
            d.a2 = -(T(1) - root2overV * K + KK / V) / m;
        }
        break;
    case CResonator::kPeak:
    case CResonator::kPeak2:
        if (g >= T(0))
        {
            n = T(1) + K / q + KK;
            d.b0 = (T(1) + V * K / q + KK) / n;
            d.b1 = T(2) * (KK - T(1)) / n;
            d.b2 = (T(1) - V * K / q + KK) / n;
            d.a1 = T(-2) * (KK - T(1)) / n;
            d.a2 = -(T(1) - K / q + KK) / n;
        }
        else
        {
            n = T(1) + V * K / q + KK;
            d.b0 = (T(1) + K / q + KK) / n;
            d.b1 = T(2) * (KK - T(1)) / n;
            d.b2 = (T(1) - K / q + KK) / n;
            d.a1 = T(-2) * (KK - T(1)) / n;
            d.a2 = -(T(1) - V * K / q + KK) / n;
        }
        break;
    case CResonator::kButterworthLowPass:
        n = T(1) + sqrt2 * K + KK;
        d.b0 = KK / n;
        d.b1 = T(2) * KK / n;
        d.b2 = KK / n;
        d.a1 = T(-2) * (KK - T(1)) / n;
        d.a2 = -(T(1) - sqrt2 * K + KK) / n;
        break;
    case CResonator::kButterworthHighPass:
        n = T(1) + sqrt2 * K + KK;
        d.b0 = T(1) / n;
        d.b1 = T(-2) / n;
        d.b2 = T(1) / n;
        d.a1 = T(-2) * (KK - T(1)) / n;
        d.a2 = -(T(1) - sqrt2 * K + KK) / n;
        break;
    default:
        break;
    }
    return d;
}

// Single precision holds a section while its poles sit as far from the unit circle, and its
// response at DC as far from a pole, as in the exact design, within a quarter. At low
// cutoffs and high rates (below about 20 Hz from 88.2 kHz up) both distances fall below
// float rounding, the poles land on or beyond the circle and the section runs away; there
// the section is designed in double.
bool singleHolds(const Design<float>& single, const Design<double>& exact)
{
    auto near = [](double approximate, double value)
    { return std::fabs(approximate - value) <= 0.25 * std::fabs(value); };
    return near(1.0 - double(single.a1) - double(single.a2), 1.0 - exact.a1 - exact.a2) &&
           near(1.0 + double(single.a2), 1.0 + exact.a2);
}

template <typename T> void take(CResonator& r, const Design<T>& d)
{
    r.a1 = double(d.a1);
    r.a2 = double(d.a2);
    r.b0 = double(d.b0);
    r.b1 = double(d.b1);
    r.b2 = double(d.b2);
}

void takeWhatHolds(CResonator& r, const Design<float>& single, const Design<double>& exact)
{
    if (singleHolds(single, exact))
        take(r, single);
    else
        take(r, exact);
}
} // namespace

CResonator::CResonator()
{
    calcCoeffs();
    init();
}

void CResonator::setSampleRate(float rate)
{
    if (!(rate >= 100.0f) || !std::isfinite(rate))
        rate = 44100.0f;
    sampleRate = rate;
    angleFactor = float(kPi / double(rate));
    calcCoeffs();
}

void CResonator::init()
{
    y1 = y2 = 0.0;
    x1 = x2 = 0.0f;
}

void CResonator::setValueNormalized(int id, float v)
{
    if (id < 0 || id > kQuality || !std::isfinite(v))
        return;
    if (v == getValueNormalized(id))
        return;
    switch (id)
    {
    case kType:
        type = int32_t(std::clamp(std::lround(v), 0L, 14L));
        break;
    case kGain:
        gain = v;
        break;
    case kCutoff:
        cutoff = convertValueToHertz(v);
        break;
    case kCutoffInHz:
        cutoff = v;
        break;
    default:
        quality = v;
        break;
    }
    calcCoeffs();
}

float CResonator::getValueNormalized(int id) const
{
    switch (id)
    {
    case kType:
        return float(type);
    case kGain:
        return gain;
    case kCutoff:
        return convertHertzToNormalizedValue(cutoff);
    case kCutoffInHz:
        return cutoff;
    case kQuality:
        return quality;
    default:
        return 0.0f;
    }
}

void CResonator::getValueDisplayForNormalizedValue(int id, float v, char* text, size_t size) const
{
    if (text == nullptr || size == 0)
        return;
    text[0] = 0; // the type has no text of its own
    switch (id)
    {
    case kGain:
        std::snprintf(text, size, "%5.2f dB", double(40.0f * v - 20.0f));
        break;
    case kCutoff:
        std::snprintf(text, size, "%5.2f Hz", double(convertValueToHertz(v)));
        break;
    case kCutoffInHz:
        std::snprintf(text, size, "%5.2f Hz", double(v));
        break;
    case kQuality:
        if (type >= kAllPassMix && type <= kPeak)
            std::snprintf(text, size, "%3.2f%%", double(0.70710677f / (1.0f - 0.99f * v)));
        else
            std::snprintf(text, size, "%3.2f%%", double(100.0f * v));
        break;
    default:
        break;
    }
}

float CResonator::convertNormalToRealValue(int id, float v)
{
    if (id == kGain)
        return 40.0f * v - 20.0f;
    if (id == kCutoff)
        return convertValueToHertz(v);
    return v;
}

float CResonator::convertRealToNormalValue(int id, float r)
{
    if (id == kGain)
        return 0.025f * r + 0.5f;
    if (id == kCutoffInHz)
        return convertHertzToNormalizedValue(r);
    return r;
}

float CResonator::getMinValue(int id)
{
    return id == kCutoffInHz ? lowest : 0.0f;
}

float CResonator::getMaxValue(int id)
{
    switch (id)
    {
    case kType:
        return 14.0f;
    case kGain:
    case kCutoff:
    case kQuality:
        return 1.0f;
    case kCutoffInHz:
        return highest;
    default:
        return 0.0f;
    }
}

void CResonator::setType(int t)
{
    if (t == type)
        return;
    type = std::clamp(t, 0, 14);
    calcCoeffs();
}

void CResonator::setCutoffNormals(float low, float high)
{
    lowest = low;
    highest = high;
    ratio = high / low;
}

void CResonator::setCoeff(float v, float q)
{
    cutoff = convertValueToHertz(v);
    quality = q;
    calcCoeffs();
}

void CResonator::setCoeffInHz(float hz, float q)
{
    cutoff = hz;
    quality = q;
    calcCoeffs();
}

void CResonator::getCoeffs(double& ra1, double& ra2, double& rb0, double& rb1, double& rb2)
{
    ra1 = a1;
    ra2 = a2;
    rb0 = b0;
    rb1 = b1;
    rb2 = b2;
}

void CResonator::processReplacing(float* in, float* out, int count)
{
    if (quality < 1.0f)
        processReplacingSamples(in, out, count, b0, b1, b2);
    else
        processReplacingLimited(in, out, count, b0, b1, b2);
}

void CResonator::process(float* in, float* out, int count)
{
    if (quality < 1.0f)
        processAddSamples(in, out, count, b0, b1, b2);
    else
        processAddLimited(in, out, count, b0, b1, b2);
}

float CResonator::convertValueToHertz(float v) const
{
    return lowest * std::pow(ratio, v);
}

float CResonator::convertHertzToNormalizedValue(float hz) const
{
    return std::log(hz / lowest) / std::log(ratio);
}

void CResonator::calcCoeffs()
{
    if (type >= kLowShelf)
    {
        calcZoelzerCoeffs();
        return;
    }
    const Design<float> single = stateVariable<float>(type, angleFactor, cutoff, quality, gain);
    takeWhatHolds(*this, single, stateVariable<double>(type, angleFactor, cutoff, quality, gain));
    s = single.s;
    F = single.F;
}

void CResonator::calcZoelzerCoeffs()
{
    const float shaped =
        (type == kLowShelf || type == kHighShelf) ? quality * std::fabs(2.0f * gain - 1.0f) : quality;
    const float q = 0.70710677f / (1.0f - 0.99f * shaped);
    calcCoeffZ(type, cutoff, q, 40.0f * gain - 20.0f);
}

void CResonator::calcCoeffZ(int t, float hz, float q, float g)
{
    const float highestHz = kHighestWarpedFraction * sampleRate;
    if (hz > highestHz)
        hz = highestHz;
    takeWhatHolds(*this, tangentWarped<float>(t, hz, q, g, angleFactor),
                  tangentWarped<double>(t, hz, q, g, angleFactor));
}

// The biquad section's four forms: its output alone or added to its input, with the fed-back
// output free or held to ±1.
template <bool Add, bool Limit>
void CResonator::runSection(const float* in, float* out, int count, double n0, double n1, double n2)
{
    float px1 = x1, px2 = x2;
    double py1 = y1, py2 = y2;
    const double r1 = a1, r2 = a2, c0 = n0, c1 = n1, c2 = n2;
    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        const double y = c0 * x + c1 * px1 + c2 * px2 + r1 * py1 + r2 * py2;
        out[i] = Add ? float(y + x) : float(y);
        px2 = px1;
        px1 = x;
        py2 = py1;
        py1 = Limit ? std::clamp(y, -1.0, 1.0) : y;
    }
    x1 = px1, x2 = px2, y1 = py1, y2 = py2;
}

void CResonator::processAddSamples(float* in, float* out, int count, double n0, double n1, double n2)
{
    runSection<true, false>(in, out, count, n0, n1, n2);
}

void CResonator::processAddLimited(float* in, float* out, int count, double n0, double n1, double n2)
{
    runSection<true, true>(in, out, count, n0, n1, n2);
}

void CResonator::processReplacing1Pole(float* in, float* out, int count)
{
    float px1 = x1;
    double py1 = y1;
    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        const double y = double(b0) * x + double(b1) * px1 + double(a1) * py1;
        out[i] = float(y);
        px1 = x;
        py1 = y;
    }
    x1 = px1, y1 = py1;
}

void CResonator::processReplacingSamples(float* in, float* out, int count, double n0, double n1, double n2)
{
    runSection<false, false>(in, out, count, n0, n1, n2);
}

void CResonator::processReplacingLimited(float* in, float* out, int count, double n0, double n1, double n2)
{
    runSection<false, true>(in, out, count, n0, n1, n2);
}

complex CResonator::H(float hz)
{
    const double w = 2.0 * double(hz * angleFactor);
    const complex e1(std::cos(w), -std::sin(w));
    const complex e2(std::cos(2.0 * w), -std::sin(2.0 * w));
    const complex numerator(b0 + b1 * e1.re + b2 * e2.re, b1 * e1.im + b2 * e2.im);
    const complex denominator(1.0 - a1 * e1.re - a2 * e2.re, -a1 * e1.im - a2 * e2.im);
    return numerator / denominator;
}
