#pragma once

#include "audioobject.h"

#include <cstdint>
#include <string>

// Mono phaser behind parameter identifiers: the allpass chain, LFO, feedback and crossfade
// of CPhaser, with an exact pi and single-precision smoothing. Processes channel 0 only.
class Phaser : public AudioObject
{
public:
    // Parameter identifiers. Values are normalized 0..1 except the stage value (stages
    // 2 v + 2, up to 12) and the shape (0 raised cosine, otherwise triangle).
    enum
    {
        kStages = 0,
        kShape = 1,
        kLFORate = 2,
        kLFODepth = 3,
        kBaseFrequency = 4,
        kSpacing = 5,
        kFeedback = 6,
        kLFOPhase = 7,
        kMix = 8,
        kNumParameters = 9
    };

    static constexpr int kMaxStages = 12;
    static constexpr int kTableSize = 258;
    static constexpr int kScratchSize = 2048;

    static bool mLFOInit;
    static float mLFOWave[2][kTableSize];

    Phaser();

    size_t getNumParameters() const override { return kNumParameters; }
    // Ids above 8 and non-finite values are ignored; values below 0 count as 0.
    void setValueReal(int64_t index, float value) override;
    float getValueReal(int64_t index) const override;
    std::string getValueDisplayForValue(int64_t index, float value) const override;
    using ParameterHandler::getValueDisplayForValue;
    // Silence: the LFO at its start, the smoother at the base frequency, every section clear.
    void resume() override;
    // Rebuilds the coefficient table.
    void setSampleRate(float rate) override;
    using AudioObject::process;
    // Channel 0 only; in and out may be the same buffer. Any count.
    void process(float** in, float** out, uint64_t count) override;

    virtual float getCutoffInHz(float value) const;
    virtual void processLFO(float* out, long count);
    // At most kScratchSize samples; lfo receives the block's LFO values.
    virtual void process(float* in, float* out, float* lfo, unsigned long count);
    virtual void initTables();

    float angleFactor = 0.0f;
    uint64_t stageCount = 6;
    uint64_t lfoShape = 1;
    float values[kNumParameters] = {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f};
    float smoothedBase = 0.5f;
    float lfoBuffer[kScratchSize] = {};
    float coefficients[kTableSize] = {};
    float lfoPosition = 0.0f;
    float lfoIncrement = 0.001f;
    float lastOutput = 0.0f;
    float y1[kMaxStages] = {};
    float y2[kMaxStages] = {};
    float x1[kMaxStages] = {};
    float x2[kMaxStages] = {};
    bool lfoEnabled = true;

private:
    static void initLFO();
};
