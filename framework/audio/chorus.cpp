/*
 * Delays each side of a stereo signal in its own circular line and sums one to three interpolated
 * taps per side, each moved by an LFO. Parameter changes pass through setValueReal to update,
 * which derives increments, depth and tap offsets from the values, the rate and the line size.
 * process then picks the loop for the voice mode. The lines, write index and phases carry over
 * between blocks until resume clears them.
 */
#include "chorus.h"

#include "audiotext.h"
#include "denormalguard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The voices' shape: 0 at phases -1, 0 and 1, 1 at +-0.5.
inline float bump(float phase)
{
    // A phase of 0.25 gives 0.75, squared 0.5625; squaring makes the negative half repeat the
    // positive one, so the shape has period 1.
    const float g = (4.0f - 4.0f * std::fabs(phase)) * phase;
    return g * g;
}

// A phase moved on by a spread, back in -1..1.
inline float shifted(float phase, float by)
{
    const float p = phase + by;
    return p >= 1.0f ? p - 2.0f : p;
}

inline float advance(float phase, float increment)
{
    phase += increment;
    return phase >= 1.0f ? phase - 2.0f : phase;
}
} // namespace

Chorus::Chorus()
{
    // The lines are allocated here, since left is still null.
    setSampleRate(sampleRate);
}

Chorus::~Chorus()
{
    delete[] left;
    delete[] right;
}

void Chorus::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f || rate > kMaxSampleRate)
        return;
    AudioObject::setSampleRate(rate);
    // Rounded: the default length is 2048 samples at 44100 Hz, a hair under it in float.
    const uint64_t n = uint64_t(std::lround(double(rate) * double(values[kBufferLength])));
    // At least two samples, so a zero length still leaves a line to read.
    uint64_t size = 2;
    // Ends strictly above n: 2048 samples give a line of 4096, and a power of two lets the mask
    // wrap indexes.
    while (size <= n)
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
    // The base call has already run resume, but with the old line size; the tap offsets must be
    // derived again from the new one.
    resume();
}

void Chorus::resume()
{
    if (left != nullptr)
    {
        std::memset(left, 0, bufferSize * sizeof(float));
        std::memset(right, 0, bufferSize * sizeof(float));
    }
    writeIndex = 0;
    phase[0] = phase[1] = phase[2] = 0.0f;
    // Recomputes the increment for the current rate and, through update, all that depends on it.
    setValueReal(kRate, values[kRate]);
}

void Chorus::setValueReal(int64_t index, float value)
{
    if (index < 0 || index >= kNumParameters || !std::isfinite(value))
        return;
    value = std::clamp(value, 0.0f, index == kVoices ? 2.0f : 1.0f);
    values[index] = value;
    switch (index)
    {
    case kVoices:
        voiceMode = uint8_t(std::lround(value));
        break;
    case kRate:
        // Below one half-cycle per sample, so a phase wraps back into -1..1 in one step.
        increment[0] = std::min(20.0f * value * value / sampleRate, 1.0f);
        break;
    case kSpread:
        spread = value;
        break;
    case kFeedback:
        // Maps 0..1 to -1..1, so 0.5 means no feedback.
        feedback = 2.0f * value - 1.0f;
        break;
    default:
        break;
    }
    update();
}

void Chorus::update()
{
    // At full spread the second and third voices run at 1.075 and 0.953 times the first one's
    // speed.
    increment[1] = (1.0f + 0.075f * spread) * increment[0];
    increment[2] = (1.0f - 0.047f * spread) * increment[0];
    // The line as it was sized, so a longer length waits for the next rate change instead of
    // reading past the line.
    const float usable =
        std::max(std::min(values[kBufferLength] * sampleRate, float(bufferSize)) - 2.0f, 0.0f);
    const float d = values[kDepth];
    // The fourth power gives fine control at the low end: 0.5 uses a sixteenth of the usable
    // length.
    depth = d * d * d * d * usable;
    // Modulation moves a tap towards the write index by up to depth samples, so the centre stays
    // at least one sample beyond that.
    centre = std::max(depth + 1.0f, usable * values[kDelay] + 1.0f);
    // Stored as an offset to add to the write index: a centre of 1001.5 in a line of 4096 gives
    // 3095, which is 1001 samples back.
    tap[0] = uint32_t((bufferSize - uint64_t(int64_t(centre))) & mask);
    // Each further voice sits up to 3 ms deeper, 132 samples at 44100 Hz and full spread.
    const uint32_t s = uint32_t(int64_t(spread * 0.003f * sampleRate));
    tap[1] = uint32_t((tap[0] - s) & mask);
    tap[2] = uint32_t((tap[1] - s) & mask);
    changed = true;
}

float Chorus::getValueReal(int64_t index) const
{
    return index >= 0 && index < kNumParameters ? values[index] : 0.0f;
}

template <int Voices> void Chorus::run(float** in, float** out, uint64_t count)
{
    // Two voices use the bump at full depth, four and six its sixteenth at sixteen times the
    // depth: the same curve.
    const uint32_t m = uint32_t(mask);
    const float* line[2] = {left, right};
    uint32_t w = writeIndex;
    float p[3] = {phase[0], phase[1], phase[2]};
    for (uint64_t n = 0; n < count; ++n)
    {
        // Both inputs are stored before either output is written, which is what lets in and out
        // share buffers.
        left[w] = in[0][n];
        right[w] = in[1][n];
        float sum[2] = {0.0f, 0.0f};
        float last[2] = {0.0f, 0.0f};
        constexpr int taps = Voices / 2;
        for (int t = 0; t < taps; ++t)
        {
            const float phases[2] = {p[t], shifted(p[t], spread)};
            for (int c = 0; c < 2; ++c)
            {
                const float offset = depth * bump(phases[c]);
                const float whole = std::floor(offset);
                const float f = offset - whole;
                const uint32_t i = (tap[t] + w + uint32_t(whole)) & m;
                const float a = line[c][i];
                // Linear interpolation: an offset of 10.25 mixes three quarters of sample 10 with
                // one quarter of sample 11, counted from the tap.
                const float value = a + f * (line[c][(i + 1) & m] - a);
                sum[c] += value;
                last[c] = value;
            }
        }
        // Added only after the taps are read, so the feedback is heard once the line delivers this
        // sample again.
        left[w] += feedback * last[0];
        right[w] += feedback * last[1];
        w = (w + 1) & m;
        for (int t = 0; t < taps; ++t)
            p[t] = advance(p[t], increment[t]);
        out[0][n] = sum[0];
        out[1][n] = sum[1];
    }
    writeIndex = w;
    for (int t = 0; t < 3; ++t)
        phase[t] = p[t];
}

void Chorus::process2Stages(float** in, float** out, uint64_t count)
{
    run<2>(in, out, count);
}

void Chorus::process4Stages(float** in, float** out, uint64_t count)
{
    run<4>(in, out, count);
}

void Chorus::process6Stages(float** in, float** out, uint64_t count)
{
    run<6>(in, out, count);
}

void Chorus::process(float** in, float** out, uint64_t count)
{
    if (left == nullptr || count == 0)
        return;
    const DenormalGuard guard;
    // Without spread the voices share offset and speed and could coincide. Phases are set 0.66
    // apart once after a change, and equal increments then hold that distance; 0.5 leads to -0.84
    // and -0.18.
    if (changed && spread == 0.0f)
    {
        phase[1] = shifted(phase[0], 0.66f);
        phase[2] = shifted(phase[1], 0.66f);
    }
    changed = false;
    if (voiceMode == 0)
        process2Stages(in, out, count);
    else if (voiceMode == 1)
        process4Stages(in, out, count);
    else
        process6Stages(in, out, count);
}

std::string Chorus::getValueDisplayForValue(int64_t index, float value) const
{
    if (index == kVoices)
        return printFixed(2.0f * displayValue(value, 0.0f, 2.0f) + 2.0f, 1, 0);
    const float v = displayValue(value);
    switch (index)
    {
    case kWaveform:
        return v >= 0.5f ? "Tri" : "Sine";
    case kRate:
        return printDigits(20.0f * v * v, 4);
    case kDepth:
        return printDigits(100.0f * v * v * v * v, 4);
    case kSpread:
        return printFixed(360.0f * v, 3, 0);
    case kDelay:
        // The delay is a fraction of the buffer length in seconds, shown in milliseconds.
        return printDigits(1000.0f * v * values[kBufferLength], 4);
    case kFeedback:
        return printFixed(200.0f * v - 100.0f, 3, 1);
    default:
        return printDigits(100.0f * v, 4);
    }
}
