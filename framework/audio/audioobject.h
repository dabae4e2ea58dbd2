#pragma once

#include "parameterhandler.h"

#include <cstdint>
#include <string>

struct VstTimeInfo;

// Base of the framework's audio processors: indexed parameters, a rate, a block size, a
// channel count and a chain of upstream objects. Ready at 44100 Hz and 256 samples without
// further calls; setSampleRate and setBlockSize end in resume, where subclasses rebuild
// what depends on them.
class AudioObject : public ParameterHandler
{
public:
    // What processors that follow the host's tempo read; its type is in audiotime.h.
    static VstTimeInfo mTimeInfo;

    AudioObject() = default;
    // The links are plain pointers to one peer each; a copy would claim them twice.
    AudioObject(const AudioObject&) = delete;
    AudioObject& operator=(const AudioObject&) = delete;
    ~AudioObject() override;

    virtual void suspend() {}
    virtual void resume() {}
    // A rate that is not finite and above 0 is ignored, so the period stays finite.
    virtual void setSampleRate(float rate);
    virtual float getSampleRate() const { return sampleRate; }
    // A block size of 0 is ignored.
    virtual void setBlockSize(uint64_t n);
    virtual uint64_t getBlockSize() const { return blockSize; }
    virtual uint64_t getChannelCount() const { return channelCount; }
    // Each link is kept on both sides: the new input's output becomes this object, and a
    // former peer that still points here is let go.
    virtual void setInput(AudioObject* in, uint64_t unused);
    virtual AudioObject* getInput() const { return input; }
    // Also takes the output's rate and block size; answers true.
    virtual bool setOutput(AudioObject* out, uint64_t unused);
    virtual AudioObject* getOutput() const { return output; }
    // Runs the upstream objects first, then this one, on the same buffers.
    virtual void chain(float** in, float** out, uint64_t count);
    // One call of the single-channel form per channel.
    virtual void process(float** in, float** out, uint64_t count);
    virtual void process(float* in, float* out, uint64_t count);

    float getSamplePeriod() const { return samplePeriod; }
    float getBlockPeriod() const { return blockPeriod; }

protected:
    AudioObject* input = nullptr;
    AudioObject* output = nullptr;
    float sampleRate = 44100.0f;
    float samplePeriod = 1.0f / 44100.0f;
    uint64_t blockSize = 256;
    float blockPeriod = 1.0f / 256.0f;
    uint64_t channelCount = 1;

private:
    void linkInput(AudioObject* in);
};
