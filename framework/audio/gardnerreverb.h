#pragma once

#include "allpass.h"
#include "audioobject.h"
#include "onepole.h"
#include "zeropages.h"

#include <cstdint>
#include <string>
#include <vector>

// Stereo reverb: a mono predelay, four diffusers, one loop line holding seven nested
// allpasses and a damped feedback element, three taps and three allpasses per side, and a
// low and high pass per side. Section lengths and gains are interpolated between built-in
// parameter sets. The delay memory (about 6 MiB) is mapped zero pages made with the object,
// so it is resident only as far as the reverb has written it; nothing is allocated after
// construction. Silencing the lines costs no pass over that memory: a read reaching further
// back than what was written since counts as silence.
class GardnerReverb : public AudioObject
{
public:
    // Parameter identifiers; every value is normalized 0..1.
    enum
    {
        kSize = 0,
        kLoopDiffusion = 1,
        kLoopFeedback = 2,
        kPredelay = 3,
        kHighCut = 4,
        kLowCut = 5,
        kLoopHighDamp = 6,
        kLoopLowDamp = 7,
        kSizeScale = 8,
        kDiffusion = 9,
        kNumParameters = 10
    };

    // One section's setting in a built-in set.
    struct AllpassParameter
    {
        double start;
        double length;
        float gainA;
        float gainB;
        double modDepth;
        float modSpeed;
    };

    // One section's current setting, in whole samples.
    struct AllpassInt
    {
        int32_t start;
        int32_t length;
        float gainA;
        float gainB;
        double modDepth;
        float modSpeed;
    };

    // Settings in four groups, each a left half then a right half.
    static constexpr int kNumSettings = 36;
    static constexpr int kDiffuserSettings = 0; // group A: 0-3 left, 4-7 right
    static constexpr int kLoopSettings = 8;     // group B: 8-15 left, 16-23 right
    static constexpr int kTapSettings = 24;     // group C: 24-26 left, 27-29 right
    static constexpr int kOutputSettings = 30;  // group D: 30-32 left, 33-35 right

    struct ReverbParameter
    {
        AllpassParameter records[kNumSettings];
        std::string name;
    };

    // The longest predelay, in seconds.
    static constexpr double kPredelaySizeS = 0.3;

    static constexpr int kBufferBits = 17;
    static constexpr int kBufferSize = 1 << kBufferBits;
    static constexpr int kNumDiffusers = 4;
    static constexpr int kNumLoopSections = 8; // 0-6 nested, 7 the feedback element
    static constexpr int kNumOutputSections = 6;

    GardnerReverb();

    // The set list becomes a copy of the built-in sets.
    virtual void readResponse();
    // The current settings from the two sets around the size value.
    virtual void setAllSizes();
    virtual void setSize(float fraction, AllpassInt* out, const AllpassParameter* a,
                         const AllpassParameter* b, float scale);
    virtual void printReverbTaps() {}

    size_t getNumParameters() const override { return kNumParameters; }
    // Values are clamped to 0..1; non-finite values and unknown ids change nothing.
    void setValueReal(int64_t index, float value) override;
    float getValueReal(int64_t index) const override;
    float getValueNormalized(int64_t index) const override;
    std::string getValueDisplayForValue(int64_t index, float value) const override;
    using ParameterHandler::getValueDisplayForValue;
    // Silences every tail but the predelay line.
    void resume() override;
    // The two halves of resume: the lines (all but the predelay's) and the filters' states.
    void silenceLines() { linesRun = 0; }
    void resetFilters();
    void silencePredelay() { predelayRun = 0; }
    // Every filter takes the rate and the predelay keeps its length in seconds.
    void setSampleRate(float rate) override;
    using AudioObject::process;
    // Two channels, wet only; in and out may be the same two buffers.
    void process(float** in, float** out, uint64_t count) override;

    ZeroPages bufferMemory{sizeof(float) * 12 * kBufferSize};
    float (&buffers)[12][kBufferSize];
    Allpass predelay;
    Allpass diffusers[kNumDiffusers];
    Allpass loop[kNumLoopSections];
    Allpass outputs[kNumOutputSections]; // left 0-2, right 3-5
    AllpassInt settings[kNumSettings];
    onepole highPass[2];
    onepole lowPass[2];
    float values[kNumParameters] = {};
    std::vector<ReverbParameter> sets;
    // Samples processed since the lines, and apart from them the predelay line, were last
    // silenced; counted up to kBufferSize, after which every position has been written anew.
    uint32_t linesRun = kBufferSize;
    uint32_t predelayRun = kBufferSize;

private:
    void applyLengths();
    void applyLoopDiffusion();
    void applyDiffusion();
};

// "Small Hall" and "Large Hall", built when the module loads.
extern GardnerReverb::ReverbParameter kGardnerReverbParameter[2];
