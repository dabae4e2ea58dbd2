/*
 * Links processors into a chain and carries rate and block size along it. Each object holds one
 * input and one output pointer, and owns neither. Rate and block size changes travel upstream
 * through input before this object's own resume, and chain runs in the same order, furthest
 * upstream first.
 */
#include "audioobject.h"

#include "audiotime.h"

#include <cmath>

const VstTimeInfo kStaticTimeInfo = {
    0.0,   // samplePos
    44100, // sampleRate
    0.0,   // nanoSeconds
    0.0,   // ppqPos
    120.0, // tempo
    0.0,   // barStartPos
    0.0,   // cycleStartPos
    0.0,   // cycleEndPos
    4,     // timeSigNumerator
    4,     // timeSigDenominator
    0,     // smpteOffset
    0,     // smpteFrameRate
    0,     // samplesToNextClock
    0,     // flags
};

VstTimeInfo AudioObject::mTimeInfo = kStaticTimeInfo;

AudioObject::~AudioObject()
{
    // Only a peer that still points here is let go; the fields are written directly so no
    // override runs on a half-destroyed object.
    if (output && output->input == this)
        output->input = nullptr;
    if (input && input->output == this)
        input->output = nullptr;
}

void AudioObject::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    sampleRate = rate;
    samplePeriod = 1.0f / rate;
    if (input)
        input->setSampleRate(rate);
    resume();
}

void AudioObject::setBlockSize(uint64_t n)
{
    if (n == 0)
        return;
    blockSize = n;
    blockPeriod = 1.0f / float(n);
    if (input)
        input->setBlockSize(n);
    resume();
}

void AudioObject::linkInput(AudioObject* in)
{
    // Relinking the current input would otherwise clear its output pointer for no reason.
    if (in == input)
        return;
    if (input && input->output == this)
        input->output = nullptr;
    if (in)
    {
        // Takes the new input away from its former consumer, so two objects never both pull from
        // it through this link.
        if (in->output && in->output != this && in->output->input == in)
            in->output->input = nullptr;
        in->output = this;
    }
    input = in;
}

void AudioObject::setInput(AudioObject* in, uint64_t)
{
    linkInput(in);
}

bool AudioObject::setOutput(AudioObject* out, uint64_t)
{
    if (output && output != out && output->input == this)
        output->input = nullptr;
    output = out;
    if (out)
    {
        out->setInput(this, 0);
        output = out;
        // Written as fields, so no resume runs here and objects further upstream keep their rate
        // and block size.
        sampleRate = out->sampleRate;
        samplePeriod = 1.0f / sampleRate;
        blockSize = out->blockSize;
        blockPeriod = 1.0f / float(blockSize);
    }
    return true;
}

void AudioObject::chain(float** in, float** out, uint64_t count)
{
    if (input)
        input->chain(in, out, count);
    process(in, out, count);
}

void AudioObject::process(float** in, float** out, uint64_t count)
{
    for (uint64_t c = 0; c < channelCount; ++c)
        process(in[c], out[c], count);
}

// The base form leaves out untouched; subclasses override this or the multichannel form.
void AudioObject::process(float*, float*, uint64_t) {}
