#include "stereodelay.h"

#include "audiotext.h"
#include "audiotime.h"
#include "clockvalues.h"
#include "denormalguard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// The cutoff in Hz that a normalized filter value stands for.
std::string filterText(float v)
{
    const float hz = float(1.0 - std::exp(-kTwoPi * double(v * v * v * v))) * 22050.0f;
    if (hz >= 10000.0f)
        return printFixed(hz, 5, 0);
    if (hz >= 1000.0f)
        return printFixed(hz, 4, 1);
    return printFixed(hz, 3, 2);
}

// The LFO's bump: 0 at phases -1, 0 and 1, 1 at +-0.5.
inline float bump(float phase)
{
    const float g = (4.0f - 4.0f * std::fabs(phase)) * phase;
    return g * g;
}
} // namespace

StereoDelay::StereoDelay()
{
    for (int c = 0; c < 2; ++c)
    {
        outHighPass[c].setType(onepole::kHighPass);
        outHighPass[c].setCutoff(0.0f);
        feedbackHighPass[c].setType(onepole::kHighPass);
        feedbackHighPass[c].setCutoff(0.0f);
        outLowPass[c].setCutoff(1.0f);
        feedbackLowPass[c].setCutoff(1.0f);
    }
    // The lines exist from the start, so a block before any rate change finds them.
    setSampleRate(sampleRate);
}

StereoDelay::~StereoDelay()
{
    delete[] left;
    delete[] right;
}

double StereoDelay::usableTempo(double tempo)
{
    if (!std::isfinite(tempo) || tempo <= 0.0)
        return 120.0;
    return std::clamp(tempo, 1.0, 999.0);
}

void StereoDelay::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f || rate > kMaxSampleRate)
        return;
    AudioObject::setSampleRate(rate);
    for (int c = 0; c < 2; ++c)
    {
        outHighPass[c].setSampleRate(rate);
        outLowPass[c].setSampleRate(rate);
        feedbackHighPass[c].setSampleRate(rate);
        feedbackLowPass[c].setSampleRate(rate);
    }
    longest = std::max<uint64_t>(uint64_t(2.0f * rate), 1);
    uint64_t size = 1;
    while (size <= longest + 20)
        size <<= 1;
    if (size != bufferSize || left == nullptr)
    {
        delete[] left;
        delete[] right;
        left = new float[size];
        right = new float[size];
        bufferSize = size;
        mask = size - 1;
    }
    resume();
}

void StereoDelay::resume()
{
    lfoPhase = 0.0f;
    writeIndex = 0;
    sideDelay = 1;
    mainDelay = 1;
    sideDepth = 0.0f;
    mainDepth = 0.0f;
    if (left != nullptr)
    {
        std::memset(left, 0, bufferSize * sizeof(float));
        std::memset(right, 0, bufferSize * sizeof(float));
    }
    for (int c = 0; c < 2; ++c)
    {
        outHighPass[c].resume();
        outLowPass[c].resume();
        feedbackHighPass[c].resume();
        feedbackLowPass[c].resume();
    }
    setDelay();
}

void StereoDelay::setValueReal(int64_t index, float value)
{
    if (index < 0 || index >= kNumParameters || !std::isfinite(value))
        return;
    value = std::clamp(value, 0.0f, 1.0f);
    values[index] = value;
    switch (index)
    {
    case kFeedback:
        values[index] = 2.0f * value - 1.0f;
        break;
    case kFeedbackHighPass:
        feedbackHighPass[0].setCutoff(value);
        feedbackHighPass[1].setCutoff(value);
        break;
    case kFeedbackLowPass:
        feedbackLowPass[0].setCutoff(value);
        feedbackLowPass[1].setCutoff(value);
        break;
    case kOutputHighPass:
        outHighPass[0].setCutoff(value);
        outHighPass[1].setCutoff(value);
        break;
    case kOutputLowPass:
        outLowPass[0].setCutoff(value);
        outLowPass[1].setCutoff(value);
        break;
    case kTempoSync:
        sync = value > 0.5f;
        break;
    default:
        break;
    }
    setDelay();
}

float StereoDelay::getValueReal(int64_t index) const
{
    if (index < 0 || index >= kNumParameters)
        return 0.0f;
    return index == kFeedback ? 0.5f * (values[index] + 1.0f) : values[index];
}

void StereoDelay::setDelay()
{
    if (longest == 0)
        return;
    const double rate = double(sampleRate);
    if (sync)
    {
        lastTempo = mTimeInfo.tempo;
        samplesPerTick = rate * 60.0 / (usableTempo(lastTempo) * 24.0);
        double ticks;
        if (values[kFreeTicksOn] > 0.5f)
            ticks = double(values[kFreeTicks]);
        else
            ticks = getDelayTicks(int32_t(128.0f * values[kDelayTime]), nullptr, 0, 768) * 0.125;
        mainDelay = int64_t(ticks * samplesPerTick);
        while (mainDelay > int64_t(longest))
            mainDelay >>= 1;
    }
    else
    {
        const float t = values[kDelayTime];
        mainDelay = int64_t(t * t * float(longest - 1) + 1.0f);
    }
    // A free length under one tick still delays by a sample.
    mainDelay = std::clamp<int64_t>(mainDelay, 1, int64_t(longest));

    const float ratio = values[kSideRatio];
    const float r = ratio < 0.5f ? 2.0f * ratio : 2.0f - 2.0f * ratio;
    sideDelay = std::max<int64_t>(int64_t(r * float(mainDelay)), 1);

    const float rateValue = values[kLFORate];
    // Below one half-cycle per sample, so the phase wraps back into -1..1 in one step.
    lfoIncrement = std::min(20.0f * rateValue * rateValue / sampleRate, 1.0f);
    const float d = values[kModDepth];
    const float d4 = d * d * d * d;
    mainDepth = d4 * float(mainDelay - 1);
    sideDepth = d4 * float(sideDelay - 1);
}

float StereoDelay::read(const float* line, double position) const
{
    const double whole = std::floor(position);
    const float f = float(position - whole);
    const uint64_t i = uint64_t(int64_t(whole)) & mask;
    const float a = line[i];
    const float b = line[(i + 1) & mask];
    return a + f * (b - a);
}

void StereoDelay::process(float** in, float** out, uint64_t count)
{
    if (left == nullptr || count == 0)
        return;
    const DenormalGuard guard;
    if (sync && mTimeInfo.tempo != lastTempo && !(std::isnan(mTimeInfo.tempo) && std::isnan(lastTempo)))
        setDelay();

    const bool swap = values[kSideRatio] >= 0.5f;
    const int a = swap ? 1 : 0;
    const int b = swap ? 0 : 1;
    const float feedback = values[kFeedback];
    int64_t w = writeIndex;
    float phase = lfoPhase;

    for (uint64_t n = 0; n < count; ++n)
    {
        phase += lfoIncrement;
        if (phase >= 1.0f)
            phase -= 2.0f;
        const float m = bump(phase);
        const float inA = in[a][n];
        const float inB = in[b][n];

        float outA = read(left, double(w - sideDelay) + double(m * sideDepth));
        outA = outHighPass[0].tick(outLowPass[0].tick(outA));
        const float tapB = read(right, double(w - mainDelay) + double((1.0f - m) * mainDepth));
        const float outB = outHighPass[1].tick(outLowPass[1].tick(tapB));

        float backA = read(left, double(w - mainDelay) + double(m * mainDepth)) * feedback;
        backA = feedbackHighPass[0].tick(feedbackLowPass[0].tick(backA));
        const float backB = feedbackHighPass[1].tick(feedbackLowPass[1].tick(tapB * feedback));
        left[uint64_t(w) & mask] = backA + inA;
        right[uint64_t(w) & mask] = backB + inB;
        w = int64_t((uint64_t(w) + 1) & mask);

        out[a][n] = outA;
        out[b][n] = outB;
    }
    writeIndex = w;
    lfoPhase = phase;
}

std::string StereoDelay::getValueDisplayForValue(int64_t index, float value) const
{
    const float v = displayValue(value);
    switch (index)
    {
    case kLFORate:
    {
        const float hz = 20.0f * v * v;
        return hz < 10.0f ? printFixed(hz, 1, 3) : printFixed(hz, 2, 2);
    }
    case kModDepth:
    {
        const float depth = 100.0f * v * v * v * v;
        if (depth < 10.0f)
            return printFixed(depth, 1, 3);
        return depth < 100.0f ? printFixed(depth, 2, 2) : printFixed(depth, 3, 1);
    }
    case kSideRatio:
        if (v < 0.5f)
            return printFixed(200.0f * v, 3, 1) + ":100.0";
        return "100.0:" + printFixed(200.0f - 200.0f * v, 3, 1);
    case kDelayTime:
        if (sync)
        {
            char text[64];
            getDelayTicks(int32_t(128.0f * v), text, sizeof text, 768);
            return text;
        }
        return printFixed((1000.0f * v * v * float(longest - 1) + 1000.0f) / sampleRate, 4, 2);
    case kFeedback:
        return printSigned(200.0f * v - 100.0f, 3, 1);
    case kFeedbackHighPass:
    case kFeedbackLowPass:
    case kOutputHighPass:
    case kOutputLowPass:
        return filterText(v);
    case kTempoSync:
        return v > 0.5f ? "On" : "Off";
    case kFreeTicks:
    case kFreeTicksOn:
        return printFixed(100.0f * v, 3, 1);
    default:
        return {};
    }
}
