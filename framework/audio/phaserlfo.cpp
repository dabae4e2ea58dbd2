#include "phaserlfo.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kLowestHz = 11.56232572;
constexpr double kOctaves = 10.666666665638523;
constexpr double kHighestFraction = 0.45;
} // namespace

void fillPhaserLFOWaves(float (&wave)[2][258], float angleStep)
{
    float angle = 0.0f;
    for (int i = 0; i < 256; ++i)
    {
        wave[0][i] = float(0.5 + 0.5 * double(std::cos(angle)));
        angle += angleStep;
    }
    float value = 1.0f;
    float step = -1.0f / 128.0f;
    wave[1][0] = value;
    for (int i = 1; i < 256; ++i)
    {
        value += step;
        if (!(value > 0.0f))
        {
            value = 0.0f;
            step = -step;
        }
        wave[1][i] = value;
    }
    for (auto& row : wave)
        row[256] = row[257] = row[255];
}

void fillPhaserCoefficients(float (&table)[258], float angleFactor, float sampleRate)
{
    const double highest = kHighestFraction * double(sampleRate);
    for (int i = 0; i < 256; ++i)
    {
        const double x = double(i) / 256.0;
        const float f = float(std::min(kLowestHz * std::exp2(kOctaves * x), highest));
        table[i] = 2.0f * std::sin(f * angleFactor);
    }
    table[256] = table[257] = table[255];
}
