#pragma once

#include <cstdint>

// A comb-and-allpass stereo reverb driven by a byte array of settings: a filtered mono input
// line read at six taps, two input allpasses, twelve damped combs (six per output) and two
// output allpasses per side. Nothing builds one: the effect slots use their own reverb.

// Allpass stage: y = g2 * d - g1 * x with d the line read `length` back; the line takes
// x + g1 * d.
struct q7ap
{
    static constexpr int32_t kSize = 4096;

    float process(float x)
    {
        const float d = line[(write - length) & (kSize - 1)];
        line[write] = x + gain1 * d;
        write = (write + 1) & (kSize - 1);
        return gain2 * d - gain1 * x;
    }

    float line[kSize] = {};
    float gain1 = 1.0f;
    float gain2 = 0.0f;
    int32_t length = 1000;
    int32_t write = 0;
};

// Damped comb: the line read `length` back goes to the output; the line takes the input
// plus the one-pole filtered read (coefficients feedback x damping and its rest).
struct q7comb
{
    static constexpr int32_t kSize = 2048;

    void setfb(float gain, float damping)
    {
        coefficient1 = gain * damping;
        coefficient2 = gain - gain * damping;
    }

    float process(float x)
    {
        const float y = line[(write - length) & (kSize - 1)];
        state = y * coefficient1 + state * coefficient2;
        line[write] = x + state;
        write = (write + 1) & (kSize - 1);
        return y;
    }

    float line[kSize] = {};
    float coefficient1 = 1.0f;
    float coefficient2 = 0.25f;
    float state = 0.0f;
    int32_t length = 1000;
    int32_t write = 0;
};

class rev3
{
public:
    static constexpr int kPiece = 32;
    static constexpr int32_t kLineSize = 16384;
    static constexpr int kNumTaps = 6;
    static constexpr int kNumAllpasses = 6;
    static constexpr int kNumCombs = 12;
    // Indexes of the setting bytes that send reads.
    enum
    {
        kSize = 2,
        kShape = 3,
        kDecay = 4,
        kPredelay = 5,
        kInputLowCut = 7,
        kInputHighCut = 8,
        kDiffusion = 9,
        kDamping = 10,
        kNumBytes = 11
    };

    static const int16_t Pld[kNumTaps - 1];
    static const int16_t Alen[kNumAllpasses];
    static const int16_t Clen[kNumCombs];
    static const uint16_t Xexp[33];

    rev3();
    virtual ~rev3() = default;

    // All coefficients from kNumBytes setting bytes, each taken as 0..127.
    void send(const uint8_t* bytes);
    // Any count, in pieces of at most 32.
    void process(const float* in1, const float* in2, float* out1, float* out2, int n);
    // In place: wet x mix + dry x (1 - mix).
    void process_mix(float* left, float* right, int n, float mix);
    // n samples of the input line at tap 0..5 (others are ignored): copied, added or
    // subtracted.
    void preread(int tap, float* buffer, int n);
    void preread_add(int tap, float* buffer, int n);
    void preread_sub(int tap, float* buffer, int n);

    // 2^23 x 2^(-x / 65536), piecewise linear over 32 corrected steps per octave.
    static int32_t xpexp(int32_t x);
    // The interpolated part of xpexp, before the octave shift.
    static int32_t lookup2(int32_t x);

    // At most 32 samples.
    void processn(const float* in1, const float* in2, float* out1, float* out2, int n);

    float scratch1[kPiece] = {};
    float scratch2[kPiece] = {};
    float inputLine[kLineSize] = {};
    float inputA = 0.0f;
    float inputB = 0.0f;
    float inputC = 0.0f;
    float inputX1 = 0.0f;
    float inputY1 = 0.0f;
    int32_t inputWrite = 0;
    int32_t tapLength[kNumTaps] = {};
    q7ap allpasses[kNumAllpasses];
    q7comb combs[kNumCombs];

private:
    template <int Mode> void prereadAs(int tap, float* buffer, int n);
};
