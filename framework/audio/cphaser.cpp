#include "cphaser.h"

#include "phaserlfo.h"

#include <cmath>

bool CPhaser::mLFOInit = false;
float CPhaser::mLFOWave[2][CPhaser::kTableSize];

namespace
{
// The class's own pi, kept for the sound it gives.
constexpr float kPi = 3.14159f;
constexpr double kLowestHz = 11.56232572;

// Both tables: below 0 the first entry, above 256 the last real one, linear in between.
inline float lookup(const float* table, float e)
{
    if (e < 0.0f)
        return table[0];
    if (e > 256.0f)
        return table[255];
    const int k = int(e);
    return table[k] + (e - float(k)) * (table[k + 1] - table[k]);
}

// Written so a NaN lands on the lower bound instead of passing the clamp.
inline float clampTo(float v, float lo, float hi)
{
    return v > lo ? (v < hi ? v : hi) : lo;
}
} // namespace

CPhaser::CPhaser()
{
    // A function-local static, so instances made on two threads at once fill it only once.
    static const bool filled = (InitLFO(), true);
    (void)filled;
    setSampleRate(44100.0f);
    feedback = 0.0f;
    gain = 1.0f;
    spacing = 1.0f;
    stageCount = 5;
    lfoPhase = 0.0f;
    lfoEnabled = true;
    lfoShape = 1;
    setBaseFrequency(0.5f);
    init();
}

void CPhaser::InitLFO()
{
    fillPhaserLFOWaves(mLFOWave, 0.0245436728f);
    mLFOInit = true;
}

void CPhaser::InitTables()
{
    fillPhaserCoefficients(coefficients, angleFactor, sampleRate);
}

void CPhaser::init()
{
    lfoPosition = 0.0f;
    lastOutput = 0.0f;
    smoothedBase = baseFrequency;
    for (int j = 0; j < kMaxStages; ++j)
        y1[j] = y2[j] = x1[j] = x2[j] = 0.0f;
}

void CPhaser::setSampleRate(float rate)
{
    if (!(rate >= 100.0f) || !std::isfinite(rate))
        rate = 44100.0f;
    sampleRate = rate;
    samplePeriod = 1.0f / rate;
    angleFactor = kPi * samplePeriod;
    InitTables();
    setLFORate(lfoRate);
}

void CPhaser::setNumStages(int n)
{
    n = n < 1 ? 1 : (n > kMaxStages ? kMaxStages : n);
    if (n > stageCount)
        for (int j = stageCount; j < kMaxStages; ++j)
            y1[j] = y2[j] = x1[j] = x2[j] = 0.0f;
    stageCount = n;
}

float CPhaser::getCutoffInHz()
{
    const float exponent = baseFrequency * 10.666667f;
    return float(kLowestHz * std::exp2(double(exponent)));
}

void CPhaser::setLFOShape(int shape)
{
    lfoShape = shape < 0 ? 0 : (shape > 1 ? 1 : shape);
}

void CPhaser::setLFORate(float hz)
{
    lfoRate = clampTo(hz, 0.0f, 0.5f * sampleRate);
    lfoIncrement = lfoRate * samplePeriod;
}

void CPhaser::setLFODepth(float value)
{
    lfoDepth = clampTo(value, 0.0f, 1.0f);
}

void CPhaser::setLFOPhase(float value)
{
    if (value == lfoPhase)
        return;
    lfoPhase = clampTo(value, 0.0f, 1.0f);
}

void CPhaser::setFeedback(float value)
{
    feedback = clampTo(value, -1.0f, 1.0f);
}

void CPhaser::setGain(float value)
{
    gain = clampTo(value, 0.0f, 1.0f);
}

void CPhaser::processLFO(float* out, int count)
{
    const float* row = mLFOWave[lfoShape];
    float p = lfoPosition + lfoPhase;
    if (p >= 1.0f)
        p -= 1.0f;
    for (int i = 0; i < count; ++i)
    {
        out[i] = lookup(row, p * 256.0f);
        p += lfoIncrement;
        if (p >= 1.0f)
            p -= 1.0f;
    }
    p -= lfoPhase;
    if (p < 0.0f)
        p += 1.0f;
    lfoPosition = p;
}

template <int Sections>
void CPhaser::processSections(const float* in, float* out, const float* lfo, int count)
{
    float sy1[Sections], sy2[Sections], sx1[Sections], sx2[Sections];
    for (int j = 0; j < Sections; ++j)
    {
        sy1[j] = y1[j];
        sy2[j] = y2[j];
        sx1[j] = x1[j];
        sx2[j] = x2[j];
    }
    float s = smoothedBase;
    float last = lastOutput;
    const float base = baseFrequency;
    const float depth = lfoDepth;
    const float space = spacing;
    const float fb = feedback;
    const float wet = gain;
    const float dry = 1.0f - gain;

    for (int i = 0; i < count; ++i)
    {
        s = float(0.99 * double(s) + 0.01 * double(base));
        const float z = lookup(coefficients, (lfo[i] * depth + s) * 256.0f);
        const float k = (2.0f - z) * z * space;
        const float c2 = float(2.0 - (double(k) + double(z * z)));
        const float c1 = k - 1.0f;
        const float input = in[i];
        float x = input + fb * last;
        for (int j = 0; j < Sections; ++j)
        {
            const float y = ((sy2[j] + x) * c1 - sx2[j]) + ((sx1[j] + sy1[j]) * c2);
            sx2[j] = sx1[j];
            sx1[j] = x;
            sy2[j] = sy1[j];
            sy1[j] = y;
            x = y;
        }
        last = x;
        out[i] = last * wet + input * dry;
    }

    smoothedBase = s;
    lastOutput = last;
    for (int j = 0; j < Sections; ++j)
    {
        y1[j] = sy1[j];
        y2[j] = sy2[j];
        x1[j] = sx1[j];
        x2[j] = sx2[j];
    }
}

void CPhaser::process(float* in, float* out, float* lfo, int count)
{
    if (count <= 0)
        return;
    if (lfoEnabled)
        processLFO(lfo, count);
    switch ((stageCount + 1) / 2)
    {
    case 0:
    case 1:
        processSections<2>(in, out, lfo, count);
        break;
    case 2:
        processSections<4>(in, out, lfo, count);
        break;
    case 3:
        processSections<6>(in, out, lfo, count);
        break;
    case 4:
        processSections<8>(in, out, lfo, count);
        break;
    case 5:
        processSections<10>(in, out, lfo, count);
        break;
    default:
        processSections<12>(in, out, lfo, count);
        break;
    }
}
