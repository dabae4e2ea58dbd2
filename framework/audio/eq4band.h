#pragma once

#include "audioobject.h"
#include "cresonator.h"

#include <cstdint>
#include <string>

// Four resonator bands in series, set up as the instrument's part equalizer: a low shelf
// (10-1000 Hz), two peaks (20-20000 Hz) and a high shelf (200-20000 Hz). Channel 0 only.
class EQ4Band : public AudioObject
{
public:
    static constexpr int kNumBands = 4;
    // Per band, in this order: type, normalized cutoff, quality, gain.
    enum
    {
        kBandType = 0,
        kBandCutoff = 1,
        kBandQuality = 2,
        kBandGain = 3,
        kValuesPerBand = 4,
        kNumParameters = kNumBands * kValuesPerBand
    };
    // The resonator's parameter behind each of a band's four values.
    static constexpr int kBandMap[kValuesPerBand] = {CResonator::kType, CResonator::kCutoff,
                                                     CResonator::kQuality, CResonator::kGain};

    EQ4Band();

    size_t getNumParameters() const override { return kNumParameters; }
    // Index / 4 is the band, index & 3 its value; indexes beyond the four bands are ignored.
    void setValueReal(int64_t index, float value) override;
    float getValueReal(int64_t index) const override;
    std::string getValueDisplayForValue(int64_t index, float value) const override;
    using ParameterHandler::getValueDisplayForValue;
    void setSampleRate(float rate) override;
    // Clears the bands' histories.
    void resume() override;
    // |H| of the four bands together at hz.
    float getEqualizerGain(float hz);
    using AudioObject::process;
    // Channel 0; in and out may be the same buffer.
    void process(float** in, float** out, uint64_t count) override;

    CResonator bands[kNumBands];
};
