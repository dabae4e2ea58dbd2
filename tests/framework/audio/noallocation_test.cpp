/*
 * Processes blocks, changes parameters and sets a new sample rate on a reverb, a phaser and a
 * filter, with the buffers made before the counting scope starts, and expects a count of zero.
 */
#include "allocationcounter.h"
#include "cphaser.h"
#include "gardnerreverb.h"
#include "onepole.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Everything an owner does on the audio thread: blocks, parameter changes, even a new rate.
TEST(AudioProcessing, AllocatesNothing)
{
    auto reverb = std::make_unique<GardnerReverb>();
    CPhaser phaser;
    onepole filter;
    std::vector<float> left(512, 0.25f), right(512, -0.25f), lfo(512);
    float* io[2] = {left.data(), right.data()};

    const AllocationScope scope;
    for (int round = 0; round < 3; ++round)
    {
        for (int64_t id = 0; id < GardnerReverb::kNumParameters; ++id)
            reverb->setValueReal(id, 0.3f + 0.2f * float(round));
        reverb->process(io, io, left.size());
        phaser.setNumStages(3 + round * 4);
        phaser.setLFORate(1.0f + float(round));
        phaser.process(left.data(), left.data(), lfo.data(), int(left.size()));
        filter.setCutoff(0.5f);
        filter.process(right.data(), right.data(), right.size());
    }
    // The new rate is set while counting goes on and another reverb block follows, so work put off
    // until the next process call would be counted too.
    reverb->setSampleRate(48000.0f);
    phaser.setSampleRate(48000.0f);
    filter.setSampleRate(48000.0f);
    reverb->process(io, io, left.size());
    EXPECT_EQ(scope.count(), 0u);
}
