#pragma once

#include "audioobject.h"

#include <cstdint>
#include <string>

// Stereo chorus of two, four or six modulated taps per side, with feedback from the last
// tap. The right side reads each voice's LFO a spread further on. Outputs carry the taps
// only.
class Chorus : public AudioObject
{
public:
    // Parameter identifiers. All values are normalized 0..1 except the voice mode (0, 1 or
    // 2: two, four or six voices).
    enum
    {
        kBufferLength = 0, // seconds; takes effect at the next rate change
        kVoices = 1,
        kWaveform = 2, // shown only: the voices always use the same shape
        kRate = 3,
        kDepth = 4,
        kSpread = 5,
        kDelay = 6,
        kFeedback = 7,
        kNumParameters = 8
    };

    static constexpr float kDefaultLength = 0.0464399f; // 2048 samples at 44100 Hz
    // Rates above this are ignored, so a line holds at most a second of it.
    static constexpr float kMaxSampleRate = 768000.0f;

    Chorus();
    ~Chorus() override;

    size_t getNumParameters() const override { return kNumParameters; }
    // Non-finite values and unknown ids change nothing; values are clamped to their range.
    void setValueReal(int64_t index, float value) override;
    float getValueReal(int64_t index) const override;
    std::string getValueDisplayForValue(int64_t index, float value) const override;
    using ParameterHandler::getValueDisplayForValue;
    void resume() override;
    // New lines when the size changes (not on the audio thread).
    void setSampleRate(float rate) override;
    using AudioObject::process;
    // Two channels; in and out may be the same buffers.
    void process(float** in, float** out, uint64_t count) override;
    virtual void process2Stages(float** in, float** out, uint64_t count);
    virtual void process4Stages(float** in, float** out, uint64_t count);
    virtual void process6Stages(float** in, float** out, uint64_t count);

    float* left = nullptr;
    float* right = nullptr;
    float values[kNumParameters] = {kDefaultLength};
    uint8_t voiceMode = 0;
    float centre = 0.1f;
    float depth = 100.0f;
    float feedback = 0.0f;
    float spread = 0.5f;
    float phase[3] = {};
    float increment[3] = {};
    uint64_t bufferSize = 0;
    uint64_t mask = 0;
    uint32_t writeIndex = 0;
    uint32_t tap[3] = {};
    bool changed = false;

private:
    void update();
    template <int Voices> void run(float** in, float** out, uint64_t count);
};
