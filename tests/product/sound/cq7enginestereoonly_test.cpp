// "Stereo Only": every part summed into outputs 1 and 2, the other six silent.

#include "cq7engine.h"
#include "signalmeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kMulti = 4; // the part number that carries the multi settings
constexpr int kLength = 8192;

using Outputs = std::vector<std::vector<float>>;

// The four parts each hold a different note, rendered in blocks of 256.
Outputs renderFourParts(bool stereoOnly)
{
    auto engine = std::make_unique<cq7engine>();
    // The row value 1/128 stands for 1 and switches the part on.
    for (int part = 0; part < 4; ++part)
        engine->update(part, kRowPartActive, 1.0f / 128.0f);
    engine->update(kMulti, kMultiStereoOnly, stereoOnly ? 1.0f : 0.0f);
    for (int part = 0; part < 4; ++part)
    {
        // The notes are 48, 55, 62 and 69, each sent on its part's own MIDI channel, so a part
        // that is swapped or doubled in the sum shows up.
        const uint8_t on[4] = {uint8_t(0x90 | part), uint8_t(48 + 7 * part), 100, 0};
        engine->sendmsg(0, on);
    }
    Outputs out(8, std::vector<float>(kLength));
    for (int at = 0; at < kLength; at += 256)
    {
        // The eight pointers move on with each block. kLength must stay a multiple of 256 (32
        // blocks now), or the last block would write past the buffers.
        float* pointers[8];
        for (int c = 0; c < 8; ++c)
            pointers[c] = out[size_t(c)].data() + at;
        engine->process(pointers, nullptr, 256, nullptr);
    }
    return out;
}
} // namespace

TEST(Cq7engineStereoOnly, EveryPartSumsIntoTheFirstPairAndTheOthersAreSilent)
{
    const Outputs apart = renderFourParts(false);
    const Outputs summed = renderFourParts(true);
    // Without sound in every part, the sum check below could pass on silence.
    for (int c = 0; c < 8; ++c)
        ASSERT_GT(rms(apart[size_t(c)]), 1e-3) << "part " << c / 2 + 1 << " plays on its own pair";
    for (int c = 2; c < 8; ++c)
        for (size_t i = 0; i < kLength; ++i)
            ASSERT_EQ(summed[size_t(c)][i], 0.0f) << "output " << c + 1 << ", sample " << i;
    for (int side = 0; side < 2; ++side)
    {
        int wrong = 0;
        for (size_t i = 0; i < kLength; ++i)
        {
            // Part p plays on outputs 2p and 2p + 1: part 2, side 1 is index 5. The tolerance
            // leaves room for float rounding in the engine's own sum.
            double expected = 0.0;
            for (int part = 0; part < 4; ++part)
                expected += apart[size_t(2 * part + side)][i];
            // Every mismatch is counted, but just the first three are printed.
            if (std::fabs(summed[size_t(side)][i] - expected) > 1e-6 && ++wrong <= 3)
                ADD_FAILURE() << "output " << side + 1 << ", sample " << i << ": " << summed[size_t(side)][i]
                              << " against the parts' sum " << expected;
        }
        EXPECT_EQ(wrong, 0);
    }
}
