#include "cq7glb.h"

#include "cq7tables.h"
#include "xprint.h"

#include <cmath>
#include <numbers>

namespace
{
// 1.0 of pitch spans 128 semitones.
constexpr double kOctavesPerUnit = 128.0 / 12.0;

// c is the per-chunk factor whose square brings a level to 1/e in t_k seconds, t_k running
// from 0.55 ms to 60 s at 25 steps per decade; twoChunksPerSecond is 0.125 × sample rate.
void fillEnvelopes(float* releaseCoef, float* decayCoef, double twoChunksPerSecond)
{
    releaseCoef[0] = 0.0f;
    decayCoef[0] = 1.0f;
    for (int k = 1; k < cq7glb::kEnvelopeSteps; ++k)
    {
        const double seconds = 0.0005 * std::pow(1.096478196143185, k);
        const double c = 1.0 - 1.0 / (twoChunksPerSecond * seconds);
        releaseCoef[k] = float(c * c);
        decayCoef[k] = float(1.0 - c * c);
    }
}

// Stored as segments so the audio path reads a period or an increment with one multiply-add.
void fillSegments(cq7segment* table, const double* value)
{
    for (int i = 0; i < cq7glb::kPitchSegments; ++i)
    {
        const double slope = value[i + 1] - value[i];
        table[i].slope = float(slope);
        table[i].intercept = float(value[i] - slope * i);
    }
    table[cq7glb::kPitchSegments].slope = 0.0f;
    table[cq7glb::kPitchSegments].intercept = float(value[cq7glb::kPitchSegments]);
}

float readSegments(const cq7segment* table, float pitch)
{
    float y = pitch * 128.0f + 128.0f;
    // Written so that NaN lands on the lowest segment.
    if (!(y > 0.0f))
        y = 0.0f;
    else if (y > float(cq7glb::kPitchSegments))
        y = float(cq7glb::kPitchSegments);
    const cq7segment& segment = table[int(y)];
    return segment.slope * y + segment.intercept;
}

bool isUsableRate(float value)
{
    return value > 0.0f && std::isfinite(value);
}
} // namespace

cq7glb::cq7glb()
{
    // The process-wide tables are built here, on the thread that makes the engine, so that no
    // audio thread pays for the first build.
    getTables();
    for (int level = 0; level < kMipLevels; ++level)
    {
        winfo[level].sincShift = uint8_t(17 + level);
        winfo[level].indexShift = uint8_t(25 + level);
        winfo[level].offset = uint8_t(256 - (256 >> level));
        winfo[level].mask = uint8_t(127 >> level);
    }
    setRate(44100.0f);
}

void cq7glb::setRate(float value)
{
    if (!isUsableRate(value))
        return;

    sampleRate = value;
    ++rateCount;
    periodScale = 19.72527652f * value;
    piOverRate = float(std::numbers::pi / value);
    filterScale = 1464.4967f / value;
    combScale = value / 880.0f;

    rateRatio = 44100.0f / value;
    attackScale = rateRatio * 0.725624f;

    setLfrate();
    fillEnvelopes(releaseCoef, decayCoef, 0.125 * value);
    mkPitch();

    // The pitch at which the 128-sample level of a wave still has room for all its harmonics.
    mipBase = float(std::log(value * 0.0002889060194337966) * 0.13525265455245972);
    rate = value;
}

void cq7glb::mkdrtbl(float x)
{
    if (!isUsableRate(x))
        return;
    fillEnvelopes(releaseCoef, decayCoef, 2.0 * double(x));
}

void cq7glb::setLfrate()
{
    // Semitone steps down from 440 Hz at speed 127; from 4 Hz at speed 46 on the steps widen,
    // each wider divisor starting with the step below its named speed, so that 14 and 8 land
    // exactly on 0.25 Hz and 0.125 Hz. A cycle is 2 phase units, advanced once per chunk.
    double frequency = 440.0;
    for (int speed = 127; speed >= 0; --speed)
    {
        if (speed == 46)
            frequency = 4.0;
        lfoRate[speed] = frequency * 32.0 / sampleRate;
        frequency /= speed > 46   ? 1.0594630943592953
                     : speed > 14 ? 1.090507733
                     : speed > 8  ? 1.122462048
                                  : 1.414213562;
    }
    // Modulation above speed 127 goes on in semitones from the 44.1 kHz value of speed 127,
    // whatever the rate, up to half a cycle per chunk.
    for (int j = 0; 127 + j < kLfoRates; ++j)
        lfoRate[127 + j] = std::fmin(1.0, 0.31927437641723355 * std::exp2(j / 12.0));

    // Clock speeds as cycle lengths: 2.5 × the clock value's ticks at 24 per quarter, the
    // longest at speed 0. Above 127 the entries hold a leftover semitone ratio.
    for (int j = 0; j < 128; ++j)
        lfoClock[j] = 2.5 * getDelayTicks(127 - j, nullptr, 0, 96);
    for (int j = 128; j < kLfoRates; ++j)
        lfoClock[j] = 1.0594630943592953;
}

void cq7glb::mkPitch()
{
    // Node k sits at pitch −1 + k / 128, one semitone apart; the last node repeats the one
    // below, so the top semitone is flat.
    double periods[kPitchSegments + 1];
    double increments[kPitchSegments + 1];
    for (int k = 0; k < kPitchSegments; ++k)
    {
        const double pitch = -1.0 + k / 128.0;
        periods[k] = double(periodScale) * std::exp2(-kOctavesPerUnit * pitch);
        increments[k] = 0x1p40 / periods[k];
    }
    periods[kPitchSegments] = periods[kPitchSegments - 1];
    increments[kPitchSegments] = increments[kPitchSegments - 1];
    fillSegments(periodTable, periods);
    fillSegments(incrementTable, increments);
}

const cq7winfo& cq7glb::getwinfo(float pitch) const
{
    const float octaves = (pitch - mipBase) * 10.666667f;
    // Compared as floats first so that NaN and huge values never reach the conversion.
    int level = 0;
    if (octaves >= float(kMipLevels - 1))
        level = kMipLevels - 1;
    else if (octaves >= 1.0f)
        level = int(octaves);
    return winfo[level];
}

float cq7glb::period(float pitch) const
{
    return readSegments(periodTable, pitch);
}

float cq7glb::increment(float pitch) const
{
    return readSegments(incrementTable, pitch);
}

int32_t cq7glb::counterAt(double position)
{
    if (!std::isfinite(position))
        return 0;
    // Whole samples keep their low bits through the conversion wherever it is exact: the
    // remainder by 2^32 only moves them by whole multiples of it.
    if (std::fabs(position) < 0x1p62)
        return int32_t(uint32_t(int64_t(position)));
    return int32_t(uint32_t(int64_t(std::fmod(position, 0x1p32))));
}
