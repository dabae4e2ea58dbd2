// The reverb.

#include "cq7fxreverb.h"

#include "cq7fxsupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using cq7fxsupport::bounded;
using cq7fxsupport::rateOf;

const int kMorvaToGardnerIndex[16] = {-1, -1, 0, 8, 2, 3, 9, 4, 5, 1, 6, 7, -1, -1, -1, -1};

// Every line, the predelay's too: a silenced part must not replay any of it.
void MorvaReverb::clear()
{
    reverb.resume();
    reverb.silencePredelay();
}

int MorvaReverb::update(int index)
{
    auto pass = [this](int k)
    {
        const int64_t id = kMorvaToGardnerIndex[k];
        if (id >= 0 && (!primed || reverb.getValueReal(id) != values[k]))
            reverb.setValueReal(id, values[k]);
    };
    if (index < 0 || !primed)
    {
        const float rate = rateOf(glb);
        if (reverb.getSampleRate() != rate)
            reverb.setSampleRate(rate);
        for (int k = 0; k < 16; ++k)
            pass(k);
        primed = true;
    }
    else if (index < 16)
        pass(index);
    return replaced(kReverb);
}

int64_t MorvaReverb::restSpan() const
{
    // The way through: predelay, diffusers, the loop from its feedback element round, the
    // output sections, and a margin for the filters.
    auto length = [](const Allpass& a) { return int64_t((a.write - a.read) & a.mask); };
    int64_t span = length(reverb.predelay) + 64;
    for (const Allpass& a : reverb.diffusers)
        span += length(a);
    // A loop section's start is its distance behind the feedback element's write position.
    const Allpass& element = reverb.loop[GardnerReverb::kNumLoopSections - 1];
    int64_t loop = 0;
    for (const Allpass& a : reverb.loop)
        loop = std::max(loop, int64_t((element.write - a.write) & a.mask) + length(a));
    span += loop;
    int64_t outputs = 0;
    for (int side = 0; side < 2; ++side)
    {
        int64_t sum = 0;
        for (int k = 0; k < 3; ++k)
            sum += length(reverb.outputs[3 * side + k]);
        outputs = std::max(outputs, sum);
    }
    return span + outputs;
}

void MorvaReverb::wake()
{
    clear();
}

void MorvaReverb::process(float* left, float* right, int count)
{
    count = bounded(count);
    if (left != wet[0])
        std::memmove(wet[0], left, sizeof(float) * size_t(count));
    if (right != wet[1])
        std::memmove(wet[1], right, sizeof(float) * size_t(count));
    float* io[2] = {wet[0], wet[1]};
    reverb.process(io, io, uint64_t(count));
}
