#pragma once

#include "complex.h"

#include <cstddef>
#include <cstdint>

// A single-channel two-pole, two-zero filter section in fifteen response types: 0 to 8 on the
// pole pair of a state-variable filter (resonance, low pass, band pass, high pass, notch, all
// pass and mixes), 9 to 14 the tangent-warped shelf, peak and Butterworth designs.
//
// y[n] = b0·x[n] + b1·x[n-1] + b2·x[n-2] + a1·y[n-1] + a2·y[n-2]: a1 and a2 carry the sign
// with which they are added.
class CResonator
{
public:
    enum Type
    {
        kResonance = 0,
        kLowPass = 1,
        kBandPass = 2,
        kHighPass = 3,
        kNotch = 4,
        kAllPass = 5,
        kAllPassMix = 6,
        kLowPassMix = 7,
        kResonance2 = 8,
        kLowShelf = 9,
        kHighShelf = 10,
        kPeak = 11,
        kButterworthLowPass = 12,
        kPeak2 = 13,
        kButterworthHighPass = 14,
    };

    // Parameter identifiers.
    enum Parameter
    {
        kType = 0,
        kGain = 1,
        kCutoff = 2,
        kCutoffInHz = 3,
        kQuality = 4,
        kNumParameters = 6,
    };

    static constexpr size_t kTextSize = 64;

    CResonator();
    virtual ~CResonator() = default;

    // A rate below 100 Hz (or not a number) is taken as 44100. The coefficients follow the
    // new rate at once, so a band stays at its frequency.
    virtual void setSampleRate(float rate);
    // Clears the histories.
    virtual void init();
    // Ids above 4 and values that are not finite are ignored; an unchanged value recomputes
    // nothing.
    virtual void setValueNormalized(int id, float v);
    virtual float getValueNormalized(int id) const;
    virtual void getValueDisplayForNormalizedValue(int id, float v, char* text, size_t size = kTextSize) const;
    virtual float convertNormalToRealValue(int id, float v);
    virtual float convertRealToNormalValue(int id, float r);
    virtual float getMinValue(int id);
    virtual float getMaxValue(int id);
    virtual int getNumParameters() { return kNumParameters; }
    virtual void setType(int t);
    virtual int getType() { return type; }
    virtual void setCutoffNormals(float lowest, float highest);
    virtual float getCutoffInHz() { return cutoff; }
    virtual void setCoeff(float v, float q);
    virtual void setCoeffInHz(float hz, float q);
    virtual void getCoeffs(double& a1, double& a2, double& b0, double& b1, double& b2);
    // in and out may be one buffer.
    virtual void processReplacing(float* in, float* out, int count);
    // out := filter(in) + in.
    virtual void process(float* in, float* out, int count);
    virtual float convertValueToHertz(float v) const;
    virtual float convertHertzToNormalizedValue(float hz) const;
    virtual void calcCoeffs();
    virtual void calcZoelzerCoeffs();
    virtual void calcCoeffZ(int t, float hz, float q, float g);
    virtual void processAddSamples(float* in, float* out, int count, double b0, double b1, double b2);
    virtual void processAddLimited(float* in, float* out, int count, double b0, double b1, double b2);
    virtual void processReplacing1Pole(float* in, float* out, int count);
    virtual void processReplacingSamples(float* in, float* out, int count, double b0, double b1, double b2);
    virtual void processReplacingLimited(float* in, float* out, int count, double b0, double b1, double b2);

    // The response at hz, where it is heard: the digital frequency is 2π·hz / rate.
    complex H(float hz);

private:
    template <bool Add, bool Limit>
    void runSection(const float* in, float* out, int count, double n0, double n1, double n2);

public:
    float sampleRate = 44100.0f;
    float angleFactor = float(3.141592653589793 / 44100.0);
    float lowest = 11.562325f;
    float highest = 18794.545f;
    float ratio = 1625.4987f;
    int32_t type = kLowPass;
    // Linear for types 0 to 8; 40 × gain - 20 dB for types 9 to 14.
    float gain = 1.0f;
    float cutoff = 100.0f;
    float quality = 0.0f;
    float F = 0.0f;
    // Double, so a section designed in double (low cutoffs at high rates) keeps its poles;
    // every other section holds the float values of its single-precision design.
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    // The recursion runs in double: at low cutoffs its poles sit so close to 1 that float
    // rounding of the fed-back output grows into an audible error (-47 dB for a 10 Hz shelf
    // at 96 kHz).
    double y1 = 0.0;
    double y2 = 0.0;
    float s = 0.0f;
    float x1 = 0.0f;
    float x2 = 0.0f;
};
