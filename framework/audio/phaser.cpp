#include "phaser.h"

#include "allpasscascade.h"
#include "audiotext.h"
#include "denormalguard.h"
#include "phaserlfo.h"

#include <algorithm>
#include <cmath>

bool Phaser::mLFOInit = false;
float Phaser::mLFOWave[2][Phaser::kTableSize];

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kLowestHz = 11.56232572;

inline float lookup(const float* table, float e)
{
    if (e < 0.0f)
        return table[0];
    if (e >= 256.0f)
        return table[255];
    const int k = int(e);
    return table[k] + (e - float(k)) * (table[k + 1] - table[k]);
}
} // namespace

Phaser::Phaser()
{
    static const bool filled = (initLFO(), true);
    (void)filled;
    setSampleRate(sampleRate);
}

void Phaser::initLFO()
{
    fillPhaserLFOWaves(mLFOWave, 0.024543693f);
    mLFOInit = true;
}

void Phaser::initTables()
{
    fillPhaserCoefficients(coefficients, angleFactor, sampleRate);
}

void Phaser::resume()
{
    lfoPosition = 0.0f;
    lastOutput = 0.0f;
    smoothedBase = values[kBaseFrequency];
    for (int j = 0; j < kMaxStages; ++j)
        y1[j] = y2[j] = x1[j] = x2[j] = 0.0f;
}

void Phaser::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    AudioObject::setSampleRate(rate);
    angleFactor = float(kPi / double(sampleRate));
    initTables();
    setValueReal(kLFORate, values[kLFORate]);
}

void Phaser::setValueReal(int64_t index, float value)
{
    if (index < 0 || index >= kNumParameters || !std::isfinite(value))
        return;
    value = std::max(value, 0.0f);
    values[index] = value;
    const float unit = std::min(value, 1.0f);
    switch (index)
    {
    case kStages:
    {
        const uint64_t n = uint64_t(std::min(std::round(2.0f * value + 2.0f), float(kMaxStages)));
        if (n > stageCount)
            for (uint64_t j = stageCount; j < kMaxStages; ++j)
                y1[j] = y2[j] = x1[j] = x2[j] = 0.0f;
        stageCount = n;
        break;
    }
    case kShape:
        lfoShape = std::round(value) != 0.0f ? 1 : 0;
        break;
    case kLFORate:
        // At most half a cycle per sample, as the phaser core limits its rate.
        lfoIncrement = std::min(20.0f * value * value / sampleRate, 0.5f);
        break;
    default:
        values[index] = unit;
        break;
    }
}

float Phaser::getValueReal(int64_t index) const
{
    return index >= 0 && index < kNumParameters ? values[index] : 0.0f;
}

float Phaser::getCutoffInHz(float value) const
{
    return float(kLowestHz * std::exp2(double(10.666667f * value)));
}

void Phaser::processLFO(float* out, long count)
{
    const float* row = mLFOWave[lfoShape];
    const float offset = values[kLFOPhase];
    float p = lfoPosition + offset;
    if (p >= 1.0f)
        p -= 1.0f;
    for (long i = 0; i < count; ++i)
    {
        out[i] = lookup(row, p * 256.0f);
        p += lfoIncrement;
        if (p >= 1.0f)
            p -= 1.0f;
    }
    p -= offset;
    if (p < 0.0f)
        p += 1.0f;
    lfoPosition = p;
}

void Phaser::process(float* in, float* out, float* lfo, unsigned long count)
{
    if (count == 0)
        return;
    if (lfoEnabled)
        processLFO(lfo, long(count));
    float s = smoothedBase;
    const float base = values[kBaseFrequency];
    const float depth = values[kLFODepth];
    const float space = values[kSpacing];
    auto pair = [&](unsigned long i, float& c1, float& c2)
    {
        s = 0.99f * s + 0.01f * base;
        const float z = lookup(coefficients, (lfo[i] * depth + s) * 256.0f);
        const float k = (2.0f - z) * z * space;
        c2 = 2.0f - (k + z * z);
        c1 = k - 1.0f;
    };
    AllpassCascade cascade{y1, y2, x1, x2, lastOutput};
    AllpassCascade::withSections(int(stageCount), [&](auto sections)
                                 { cascade.run<decltype(sections)::value>(in, out, count, 2.0f * values[kFeedback] - 1.0f, values[kMix], pair); });
    smoothedBase = s;
}

void Phaser::process(float** in, float** out, uint64_t count)
{
    const DenormalGuard guard;
    // In pieces of the scratch buffer's length, which the LFO values of a piece fill.
    for (uint64_t done = 0; done < count;)
    {
        const uint64_t n = std::min<uint64_t>(count - done, kScratchSize);
        process(in[0] + done, out[0] + done, lfoBuffer, n);
        done += n;
    }
}

std::string Phaser::getValueDisplayForValue(int64_t index, float value) const
{
    switch (index)
    {
    case kStages:
        return std::to_string(int(std::round(2.0f * std::min(displayValue(value, 0.0f, 5.0f), 5.0f) + 2.0f)));
    case kShape:
        return displayValue(value, 0.0f, 1.0f) >= 0.5f ? "Triangle" : "Sine";
    default:
        break;
    }
    const float v = displayValue(value);
    switch (index)
    {
    case kLFORate:
    {
        const float hz = 20.0f * v * v;
        return hz < 10.0f ? printFixed(hz, 1, 3) : printFixed(hz, 2, 2);
    }
    case kLFODepth:
    {
        const float d = 100.0f * v * v;
        if (d < 10.0f)
            return printFixed(d, 1, 3);
        return d < 100.0f ? printFixed(d, 2, 2) : printFixed(d, 3, 1);
    }
    case kBaseFrequency:
        return printFixed(getCutoffInHz(v), 5, 2);
    case kFeedback:
        return printFixed(200.0f * v - 100.0f, 3, 1);
    case kLFOPhase:
        return printFixed(360.0f * v, 3, 0);
    default:
        return printFixed(100.0f * v, 3, 1);
    }
}
