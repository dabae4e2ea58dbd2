#pragma once

#include <cstdint>

// Mono phaser: a chain of second-order allpass sections that share one pole frequency,
// swept by a built-in LFO, with feedback from the last section to the first and a wet/dry
// crossfade. The data is public so an owner can inspect and snapshot it.
class CPhaser
{
public:
    static constexpr int kMaxStages = 12;
    static constexpr int kTableSize = 258;

    // Raised cosine (row 0) and triangle (row 1), with two guard entries; filled once by the
    // first construction in the process.
    static bool mLFOInit;
    static float mLFOWave[2][kTableSize];

    CPhaser();
    virtual ~CPhaser() = default;

    // Silence: LFO at position 0, the smoother at the base frequency, every section cleared.
    virtual void init();
    // A rate below 100 Hz is taken as 44100. Rebuilds the coefficient table and the LFO step.
    virtual void setSampleRate(float rate);
    // Clamped to 1..12; sections that become active start silent.
    virtual void setNumStages(int n);
    // 0 is 11.56 Hz, 1 is 18794.5 Hz, in 128 semitones.
    virtual void setBaseFrequency(float value) { baseFrequency = value; }
    virtual float getCutoffInHz();
    virtual void setSpacing(float value) { spacing = value; }
    // Shapes other than 0 (raised cosine) and 1 (triangle) are clamped to them.
    virtual void setLFOShape(int shape);
    // Clamped to 0..rate / 2.
    virtual void setLFORate(float hz);
    virtual void setLFODepth(float value);
    // Shifts where the LFO is read without moving its running position.
    virtual void setLFOPhase(float value);
    virtual void setFeedback(float value);
    // The wet share of the output.
    virtual void setGain(float value);
    virtual void processLFO(float* out, int count);
    // lfo is scratch of at least count floats that the block's LFO values are written to;
    // in and out may be the same buffer.
    virtual void process(float* in, float* out, float* lfo, int count);
    // Runs the LFO and the smoother on by count samples exactly as process would, without
    // the sections: for an owner that stops processing silence.
    void skip(int count);
    virtual void InitTables();

    float sampleRate = 44100.0f;
    float samplePeriod = 1.0f / 44100.0f;
    float angleFactor = 0.0f;
    float feedback = 0.0f;
    float gain = 1.0f;
    float spacing = 1.0f;
    int32_t stageCount = 5;
    float baseFrequency = 0.5f;
    float smoothedBase = 0.5f;
    float lfoPhase = 0.0f;
    float coefficients[kTableSize] = {};
    float y1[kMaxStages] = {};
    float y2[kMaxStages] = {};
    float x1[kMaxStages] = {};
    float x2[kMaxStages] = {};
    float lastOutput = 0.0f;
    float lfoDepth = 0.0f;
    bool lfoEnabled = true;
    int32_t lfoShape = 1;
    float lfoPosition = 0.0f;
    float lfoIncrement = 0.0f;
    // The rate as asked for, so a new sample rate gives the same sweep in Hz.
    float lfoRate = 0.0f;

private:
    static void InitLFO();
};
