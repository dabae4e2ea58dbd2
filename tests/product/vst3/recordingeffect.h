#pragma once

#include <string>

// A VST 2.4 object standing in for the instrument, so the adapter can be watched from both
// sides: it records every call it gets and answers with values the tests choose.

#include "audioeffectx.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

struct ReceivedMidi
{
    std::array<uint8_t, 4> bytes;
    VstInt32 deltaFrames;
    VstInt32 numEvents; // of the list it came in
};

class RecordingEffect : public AudioEffectX
{
public:
    static constexpr VstInt32 kNumParams = 10;
    static constexpr VstInt32 kUnnamedParameter = 3;
    static constexpr float kOutputValue = 0.25f;

    // The last object made, and what its constructor's time request answered.
    static RecordingEffect* last;
    static std::atomic<VstTimeInfo*> timeAtConstruction;

    explicit RecordingEffect(audioMasterCallback audioMaster);

    // Until it is opened the object holds fresh values; opening loads its bank, as the
    // instrument's does, and every value becomes 0.5.
    static float freshValue(VstInt32 index) { return static_cast<float>(index + 1) / 16.0f; }
    void open() override
    {
        ++opens;
        values.fill(0.5f);
    }
    void close() override { ++closes; }
    void resume() override { ++resumes; }
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override
    {
        return index >= 0 && index < kNumParams ? values[index] : 0.0f;
    }
    void getParameterName(VstInt32 index, char* text) override;
    // A name that takes the place of parameter 9's, as a kind chosen renames rows; empty for none.
    std::string renamed;
    void getParameterLabel(VstInt32 index, char* text) override;
    // A program change n sets every value to n / 128 and asks the host to refresh its
    // display, as the instrument does; controller 7 on channel 1 automates parameter 1.
    VstInt32 processEvents(VstEvents* events) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* pointer, float option) override;

    int opens = 0;
    int closes = 0;
    int resumes = 0;
    int restores = 0;
    std::array<float, kNumParams> values{};
    std::vector<std::pair<VstInt32, float>> parameterCalls;
    std::vector<ReceivedMidi> midi;
    std::vector<VstInt32> blocks; // frames of each processReplacing
    std::vector<VstTimeInfo> times; // the time record each processReplacing read
    VstTimeInfo lastTime{};
    bool sawTime = false;
};
