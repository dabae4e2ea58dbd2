#pragma once

#include "audioobject.h"
#include "onepole.h"

#include <cstdint>
#include <string>

// Stereo modulated delay that can follow the host tempo: the right line feeds back on the
// main delay, the left line is read for output at the side delay, and both feedback and
// output paths pass a low and a high pass. Outputs carry the delayed signal only. The side
// ratio's upper half swaps the channels.
class StereoDelay : public AudioObject
{
public:
    // Parameter identifiers; every value is normalized 0..1.
    enum
    {
        kLFORate = 0,
        kModDepth = 1,
        kSideRatio = 2,
        kDelayTime = 3,
        kFeedback = 4,
        kFeedbackHighPass = 5,
        kFeedbackLowPass = 6,
        kOutputHighPass = 7,
        kOutputLowPass = 8,
        kTempoSync = 9,
        kFreeTicks = 10,
        kFreeTicksOn = 11,
        kNumParameters = 12
    };

    // Sizes the lines for at most this rate: 2 s at 768 kHz.
    static constexpr float kMaxSampleRate = 768000.0f;

    // Ready at 44100 Hz with every value 0 (one sample of delay, no feedback).
    StereoDelay();
    ~StereoDelay() override;

    size_t getNumParameters() const override { return kNumParameters; }
    // Values are clamped to 0..1; non-finite values and unknown ids change nothing.
    void setValueReal(int64_t index, float value) override;
    float getValueReal(int64_t index) const override;
    std::string getValueDisplayForValue(int64_t index, float value) const override;
    using ParameterHandler::getValueDisplayForValue;
    void resume() override;
    // New lines when the size changes (not on the audio thread); rates above
    // kMaxSampleRate are ignored.
    void setSampleRate(float rate) override;
    using AudioObject::process;
    // Two channels; in and out may be the same buffers.
    void process(float** in, float** out, uint64_t count) override;
    // The delays, depths and LFO step from the values, the rate and (with sync) the tempo.
    void setDelay();

    // The tempo of a host time record as the effect slots read it: 120 when not usable.
    static double usableTempo(double tempo);

    float* left = nullptr;
    float* right = nullptr;
    uint64_t longest = 0;
    uint64_t bufferSize = 0;
    uint64_t mask = 0;
    double samplesPerTick = 0.0;
    double lastTempo = 1.0;
    float values[kNumParameters] = {};
    bool sync = false;
    int64_t writeIndex = 0;
    int64_t sideDelay = 1;
    int64_t mainDelay = 1;
    float sideDepth = 0.0f;
    float mainDepth = 0.0f;
    float lfoPhase = 0.0f;
    float lfoIncrement = 0.0f;
    onepole outHighPass[2];
    onepole outLowPass[2];
    onepole feedbackHighPass[2];
    onepole feedbackLowPass[2];

private:
    float read(const float* line, double position) const;
};
