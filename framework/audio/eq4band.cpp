#include "eq4band.h"

#include "denormalguard.h"

#include <algorithm>
#include <complex>

EQ4Band::EQ4Band()
{
    struct Setup
    {
        int type;
        float lowest, highest;
    };
    const Setup setup[kNumBands] = {{CResonator::kLowShelf, 10.0f, 1000.0f},
                                    {CResonator::kPeak, 20.0f, 20000.0f},
                                    {CResonator::kPeak, 20.0f, 20000.0f},
                                    {CResonator::kHighShelf, 200.0f, 20000.0f}};
    for (int b = 0; b < kNumBands; ++b)
    {
        bands[b].setSampleRate(sampleRate);
        bands[b].setType(setup[b].type);
        bands[b].setCutoffNormals(setup[b].lowest, setup[b].highest);
    }
}

void EQ4Band::setValueReal(int64_t index, float value)
{
    if (index < 0 || index >= kNumParameters)
        return;
    bands[index / kValuesPerBand].setValueNormalized(kBandMap[index % kValuesPerBand], value);
}

float EQ4Band::getValueReal(int64_t index) const
{
    if (index < 0 || index >= kNumParameters)
        return 0.0f;
    return bands[index / kValuesPerBand].getValueNormalized(kBandMap[index % kValuesPerBand]);
}

std::string EQ4Band::getValueDisplayForValue(int64_t index, float value) const
{
    if (index < 0 || index >= kNumParameters)
        return {};
    char text[CResonator::kTextSize];
    bands[index / kValuesPerBand].getValueDisplayForNormalizedValue(kBandMap[index % kValuesPerBand], value,
                                                                    text, sizeof text);
    return text;
}

void EQ4Band::setSampleRate(float rate)
{
    // The base stores a usable rate first, so the bands follow it.
    AudioObject::setSampleRate(rate);
    for (CResonator& band : bands)
        band.setSampleRate(sampleRate);
}

void EQ4Band::resume()
{
    for (CResonator& band : bands)
        band.init();
}

float EQ4Band::getEqualizerGain(float hz)
{
    std::complex<double> product = 1.0;
    for (CResonator& band : bands)
    {
        const complex h = band.H(hz);
        product *= std::complex<double>(h.re, h.im);
    }
    return float(std::abs(product));
}

void EQ4Band::process(float** in, float** out, uint64_t count)
{
    const DenormalGuard guard;
    // In pieces the bands' int counts hold.
    constexpr uint64_t kPiece = 1 << 16;
    for (uint64_t done = 0; done < count; done += kPiece)
    {
        const int n = int(std::min(count - done, kPiece));
        float* source = in[0] + done;
        float* target = out[0] + done;
        bands[0].processReplacing(source, target, n);
        for (int b = 1; b < kNumBands; ++b)
            bands[b].processReplacing(target, target, n);
    }
}
