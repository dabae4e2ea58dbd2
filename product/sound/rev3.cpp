#include "rev3.h"

#include "denormalguard.h"

#include <algorithm>

const int16_t rev3::Pld[kNumTaps - 1] = {1545, 358, 442, 758, -2842};
const int16_t rev3::Alen[kNumAllpasses] = {1705, 1125, 1795, 1035, 2780, 2205};
const int16_t rev3::Clen[kNumCombs] = {2790, 2700, 2970, 3060, 3192, 3282,
                                       3390, 3300, 3555, 3645, 3727, 3637};
// 2^20 (1 - 2^(-i/32) - i/64): how far 2^-f bends below the straight line over an octave.
const uint16_t rev3::Xexp[33] = {0,     6085,  11688, 16820, 21492, 25712, 29490, 32837, 35760, 38270, 40375,
                                 42084, 43405, 44347, 44918, 45125, 44977, 44481, 43644, 42474, 40979, 39164,
                                 37037, 34604, 31873, 28849, 25539, 21948, 18084, 13951, 9556,  4904,  0};

namespace
{
constexpr float kScale = 1.0f / 8388608.0f; // 2^-23

// Which combs add (+1) or subtract (-1) into each output.
constexpr int kCombSign[rev3::kNumCombs] = {1, -1, -1, -1, 1, 1, 1, 1, 1, -1, -1, -1};
} // namespace

rev3::rev3()
{
    for (int k = 0; k < kNumTaps; ++k)
        tapLength[k] = 32;
}

int32_t rev3::lookup2(int32_t x)
{
    const int32_t fraction = x & 0xFFFF;
    const int32_t i = fraction / 2048;
    const int32_t f = x & 2047;
    return ((f * (int32_t(Xexp[i + 1]) - int32_t(Xexp[i])) + 2048 * int32_t(Xexp[i]) + 1024) >> 8) +
           64 * fraction;
}

int32_t rev3::xpexp(int32_t x)
{
    if (x < 0)
        x = 0;
    const int32_t octaves = x >> 16;
    // Past 23 octaves nothing is left.
    if (octaves > 23)
        return 0;
    return ((int32_t(1) << 23) - lookup2(x)) >> octaves;
}

void rev3::send(const uint8_t* bytes)
{
    // Larger bytes would give lines longer than their buffers.
    int32_t b[kNumBytes];
    for (int k = 0; k < kNumBytes; ++k)
        b[k] = std::min<int32_t>(bytes[k], 127);

    const int32_t s = b[kInputLowCut] * b[kInputLowCut];
    const int32_t shelf = (b[kInputHighCut] * (-s - 127)) / 2;
    inputA = float(shelf + 128 * s + 16256) * kScale;
    inputB = float(shelf) * kScale;
    inputC = float(8258048 - 512 * s) * kScale;

    tapLength[0] = 104 * b[kPredelay] + 32;
    for (int k = 0; k + 1 < kNumTaps; ++k)
        tapLength[k + 1] = tapLength[k] + Pld[k];

    int32_t g = 22 * b[kSize] + 206;
    if (b[kShape] > 64)
        g += (b[kShape] - 64) * (2794 - 22 * b[kSize]) / 64;
    else if (b[kShape] < 64)
        g -= 22 * b[kSize] * (64 - b[kShape]) / 64;
    for (int k = 0; k < kNumAllpasses; ++k)
    {
        allpasses[k].length = (g * Alen[k]) >> 11;
        allpasses[k].gain1 = float(-65536 * b[kDiffusion]) * kScale;
        allpasses[k].gain2 = float(8388096 - 512 * b[kDiffusion] * b[kDiffusion]) * kScale;
    }

    const int32_t decay = (128 - b[kDecay]) * (128 - b[kDecay]) * 8192;
    for (int k = 0; k < kNumCombs; ++k)
    {
        combs[k].length = ((61 * b[kSize] + 1144) * Clen[k]) >> 14;
        const float u = float(xpexp(decay / Clen[k])) * kScale;
        const float v = u * float(65536 * b[kDamping] + 4096) * kScale;
        combs[k].coefficient1 = v;
        combs[k].coefficient2 = u - v;
    }
}

void rev3::processn(const float* in1, const float* in2, float* out1, float* out2, int n)
{
    constexpr int32_t mask = kLineSize - 1;
    for (int i = 0; i < n; ++i)
    {
        const float x = in1[i] + in2[i];
        const float filtered = inputA * x + inputB * inputX1 + inputC * inputY1;
        inputX1 = x;
        inputY1 = filtered;
        inputLine[inputWrite] = filtered;
        float tap[kNumTaps];
        for (int k = 0; k < kNumTaps; ++k)
            tap[k] = inputLine[(inputWrite - tapLength[k]) & mask];
        inputWrite = (inputWrite + 1) & mask;

        // The sixth tap reaches the second combs through the two input allpasses.
        const float diffused = allpasses[1].process(allpasses[0].process(tap[5]));
        const float first = tap[0] + tap[1] - tap[2];
        const float second = tap[3] + tap[4] - diffused;
        float o1 = 0.0f, o2 = 0.0f;
        for (int k = 0; k < 6; ++k)
            o1 += float(kCombSign[k]) * combs[k].process(first);
        for (int k = 6; k < kNumCombs; ++k)
            o2 += float(kCombSign[k]) * combs[k].process(second);
        out1[i] = allpasses[3].process(allpasses[2].process(o1));
        out2[i] = allpasses[5].process(allpasses[4].process(o2));
    }
}

void rev3::process(const float* in1, const float* in2, float* out1, float* out2, int n)
{
    const DenormalGuard guard;
    for (int done = 0; done < n; done += kPiece)
    {
        const int m = std::min(kPiece, n - done);
        processn(in1 + done, in2 + done, out1 + done, out2 + done, m);
    }
}

void rev3::process_mix(float* left, float* right, int n, float mix)
{
    const DenormalGuard guard;
    for (int done = 0; done < n; done += kPiece)
    {
        const int m = std::min(kPiece, n - done);
        processn(left + done, right + done, scratch1, scratch2, m);
        for (int i = 0; i < m; ++i)
        {
            left[done + i] = scratch1[i] * mix + left[done + i] * (1.0f - mix);
            right[done + i] = scratch2[i] * mix + right[done + i] * (1.0f - mix);
        }
    }
}

template <int Mode> void rev3::prereadAs(int tap, float* buffer, int n)
{
    if (tap < 0 || tap >= kNumTaps)
        return;
    constexpr int32_t mask = kLineSize - 1;
    for (int i = 0; i < n; ++i)
    {
        const float v = inputLine[(inputWrite - tapLength[tap] + i) & mask];
        if (Mode == 0)
            buffer[i] = v;
        else if (Mode > 0)
            buffer[i] += v;
        else
            buffer[i] -= v;
    }
}

void rev3::preread(int tap, float* buffer, int n)
{
    prereadAs<0>(tap, buffer, n);
}

void rev3::preread_add(int tap, float* buffer, int n)
{
    prereadAs<1>(tap, buffer, n);
}

void rev3::preread_sub(int tap, float* buffer, int n)
{
    prereadAs<-1>(tap, buffer, n);
}
