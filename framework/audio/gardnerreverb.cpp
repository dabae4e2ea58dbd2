#include "gardnerreverb.h"

#include "stringutilities.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kPredelayBuffer = 0;
constexpr int kFirstDiffuserBuffer = 1;
constexpr int kLoopBuffer = 5;
constexpr int kFirstOutputBuffer = 6;

inline float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
} // namespace

GardnerReverb::GardnerReverb()
{
    readResponse();
    for (int c = 0; c < 2; ++c)
    {
        lowPass[c].setType(onepole::kLowPass);
        lowPass[c].setCutoff(1.0f);
        highPass[c].setType(onepole::kHighPass);
        highPass[c].setCutoff(0.0f);
    }
    std::fill(buffers[kPredelayBuffer], buffers[kPredelayBuffer] + kBufferSize, 0.0f);
    predelay.setBuffer(buffers[kPredelayBuffer], kBufferBits);
    for (int i = 0; i < kNumDiffusers; ++i)
        diffusers[i].setBuffer(buffers[kFirstDiffuserBuffer + i], kBufferBits);
    for (Allpass& section : loop)
        section.setBuffer(buffers[kLoopBuffer], kBufferBits);
    for (int i = 0; i < kNumOutputSections; ++i)
        outputs[i].setBuffer(buffers[kFirstOutputBuffer + i], kBufferBits);
    for (AllpassInt& setting : settings)
        setting = {};
    resume();
}

void GardnerReverb::readResponse()
{
    // Assigning over an equal-sized list reuses its storage, and the names fit in place.
    sets.assign(std::begin(kGardnerReverbParameter), std::end(kGardnerReverbParameter));
}

void GardnerReverb::setSize(float fraction, AllpassInt* out, const AllpassParameter* a,
                            const AllpassParameter* b, float scale)
{
    const double f = fraction;
    const double g = 1.0 - f;
    out->start = int32_t((b->start * f + a->start * g) * scale);
    out->length = int32_t((b->length * f + a->length * g) * scale);
    out->gainA = b->gainA * fraction + a->gainA * (1.0f - fraction);
    out->gainB = b->gainB * fraction + a->gainB * (1.0f - fraction);
    out->modDepth = (b->modDepth * f + a->modDepth * g) * scale;
    out->modSpeed = b->modSpeed * fraction + a->modSpeed * (1.0f - fraction);
}

void GardnerReverb::setAllSizes()
{
    const int n = int(sets.size());
    if (n == 0)
        return;
    const float x = float(n - 1) * values[kSize];
    const int lower = int(x);
    const int upper = lower + 1 < n ? lower + 1 : n - 1;
    const float fraction = x - std::trunc(x);
    const float scale = 0.99f * values[kSizeScale] + 0.01f;
    const AllpassParameter* a = sets[size_t(lower)].records;
    const AllpassParameter* b = sets[size_t(upper)].records;
    for (int i = 0; i < kNumSettings; ++i)
    {
        const bool scaled = i < kLoopSettings || i >= kOutputSettings;
        setSize(fraction, &settings[i], &a[i], &b[i], scaled ? scale : 1.0f);
    }
}

void GardnerReverb::applyLengths()
{
    for (int i = 0; i < kNumDiffusers; ++i)
        diffusers[i].setLength(settings[kDiffuserSettings + i].length);
    for (int i = 0; i < kNumLoopSections; ++i)
    {
        loop[i].setWrite(settings[kLoopSettings + i].start);
        loop[i].setLength(settings[kLoopSettings + i].length);
    }
    for (int i = 0; i < kNumOutputSections; ++i)
        outputs[i].setLength(settings[kOutputSettings + i].length);
}

void GardnerReverb::applyLoopDiffusion()
{
    for (int i = 0; i < kNumLoopSections - 1; ++i)
    {
        const AllpassInt& s = settings[kLoopSettings + i];
        const float g = lerp(s.gainA, s.gainB, values[kLoopDiffusion]);
        loop[i].setFeedback(g);
        loop[i].setFeedforward(g);
    }
}

void GardnerReverb::applyDiffusion()
{
    for (int i = 0; i < kNumDiffusers; ++i)
    {
        const AllpassInt& s = settings[kDiffuserSettings + i];
        const float g = lerp(s.gainA, s.gainB, values[kDiffusion]);
        diffusers[i].setFeedback(g);
        diffusers[i].setFeedforward(g);
    }
    for (int i = 0; i < kNumOutputSections; ++i)
    {
        const AllpassInt& s = settings[kOutputSettings + i];
        const float g = lerp(s.gainA, s.gainB, values[kDiffusion]);
        outputs[i].setFeedback(g);
        outputs[i].setFeedforward(g);
    }
}

void GardnerReverb::setValueReal(int64_t index, float value)
{
    if (index < 0 || index >= kNumParameters || !std::isfinite(value))
        return;
    // Above 1 the size would select sets that do not exist.
    value = std::clamp(value, 0.0f, 1.0f);
    values[index] = value;
    setAllSizes();
    switch (index)
    {
    case kSize:
    case kSizeScale:
        applyLengths();
        resume();
        applyLoopDiffusion();
        applyDiffusion();
        break;
    case kLoopDiffusion:
        applyLoopDiffusion();
        applyDiffusion();
        break;
    case kDiffusion:
        applyDiffusion();
        break;
    case kLoopFeedback:
        loop[kNumLoopSections - 1].setFeedback(value);
        loop[kNumLoopSections - 1].setFeedforward(0.99f * value);
        break;
    case kPredelay:
        predelay.setLength(int(double(sampleRate) * double(value) * kPredelaySizeS));
        break;
    case kHighCut:
        lowPass[0].setCutoff(value);
        lowPass[1].setCutoff(value);
        break;
    case kLowCut:
        highPass[0].setCutoff(value);
        highPass[1].setCutoff(value);
        break;
    case kLoopHighDamp:
        for (Allpass& section : loop)
            section.setHighDamp(value);
        break;
    case kLoopLowDamp:
        for (Allpass& section : loop)
            section.setLowDamp(value);
        break;
    default:
        break;
    }
}

float GardnerReverb::getValueReal(int64_t index)
{
    return getValueNormalized(index);
}

float GardnerReverb::getValueNormalized(int64_t index)
{
    if (index < 0 || index >= kNumParameters)
        return 0.0f;
    return values[index];
}

std::string GardnerReverb::getValueDisplayForValue(int64_t index, float value)
{
    char text[64];
    switch (index)
    {
    case kPredelay:
        sprintFloat(text, sizeof text, value * 300.0f, 4);
        break;
    case kSize:
    case kLoopDiffusion:
    case kLoopFeedback:
    case kSizeScale:
    case kDiffusion:
        sprintFloat(text, sizeof text, value * 100.0f, 4);
        break;
    case kHighCut:
    case kLowCut:
    case kLoopHighDamp:
    case kLoopLowDamp:
    {
        const double squared = double(value) * double(value);
        const float v4 = float(squared * squared);
        const float pole = float(1.0 - std::exp(-6.283185307179586 * double(v4)));
        sprintFloat(text, sizeof text, pole * 22050.0f, 5);
        break;
    }
    default:
        text[0] = 0;
        break;
    }
    return text;
}

void GardnerReverb::resume()
{
    for (int b = kFirstDiffuserBuffer; b < 12; ++b)
        std::fill(buffers[b], buffers[b] + kBufferSize, 0.0f);
    for (Allpass& section : loop)
    {
        section.highDamp.resume();
        section.lowDamp.resume();
    }
    for (int c = 0; c < 2; ++c)
    {
        lowPass[c].resume();
        highPass[c].resume();
    }
}

void GardnerReverb::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    AudioObject::setSampleRate(rate);
    for (int c = 0; c < 2; ++c)
    {
        lowPass[c].setSampleRate(rate);
        highPass[c].setSampleRate(rate);
    }
    for (Allpass& section : loop)
    {
        section.highDamp.setSampleRate(rate);
        section.lowDamp.setSampleRate(rate);
    }
    predelay.setLength(int(double(sampleRate) * double(values[kPredelay]) * kPredelaySizeS));
    readResponse();
}

void GardnerReverb::process(float** in, float** out, uint64_t count)
{
    float* loopBuffer = buffers[kLoopBuffer];
    const int32_t loopMask = kBufferSize - 1;
    const float dryFeed = values[kSizeScale];
    Allpass& first = loop[0];
    Allpass& element = loop[kNumLoopSections - 1];
    const AllpassInt* taps = &settings[kTapSettings];

    for (uint64_t i = 0; i < count; ++i)
    {
        // Both inputs are read before either output is written, so in and out may be shared.
        const float x = (in[0][i] + in[1][i]) * 0.5f;
        const float p = predelay.step(x);
        float t = p;
        for (Allpass& section : diffusers)
            t = section.step(t);

        loopBuffer[first.write] = p * dryFeed + t + loopBuffer[first.write];

        for (int j = 0; j < kNumLoopSections - 1; ++j)
        {
            Allpass& s = loop[j];
            const float v = s.feedback * loopBuffer[s.read] + loopBuffer[s.write];
            loopBuffer[s.write] = v;
            loopBuffer[s.read] -= v * s.feedforward;
            s.read = (s.read + 1) & loopMask;
            s.write = (s.write + 1) & loopMask;
        }

        {
            float d = loopBuffer[element.read];
            d = element.highDamp.tick(d);
            d = element.lowDamp.tick(d);
            const float f = d * element.feedback;
            loopBuffer[element.write] = f;
            loopBuffer[element.read] -= f * element.feedforward;
            element.read = (element.read + 1) & loopMask;
            element.write = (element.write + 1) & loopMask;
        }

        float left = 0.0f;
        float right = 0.0f;
        const int32_t w1 = first.write;
        for (int k = 0; k < 3; ++k)
        {
            int32_t l = w1 - taps[k].length;
            if (l < 0)
                l += kBufferSize;
            left += taps[k].gainB * loopBuffer[l & loopMask];
            int32_t r = w1 - taps[3 + k].length;
            if (r < 0)
                r += kBufferSize;
            right += taps[3 + k].gainB * loopBuffer[r & loopMask];
        }

        for (int k = 0; k < 3; ++k)
        {
            left = outputs[k].step(left);
            right = outputs[3 + k].step(right);
        }

        out[0][i] = highPass[0].tick(lowPass[0].tick(left));
        out[1][i] = highPass[1].tick(lowPass[1].tick(right));
    }
}
