#pragma once

#include <cmath>
#include <cstdint>

// How long a processor's input and output have stayed below the rest level. A processor
// rests once both have for its span (and a whole block): it stops computing until a block's
// input rises above the level again.
struct cq7rest
{
    // -120 dBFS.
    static constexpr float kLevel = 1e-6f;
    static constexpr int64_t kCap = int64_t(1) << 40;

    // After a processed block of count samples, quiet when both its input and its output
    // stayed below the level: whether the processor rests from the next block on.
    void heard(bool quietBlock, int count, int64_t span)
    {
        if (!quietBlock)
        {
            quiet = 0;
            resting = 0;
            return;
        }
        quiet = quiet + count < kCap ? quiet + count : kCap;
        resting = quiet >= span && quiet >= count ? 1 : 0;
    }
    void reset()
    {
        quiet = 0;
        resting = 0;
    }
    // Whether every sample of both channels lies below the level (a NaN does not). Written
    // without a branch or a running maximum, so that it takes whole vectors.
    static bool quietIn(const float* left, const float* right, int count)
    {
        int loud = 0;
        for (int i = 0; i < count; ++i)
            loud |= int(!(std::fabs(left[i]) < kLevel)) | int(!(std::fabs(right[i]) < kLevel));
        return loud == 0;
    }

    int64_t quiet = 0;
    uint8_t resting = 0;
};
