#include "cphaser.h"

#include "allpasscascade.h"
#include "phaserlfo.h"
#include "phasestep.h"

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

void CPhaser::skip(int count)
{
    if (count <= 0)
        return;
    if (lfoEnabled)
    {
        float p = lfoPosition + lfoPhase;
        if (p >= 1.0f)
            p -= 1.0f;
        p = stepPhase(p, lfoIncrement, count, [](float q) { return q >= 1.0f ? q - 1.0f : q; });
        p -= lfoPhase;
        if (p < 0.0f)
            p += 1.0f;
        lfoPosition = p;
    }
    // The smoother settles on a value it then keeps.
    float s = smoothedBase;
    for (int i = 0; i < count; ++i)
    {
        const float next = float(0.99 * double(s) + 0.01 * double(baseFrequency));
        if (next == s)
            break;
        s = next;
    }
    smoothedBase = s;
}

void CPhaser::process(float* in, float* out, float* lfo, int count)
{
    if (count <= 0)
        return;
    if (lfoEnabled)
        processLFO(lfo, count);
    float s = smoothedBase;
    const float base = baseFrequency;
    const float depth = lfoDepth;
    const float space = spacing;
    auto pair = [&](int i, float& c1, float& c2)
    {
        s = float(0.99 * double(s) + 0.01 * double(base));
        const float z = lookup(coefficients, (lfo[i] * depth + s) * 256.0f);
        const float k = (2.0f - z) * z * space;
        c2 = float(2.0 - (double(k) + double(z * z)));
        c1 = k - 1.0f;
    };
    AllpassCascade cascade{y1, y2, x1, x2, lastOutput};
    AllpassCascade::withSections(stageCount, [&](auto sections)
                                 { cascade.run<decltype(sections)::value>(in, out, count, feedback, gain, pair); });
    smoothedBase = s;
}
