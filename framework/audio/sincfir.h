#pragma once

// A windowed-sinc interpolation table: 256 fractional phases of 16 taps. Phase j serves a
// position j/256 past sample n; tap t weighs sample n + t - 7. A ratio above 1 widens the
// sinc to band-limit for that much downsampling.
class SincFIR
{
public:
    static constexpr int kPhases = 256;
    static constexpr int kTaps = 16;

    SincFIR() = default;
    SincFIR(float ratio, float gain) { init(ratio, gain); }
    virtual ~SincFIR() = default;

    // Ratios below 1 (or not a number) count as 1; each phase sums to gain (1 when not
    // finite).
    void init(float ratio, float gain);
    // Plain linear interpolation between taps 7 and 8.
    void initLinear(float gain);

    float table[kPhases][kTaps] = {};
    float ratio = 1.0f;
    float inverseRatio = 1.0f;
};
