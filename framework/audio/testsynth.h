#pragma once

#include "audioobject.h"
#include "bufferlist.h"
#include "voice.h"

#include <cstdint>

// Thirty-two voices summed into two channels; a voice sounds while its parameter 0 reads
// non-zero. Renders in pieces of 32 samples, the size of its mixing buffers.
class TestSynth : public AudioObject
{
public:
    static constexpr int kNumVoices = 32;
    static constexpr uint64_t kBlockSize = 32;

    TestSynth();

    using AudioObject::process;
    // Adds the sounding voices to out[0] and out[1]; the second argument is not read.
    void process(float** out, float** unused, uint64_t count) override;

    Voice voices[kNumVoices];
    BufferList list;
};
