#pragma once

// One voice rendered on its own from a part's sound, and the measurements the voice tests
// take of what it plays.

#include "cq7glb.h"
#include "cq7voice.h"
#include "morvaparametertables.h"
#include "signalmeasure.h"

#include <cmath>
#include <memory>
#include <vector>

using Signal = std::vector<float>;
constexpr float kRate = 44100.0f;
constexpr int kBlock = 256;

inline double noteHz(double note)
{
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}

// A part's sound as the engine hands it over: quantised bytes and their values / 128.
struct Sound
{
    float values[kNumPartParameters];
    uint8_t bytes[kNumPartParameters];

    Sound()
    {
        for (int r = 0; r < kNumPartParameters; ++r)
            set(r, int(kProgramPartParameter[r].defaultValue));
    }

    void set(int row, int byte)
    {
        bytes[row] = uint8_t(byte);
        values[row] = float(byte) / 128.0f;
    }

    // Inactive filters copy their input exactly, so the mixer and amplifier can be measured
    // against the bare oscillators.
    void bypassFilters()
    {
        set(84, 0);
        set(106, 0);
    }
};

struct Stereo
{
    Signal left;
    Signal right;
};

struct Rig
{
    std::unique_ptr<cq7glb> glb = std::make_unique<cq7glb>();
    std::unique_ptr<cq7voice> voice = std::make_unique<cq7voice>();
    Sound sound;
    float partSources[cq7voice::kSources] = {};

    Rig()
    {
        glb->setRate(kRate);
        voice->setglb(glb.get());
    }

    void start(int note, int velocity = 100, float startPitch = -2.0f)
    {
        const uint8_t message[4] = {0x90, uint8_t(note), uint8_t(velocity), 0};
        voice->trigger(message, sound.bytes, sound.values,
                       startPitch < -1.5f ? float(note) / 128.0f : startPitch, partSources, 0);
    }

    // In engine-sized blocks, adding onto silence.
    Stereo render(size_t samples, size_t block = kBlock)
    {
        Stereo out{Signal(samples, 0.0f), Signal(samples, 0.0f)};
        for (size_t at = 0; at < samples; at += block)
        {
            const int n = int(samples - at < block ? samples - at : block);
            voice->process(&out.left[at], &out.right[at], n, 1);
            glb->samplePosition += n;
        }
        return out;
    }
};

// From upward zero crossings (interpolated) with hysteresis, after removing the mean.
inline double frequency(const Signal& s, size_t from)
{
    double mean = 0.0;
    double peak = 0.0;
    for (size_t i = from; i < s.size(); ++i)
        mean += s[i];
    mean /= double(s.size() - from);
    for (size_t i = from; i < s.size(); ++i)
        peak = std::fmax(peak, std::fabs(s[i] - mean));
    double first = -1.0;
    double last = -1.0;
    int count = 0;
    bool armed = false;
    for (size_t i = from + 1; i < s.size(); ++i)
    {
        const double a = s[i - 1] - mean;
        const double b = s[i] - mean;
        if (b < -0.3 * peak)
            armed = true;
        if (armed && a < 0.0 && b >= 0.0)
        {
            const double t = double(i - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++count;
            armed = false;
        }
    }
    return count > 1 ? double(count - 1) * kRate / (last - first) : 0.0;
}

// The spectrum's root-mean-square frequency, from the first difference: how bright a signal
// is, whatever its level (a sine gives its own frequency).
inline double rmsFrequency(const Signal& s, size_t from)
{
    double mean = 0.0;
    for (size_t i = from; i < s.size(); ++i)
        mean += s[i];
    mean /= double(s.size() - from);
    double power = 0.0;
    double slope = 0.0;
    for (size_t i = from + 1; i < s.size(); ++i)
    {
        power += (s[i] - mean) * (s[i] - mean);
        slope += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    }
    return power > 0.0 ? kRate / M_PI * std::asin(0.5 * std::sqrt(slope / power)) : 0.0;
}
