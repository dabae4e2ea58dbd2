#pragma once

#include <cstdint>
#include <memory>

class cq7glb;

// One biquad section: y = b0·x + b1·x1 + b2·x2 + a1·y1 + a2·y2 (a1, a2 with the sign they are
// added with), its input and output histories. The recursion runs in double: its poles sit
// close to 1 at low cutoffs, where float rounding of the fed-back values would be amplified
// by up to 1 / F2² (about 90 dB at 96 kHz) into an audible error near DC.
struct cq7biquad
{
    float a1, a2, b0, b1, b2;
    float x1, x2;
    double y1, y2;
};

// What one cutoff and resonance make of the filter: the state-variable coefficient F2 (= 2F)
// and damping, and both stages as biquads. The first stage's biquad has the linear response of
// the state-variable stage that plays it (the notch runs it as written); the second is the
// section of the 24 dB types. The voice's filter and the filter display both take theirs from
// here, so what is drawn is what plays.
struct cq7filtercoeffs
{
    float F, F2, damping;
    cq7biquad stage1, stage2;

    // kind: a cq7filter::Kind below kComb; cutoff and resonance −1..+1; filterScale:
    // cq7glb::filterScale of the rate; scale: the output level.
    static cq7filtercoeffs make(uint64_t kind, bool db24, float cutoff, float resonance, float filterScale,
                                float scale = 1.0f);
    // The magnitude of the linear response at w radians per sample.
    double magnitude(double w, bool db24) const;
};

// A comb's delay line at one cutoff and resonance: the read position taps + 1 − e samples back
// (linear between taps and taps + 1) and the loss of each pass.
struct cq7combcoeffs
{
    uint32_t taps;
    float e;
    float loss;

    static cq7combcoeffs make(float cutoff, float resonance, float combScale);
    // positive: the comb whose loop runs through the DC blocker.
    double magnitude(double w, bool positive) const;
};

// The voice filter: a saturating state-variable filter in low-pass, band-pass, high-pass and
// notch responses at 12 or 24 dB per octave, positive and negative combs, with per-sample
// frequency modulation. Cutoff runs −1..+1 (about 11.6 Hz to 18.8 kHz), resonance −1..+1.
class alignas(64) cq7filter
{
public:
    static constexpr uint32_t kCombSize = 4096; // power of two

    enum Kind : uint64_t
    {
        kOff = 0,
        kLowPass = 1,
        kBandPass = 2,
        kHighPass = 3,
        kNotch = 4,
        kComb = 5,
    };

    // With a delay line of its own for the comb types.
    cq7filter();
    // With the comb's delay line lent by the owner (kCombSize floats), or none: a filter
    // without one (the overdrive's tone filters, which never take a comb type) plays a comb
    // type as off.
    explicit cq7filter(float* combLine);

    void setglb(cq7glb* shared) { glb = shared; }
    // The owner's line from now on (or none); the filter's own, if it had one, goes.
    void setCombLine(float* combLine);
    // typeBytes: the Type row; the Active row is the byte before it. A type above 11 is written
    // back as 0.
    void init(uint8_t* typeBytes);
    // params: working cutoff, resonance and FM amount, clamped in place. in and out may be one
    // buffer.
    void process16(const float* in, float* out, float* params);
    // process16 for a caller that runs the state-variable loops of several filters side by
    // side (cq7filterlanes): 1 when the chunk is left to it with its coefficients computed
    // (low-, band- and high-pass without FM), 0 when it was filtered here.
    int prepare16(float* buffer, float* params)
    {
        if (kind < kLowPass || kind > kHighPass)
        {
            process16(buffer, buffer, params);
            return 0;
        }
        calcCoefficients(params);
        if (fmOn && fmSource != nullptr)
        {
            process16fm(buffer, buffer, params);
            return 0;
        }
        return 1;
    }
    // Without FM and comb.
    void processn(const float* in, float* out, float* params, int n);
    void setScale(float s);

    // Clamps the working cutoff and resonance in place. Inline, as prepare16 is: most chunks
    // of a held note find them where they were, and the call would cost more than the check.
    void calcCoefficients(float* params)
    {
        const float x = clampUnit(params[0]);
        const float r = clampUnit(params[1]);
        params[0] = x;
        params[1] = r;
        if (first || x != cutoff || r != resonance)
            makeCoefficients(x, r);
    }
    // The cutoff one glide step towards x, and the coefficients of it and r.
    void makeCoefficients(float x, float r);
    // Not-a-number takes the bottom of the range.
    static float clampUnit(float v)
    {
        if (!(v >= -1.0f))
            return -1.0f;
        return v > 1.0f ? 1.0f : v;
    }
    void svfn(const float* in, float* out, cq7biquad& bq, int n);
    void filter16(const float* in, float* out, cq7biquad& bq);
    void filtern(const float* in, float* out, cq7biquad& bq, int n);
    // Both stages of a 24 dB type (not comb), in place or not.
    void run24(const float* in, float* out, int n);
    void process16comb(const float* in, float* out, const float* params);
    void process16fm(const float* in, float* out, const float* params);

    uint64_t kind = kOff;
    // 24 dB types; for combs, the positive comb.
    uint8_t db24 = 0;
    uint8_t first = 1;
    float cutoff = 0.0f;
    float resonance = 0.0f;
    float F2 = 0.0f;
    float F = 0.0f;
    float scale = 1.0f;
    const float* fmSource = nullptr;
    uint32_t fmStep = 0;
    uint8_t fmOn = 0;
    // Counts the coefficients made (and the scale set), so that lanes that keep them over
    // several chunks know when to take them again.
    uint32_t coefficientsMade = 0;
    // What a chunk of the lanes reads ends here, within one cache line (the class is
    // aligned to them); the state and what only a change of settings reads follow.
    cq7biquad stage1 = {};
    cq7biquad stage2 = {};
    float low1 = 0.0f;
    float band1 = 0.0f;
    float low2 = 0.0f;
    float band2 = 0.0f;
    float offset = 0.0f;
    uint32_t combPos = 0;
    float combLast = 0.0f;
    float combDc = 0.0f;
    // 0 for a voice's first filter, 1 for its second.
    uint8_t slot = 0;
    cq7glb* glb = nullptr;
    float lastF2 = 0.0f;
    // The state-variable damping, from the resonance.
    float damping = 1.0f;
    // The comb's delay line, kept apart from what every chunk reads. Cleared by init for the
    // comb types, the only ones that read it, and left alone until then: most voices never
    // play a comb, and a line cleared for every filter of every voice would make megabytes of
    // every instance resident at start.
    float* comb = nullptr;

private:
    std::unique_ptr<float[]> ownComb;
};

// The saturator of the state-variable band state: v − v³/4, flat beyond its maximum (the
// clamp to the knee gives the flat part, branch-free).
inline float cq7sat(float v)
{
    constexpr float kKnee = 1.1547005f;
    const float c = v > kKnee ? kKnee : (v < -kKnee ? -kKnee : v);
    // (c·c)·(c/4) rounds as c·c·c/4 does (the quarter is exact) and is one product shorter on
    // the filters' feedback path.
    return c - (c * c) * (c * 0.25f);
}
