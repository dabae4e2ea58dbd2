#include "sincfir.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kWindowStep = 0.19634954084936207; // pi / 16
} // namespace

void SincFIR::init(float r, float gain)
{
    if (!std::isfinite(gain))
        gain = 1.0f;
    // Beyond this the sinc is flat over the 16 taps anyway.
    ratio = r > 1.0f ? (r < 1e6f ? r : 1e6f) : 1.0f;
    inverseRatio = 1.0f / ratio;
    for (int j = 0; j < kPhases; ++j)
    {
        double sum = 0.0;
        for (int t = 0; t < kTaps; ++t)
        {
            const double x = double(j) / 256.0 + 7.0 - double(t);
            const double a = double(inverseRatio) * x * kPi;
            const double s = a == 0.0 ? 1.0 : std::sin(a) / a;
            const double w = 0.54 + 0.46 * std::cos(x * kWindowStep);
            table[j][t] = float(s * w);
            sum += double(table[j][t]);
        }
        const float scale = float(double(gain) / sum);
        for (int t = 0; t < kTaps; ++t)
            table[j][t] *= scale;
    }
}

void SincFIR::initLinear(float gain)
{
    ratio = inverseRatio = 1.0f;
    for (int j = 0; j < kPhases; ++j)
    {
        for (int t = 0; t < kTaps; ++t)
            table[j][t] = 0.0f;
        const float f = float(j) / 256.0f;
        table[j][7] = (1.0f - f) * gain;
        table[j][8] = f * gain;
    }
}
