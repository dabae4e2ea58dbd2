#include "testsynth.h"

#include <algorithm>

TestSynth::TestSynth()
{
    channelCount = 2;
    list.setChannelCountAndSize(2, kBlockSize);
    for (Voice& voice : voices)
        voice.setChannelCountAndAsyncBlockSize(2, kBlockSize);
}

void TestSynth::process(float** out, float**, uint64_t count)
{
    float** mix = list.getAllData();
    for (uint64_t done = 0; done < count; done += kBlockSize)
    {
        const uint64_t n = std::min(count - done, kBlockSize);
        for (Voice& voice : voices)
        {
            if (voice.getValueReal(0) == 0.0f)
                continue;
            voice.process(mix, nullptr, n);
            for (uint64_t j = 0; j < 2; ++j)
                for (uint64_t i = 0; i < n; ++i)
                    out[j][done + i] += mix[j][i];
        }
    }
}
