#include "cresonator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double kPi = 3.141592653589793;

// Tangent-warped designs need their cutoff below half the rate: at and above it the tangent
// turns negative or huge and the section blows up.
constexpr float kHighestWarpedFraction = 0.49f;

float sqrtOrZero(float v)
{
    return v < FLT_MIN ? 0.0f : std::sqrt(v);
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
    float theta = angleFactor * cutoff;
    if (theta > 1.57f)
        theta = 1.57f;
    s = std::sin(theta);
    F = 2.0f * s;
    const float t = float((1.0 - double(quality)) * double(2.0f - F)) * F;
    a1 = float(2.0 - (double(t) + double(F) * double(F)));
    a2 = t - 1.0f;

    const float g = gain;
    const float h = 0.5f * s * (s * g);
    switch (type)
    {
    case kResonance:
    case kResonance2:
        b0 = s * g;
        b1 = 0.0f;
        b2 = 0.0f;
        break;
    case kLowPass:
        b0 = h / 2.0f;
        b1 = h;
        b2 = h / 2.0f;
        break;
    case kBandPass:
        b0 = s * g * (1.0f - s);
        b1 = 0.0f;
        b2 = -s * g * (1.0f - s);
        break;
    case kHighPass:
        b0 = (s * s - 1.0f) * g;
        b1 = -2.0f * (s * s - 1.0f) * g;
        b2 = (s * s - 1.0f) * g;
        break;
    case kNotch:
        b0 = g;
        b1 = (s * s - 1.0f) * g;
        b2 = g;
        break;
    case kAllPass:
        b0 = a2 * g;
        b1 = a1 * g;
        b2 = -g;
        break;
    case kAllPassMix:
    {
        const float l = 2.0f * g - 1.0f;
        b0 = a2 * l + 1.0f;
        b1 = a1 * (l - 1.0f);
        b2 = -(a2 + l);
        break;
    }
    default: // low pass mix
        b0 = 1.0f + h / 2.0f;
        b1 = h - a1;
        b2 = h / 2.0f - a2;
        break;
    }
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
    const float V = std::pow(10.0f, std::fabs(g) * 0.05f);
    const float K = std::tan(hz * angleFactor);
    const float KK = K * K;
    const float root2V = sqrtOrZero(2.0f * V);
    const float sqrt2 = 1.41421356f;
    float n;
    switch (t)
    {
    case kLowShelf:
        if (g >= 0.0f)
        {
            n = 1.0f + K / q + KK;
            b0 = (1.0f + root2V * K + V * KK) / n;
            b1 = 2.0f * (V * KK - 1.0f) / n;
            b2 = (1.0f - root2V * K + V * KK) / n;
            a1 = -2.0f * (KK - 1.0f) / n;
            a2 = -(1.0f - K / q + KK) / n;
        }
        else
        {
            n = 1.0f + root2V * K + V * KK;
            b0 = (1.0f + K / q + KK) / n;
            b1 = 2.0f * (KK - 1.0f) / n;
            b2 = (1.0f - K / q + KK) / n;
            a1 = -2.0f * (V * KK - 1.0f) / n;
            a2 = -(1.0f - root2V * K + V * KK) / n;
        }
        break;
    case kHighShelf:
        if (g >= 0.0f)
        {
            n = 1.0f + K / q + KK;
            b0 = (V + root2V * K + KK) / n;
            b1 = 2.0f * (KK - V) / n;
            b2 = (V - root2V * K + KK) / n;
            a1 = -2.0f * (KK - 1.0f) / n;
            a2 = -(1.0f - K / q + KK) / n;
        }
        else
        {
            n = V + root2V * K + KK;
            const float root2overV = sqrtOrZero(2.0f / V);
            const float m = 1.0f + root2overV * K + KK / V;
            b0 = (1.0f + K / q + KK) / n;
            b1 = 2.0f * (KK - 1.0f) / n;
            b2 = (1.0f - K / q + KK) / n;
            a1 = -2.0f * (KK / V - 1.0f) / m;
            a2 = -(1.0f - root2overV * K + KK / V) / m;
        }
        break;
    case kPeak:
    case kPeak2:
        if (g >= 0.0f)
        {
            n = 1.0f + K / q + KK;
            b0 = (1.0f + V * K / q + KK) / n;
            b1 = 2.0f * (KK - 1.0f) / n;
            b2 = (1.0f - V * K / q + KK) / n;
            a1 = -2.0f * (KK - 1.0f) / n;
            a2 = -(1.0f - K / q + KK) / n;
        }
        else
        {
            n = 1.0f + V * K / q + KK;
            b0 = (1.0f + K / q + KK) / n;
            b1 = 2.0f * (KK - 1.0f) / n;
            b2 = (1.0f - K / q + KK) / n;
            a1 = -2.0f * (KK - 1.0f) / n;
            a2 = -(1.0f - V * K / q + KK) / n;
        }
        break;
    case kButterworthLowPass:
        n = 1.0f + sqrt2 * K + KK;
        b0 = KK / n;
        b1 = 2.0f * KK / n;
        b2 = KK / n;
        a1 = -2.0f * (KK - 1.0f) / n;
        a2 = -(1.0f - sqrt2 * K + KK) / n;
        break;
    case kButterworthHighPass:
        n = 1.0f + sqrt2 * K + KK;
        b0 = 1.0f / n;
        b1 = -2.0f / n;
        b2 = 1.0f / n;
        a1 = -2.0f * (KK - 1.0f) / n;
        a2 = -(1.0f - sqrt2 * K + KK) / n;
        break;
    default:
        b0 = 1.0f;
        b1 = b2 = a1 = a2 = 0.0f;
        break;
    }
}

// The biquad section's four forms: its output alone or added to its input, with the fed-back
// output free or held to ±1.
template <bool Add, bool Limit>
void CResonator::runSection(const float* in, float* out, int count, float n0, float n1, float n2)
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

void CResonator::processAddSamples(float* in, float* out, int count, float n0, float n1, float n2)
{
    runSection<true, false>(in, out, count, n0, n1, n2);
}

void CResonator::processAddLimited(float* in, float* out, int count, float n0, float n1, float n2)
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

void CResonator::processReplacingSamples(float* in, float* out, int count, float n0, float n1, float n2)
{
    runSection<false, false>(in, out, count, n0, n1, n2);
}

void CResonator::processReplacingLimited(float* in, float* out, int count, float n0, float n1, float n2)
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
