// The reverb.

#include "cq7fxreverb.h"

#include "cq7fxsupport.h"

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
