/*
 * Filters a voice's samples with a state-variable low, band or high pass, a notch or a tuned comb.
 * init decodes the type byte into kind and db24 and clears the state; process16 then refreshes the
 * coefficients and picks one path: copy, comb, frequency modulation, one stage (svfn) or two
 * (run24). The coefficient makers are separate from the filter's state, so their magnitude
 * functions can evaluate the response of the same settings without running audio. Stage states
 * live in the object between calls and are held in locals inside most loops.
 */
#include "cq7filter.h"

#include "cq7glb.h"

#include <cmath>
#include <complex>
#include <cstring>

namespace
{
// Wrapping by mask needs kCombSize to be a power of two.
constexpr uint32_t kCombMask = cq7filter::kCombSize - 1;

float clampTo(float v, float lo, float hi)
{
    // The negated test also sends NaN to lo, so a bad value does not get into a filter's state.
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

void copyThrough(const float* in, float* out, int n)
{
    // memmove, because the two buffers may overlap without being equal.
    if (in != out && n > 0)
        std::memmove(out, in, sizeof(float) * size_t(n));
}

// A biquad section's recursion as filtern runs it, held in locals for a loop.
struct Section
{
    explicit Section(const cq7biquad& bq)
        : x1(bq.x1), x2(bq.x2), y1(bq.y1), y2(bq.y2), b0(bq.b0), b1(bq.b1), b2(bq.b2), a1(bq.a1), a2(bq.a2)
    {
    }
    // Returns y unlimited but feeds it back held to ±1: a y of 1.5 leaves as 1.5 and is remembered
    // as 1.
    float run(float x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y > 1.0 ? 1.0 : (y < -1.0 ? -1.0 : y);
        return float(y);
    }
    // Writes back the state alone; the coefficients were copied and did not change.
    void store(cq7biquad& bq) const
    {
        bq.x1 = x1;
        bq.x2 = x2;
        bq.y1 = y1;
        bq.y2 = y2;
    }
    float x1, x2;
    double y1, y2;
    const double b0, b1, b2, a1, a2;
};
} // namespace

// Cutoff is exponential: a step of 1 multiplies the frequency by 2^5.33, about 40. w is half the
// resonance's angle per sample, since without damping 2 − F2² equals 2·cos 2w. With the 44.1 kHz
// filterScale of 1464.4967 / 44100, cutoff 0 gives w = 0.0332, about 466 Hz, and cutoff 1 gives
// 1.339, about 18.8 kHz.
cq7filtercoeffs cq7filtercoeffs::make(uint64_t kind, bool db24, float cutoff, float r, float filterScale,
                                      float scale)
{
    cq7filtercoeffs c = {};
    float w = std::exp2(5.3333335f * cutoff) * filterScale;
    // Just below π/2, where 2w reaches half the sample rate; beyond it the sine would fall again
    // and the cutoff with it.
    if (w > 1.57f)
        w = 1.57f;
    const float F = std::sin(w);
    const float F2 = 2.0f * F;
    // Damping falls from 0.484 at r = 0 to −0.031 at r = 1 and crosses zero near r = 0.939, above
    // which the filter oscillates by itself.
    float q = r * -0.5156393412f + 0.4843606588f;
    // Negative damping is made up to 41 times stronger, most at low cutoffs, where F2 is small.
    if (q < 0.0f)
        q = 20.0f * q * (2.0f - F2) + q;
    q *= 2.0f - F2;
    c.F = F;
    c.F2 = F2;
    c.damping = q;

    // The scale applies once per path: in the first stage of the 12 dB types, in the second
    // of the 24 dB ones.
    const float s1 = db24 ? 1.0f : scale;
    const float s2 = scale;
    // These numerators must give the same response as the loops of svfn, which compute theirs from
    // F2 and damping alone. For the low pass they sum to 4F²·s over a denominator of F2² at 0 Hz,
    // so the gain there is s at every cutoff.
    auto numerator = [&](cq7biquad& bq, float s, bool stateVariable)
    {
        const float FF = F * F;
        switch (kind)
        {
        case cq7filter::kLowPass:
            bq.b0 = s * FF;
            bq.b1 = 2.0f * s * FF;
            bq.b2 = s * FF;
            break;
        case cq7filter::kBandPass:
            bq.b0 = s * F2 * (1.0f - F);
            bq.b1 = 0.0f;
            bq.b2 = -s * F2 * (1.0f - F);
            break;
        case cq7filter::kHighPass:
        {
            // The state-variable stage scales its input by 1 − F²; the double real pole of
            // the second section needs (1 − F)² for unity gain at the top.
            const float g = stateVariable ? s * (1.0f - FF) : s * (1.0f - F) * (1.0f - F);
            bq.b0 = g;
            bq.b1 = -2.0f * g;
            bq.b2 = g;
            break;
        }
        default: // notch
            bq.b0 = s;
            bq.b1 = 2.0f * s * (2.0f * FF - 1.0f);
            bq.b2 = s;
            break;
        }
    };
    // Feedback terms are added in the recursion, so their signs are opposite to the usual
    // denominator. The two values follow from the state-variable loop updating band first and then
    // low from the new band; another order there would need other terms here.
    c.stage1.a1 = 2.0f - (F2 * F2 + q * F2);
    c.stage1.a2 = q * F2 - 1.0f;
    numerator(c.stage1, s1, true);
    if (db24)
    {
        // The second stage has two equal real poles at 1 − F2 and no resonance of its own, so r
        // acts through the first stage.
        const float p = 1.0f - F2;
        c.stage2.a1 = 2.0f * p;
        c.stage2.a2 = -p * p;
        numerator(c.stage2, s2, false);
    }
    return c;
}

// w is the angle per sample, 2π·f / rate. This is the linear response: cq7sat, the offset and the
// ±1 limit on the feedback do not appear in it.
double cq7filtercoeffs::magnitude(double w, bool db24) const
{
    const std::complex<double> z1 = std::polar(1.0, -w);
    auto section = [z1](const cq7biquad& bq)
    {
        const std::complex<double> num = double(bq.b0) + (double(bq.b1) + double(bq.b2) * z1) * z1;
        const std::complex<double> den = 1.0 - (double(bq.a1) + double(bq.a2) * z1) * z1;
        return std::abs(num / den);
    };
    return db24 ? section(stage1) * section(stage2) : section(stage1);
}

// The delay in samples is the period of the comb's pitch, so it shrinks as cutoff rises. A
// combScale of 44100 / 880 gives 50.11 samples at cutoff 0, hence 880 Hz for the positive comb;
// cutoff 1 would give 1.24 and is held at 2.
cq7combcoeffs cq7combcoeffs::make(float cutoff, float resonance, float combScale)
{
    float d = std::exp2(-5.3333335f * cutoff) * combScale;
    d = clampTo(d, 2.0f, 4095.0f);
    cq7combcoeffs c;
    c.taps = uint32_t(d);
    // Weight of the nearer of two neighbouring taps: a delay of 50.11 reads tap 50 with 0.89 and
    // tap 51 with 0.11, which averages to the wanted delay.
    c.e = float(c.taps) + 1.0f - d;
    // The loop's gain is 1 − loss: resonance 0 loses 0.25 per pass, 0.5 loses 0.0625 and 1 loses
    // nothing.
    const float h = 0.5f - 0.5f * resonance;
    c.loss = h * h;
    return c;
}

double cq7combcoeffs::magnitude(double w, bool positive) const
{
    using cd = std::complex<double>;
    // One pass through the delay line, including the interpolation between its two taps. Output
    // scale is left out.
    const cd z1 = std::polar(1.0, -w);
    cd delay = std::polar(1.0, -w * double(taps)) * (double(e) + (1.0 - double(e)) * z1);
    const double g = 1.0 - double(loss);
    cd h;
    if (positive)
    {
        delay *= (1.0 - z1) / (1.0 - 0.997 * z1); // the DC blocker in the loop
        h = (1.0 + double(loss) * delay) / (1.0 - g * delay);
    }
    else
        h = (1.0 - double(loss) * delay) / (1.0 + g * delay);
    return std::abs(h);
}

// ownComb takes over the pointer held in comb, so comb must be declared, and so initialised,
// before it. The samples are not cleared until init selects a comb.
cq7filter::cq7filter() : comb(new float[kCombSize]), ownComb(comb) {}

// The line is borrowed: the caller keeps it alive and frees it.
cq7filter::cq7filter(float* combLine) : comb(combLine) {}

// Frees the filter's own line, if it had one. The new line is not cleared here, so init must
// follow before a comb runs on it.
void cq7filter::setCombLine(float* combLine)
{
    comb = combLine;
    ownComb.reset();
}

// Needs the byte before typeBytes to be readable: it is the on switch, and 0 there leaves the
// filter off. A type above 11 is rewritten to 0 in the caller's array.
void cq7filter::init(uint8_t* typeBytes)
{
    ++coefficientsMade;
    first = 1;
    kind = kOff;
    db24 = 0;
    stage1 = {};
    stage2 = {};
    low1 = band1 = low2 = band2 = 0.0f;
    combPos = 0;
    combLast = combDc = 0.0f;
    if (typeBytes == nullptr)
        return;
    if (typeBytes[0] > 11)
        typeBytes[0] = 0;
    if (typeBytes[-1] == 0)
        return;
    const uint8_t t = typeBytes[0];
    // Types come in pairs, the even one being the 24 dB variant: type 4 gives kind 3 with two
    // stages, type 5 kind 3 with one. For the combs the even type selects positive feedback.
    kind = (uint64_t(t) + 2) / 2;
    db24 = (t & 1) == 0;
    if (kind >= kComb)
    {
        if (comb == nullptr)
            kind = kOff;
        else
            std::memset(comb, 0, sizeof(float) * kCombSize);
    }
}

void cq7filter::setScale(float s)
{
    scale = s;
    ++coefficientsMade;
    // Forces the next computation without restarting the cutoff's glide.
    resonance = NAN;
}

// The cutoff glides by a twentieth of the distance per call, which smooths steps in the control:
// from 0.2 toward 0.6 it goes to 0.22, then 0.239. Within 0.01 it lands on the target, and the
// first call after init jumps there. Resonance does not glide.
void cq7filter::makeCoefficients(float x, float r)
{
    if (first || std::fabs(x - cutoff) <= 0.01f)
        cutoff = x;
    else
        cutoff += 0.05f * (x - cutoff);
    first = 0;
    resonance = r;

    const float filterScale = glb != nullptr ? glb->filterScale : 1464.4967f / 44100.0f;
    const cq7filtercoeffs c = cq7filtercoeffs::make(kind, db24 != 0, cutoff, r, filterScale, scale);
    F = c.F;
    F2 = c.F2;
    damping = c.damping;
    lastF2 = F2;
    // Copies the coefficients without the sample history, which has to run on unbroken while the
    // cutoff moves.
    auto take = [](cq7biquad& to, const cq7biquad& from)
    {
        to.a1 = from.a1;
        to.a2 = from.a2;
        to.b0 = from.b0;
        to.b1 = from.b1;
        to.b2 = from.b2;
    };
    take(stage1, c.stage1);
    if (db24)
        take(stage2, c.stage2);
    ++coefficientsMade;
}

// One state-variable stage, or the plain biquad for the notch. Each input is read before its
// output is written, so in and out may be the same buffer.
void cq7filter::svfn(const float* in, float* out, cq7biquad& bq, int n)
{
    if (kind == kNotch)
    {
        filtern(in, out, bq, n);
        return;
    }
    const float f = F2;
    const float q = damping;
    // With two stages the second one's numerator carries the scale.
    const float s = db24 ? 1.0f : scale;
    float low = low1, band = band1, x1 = bq.x1, x2 = bq.x2;
    if (kind == kLowPass)
        for (int i = 0; i < n; ++i)
        {
            const float x = in[i];
            const float u = 0.5f * x1 + 0.25f * (x + x2);
            band = cq7sat(band + f * (u + offset - (q * band + low)));
            low += f * band;
            x2 = x1;
            x1 = x;
            out[i] = low * s;
        }
    else if (kind == kBandPass)
    {
        const float g = 1.0f - 0.5f * f;
        for (int i = 0; i < n; ++i)
        {
            const float x = in[i];
            const float u = (x + x1) * g;
            band = cq7sat(band + f * (u + offset - (q * band + low)));
            low += f * band;
            x2 = x1;
            x1 = x;
            out[i] = band * s;
        }
    }
    else
    {
        const float g = 1.0f - f * f * 0.25f;
        for (int i = 0; i < n; ++i)
        {
            const float x = in[i];
            const float h = x * g + offset - (q * band + low);
            band = cq7sat(band + f * h);
            low += f * band;
            x2 = x1;
            x1 = x;
            out[i] = h * s;
        }
    }
    low1 = low;
    band1 = band;
    bq.x1 = x1;
    bq.x2 = x2;
}

void cq7filter::filter16(const float* in, float* out, cq7biquad& bq)
{
    filtern(in, out, bq, 16);
}

void cq7filter::filtern(const float* in, float* out, cq7biquad& bq, int n)
{
    // The fed-back output is held to ±1, which bounds the section even where its poles sit on
    // or outside the unit circle (self-oscillating notch, the double pole at the top cutoff).
    float x1 = bq.x1, x2 = bq.x2;
    double y1 = bq.y1, y2 = bq.y2;
    const double b0 = bq.b0, b1 = bq.b1, b2 = bq.b2, a1 = bq.a1, a2 = bq.a2;
    for (int i = 0; i < n; ++i)
    {
        const float x = in[i];
        const double y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        out[i] = float(y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y > 1.0 ? 1.0 : (y < -1.0 ? -1.0 : y);
    }
    bq.x1 = x1;
    bq.x2 = x2;
    bq.y1 = y1;
    bq.y2 = y2;
}

// The 24 dB types: both stages in one pass, so that the second stage's recursion overlaps the
// first's instead of waiting for the whole buffer. Each stage computes exactly what svfn and
// filtern compute one after the other.
void cq7filter::run24(const float* in, float* out, int n)
{
    Section second(stage2);
    if (kind == kNotch)
    {
        Section one(stage1);
        for (int i = 0; i < n; ++i)
            out[i] = second.run(one.run(in[i]));
        one.store(stage1);
        second.store(stage2);
        return;
    }
    const float f = F2;
    const float q = damping;
    // No scale appears in these loops, because the numerator of the second stage already holds it.
    const float o = offset;
    float low = low1, band = band1, x1 = stage1.x1, x2 = stage1.x2;
    if (kind == kLowPass)
        for (int i = 0; i < n; ++i)
        {
            const float x = in[i];
            const float u = 0.5f * x1 + 0.25f * (x + x2);
            band = cq7sat(band + f * (u + o - (q * band + low)));
            low += f * band;
            x2 = x1;
            x1 = x;
            out[i] = second.run(low);
        }
    else if (kind == kBandPass)
    {
        const float g = 1.0f - 0.5f * f;
        for (int i = 0; i < n; ++i)
        {
            const float x = in[i];
            const float u = (x + x1) * g;
            band = cq7sat(band + f * (u + o - (q * band + low)));
            low += f * band;
            x2 = x1;
            x1 = x;
            out[i] = second.run(band);
        }
    }
    else
    {
        const float g = 1.0f - f * f * 0.25f;
        for (int i = 0; i < n; ++i)
        {
            const float x = in[i];
            const float h = x * g + o - (q * band + low);
            band = cq7sat(band + f * h);
            low += f * band;
            x2 = x1;
            x1 = x;
            out[i] = second.run(h);
        }
    }
    low1 = low;
    band1 = band;
    stage1.x1 = x1;
    stage1.x2 = x2;
    second.store(stage2);
}

// params holds cutoff, resonance and the modulation amount, in that order. The combs clamp the
// first two in the caller's array.
void cq7filter::process16(const float* in, float* out, float* params)
{
    if (kind == kOff)
    {
        copyThrough(in, out, 16);
        return;
    }
    if (kind >= kComb)
    {
        params[0] = clampUnit(params[0]);
        params[1] = clampUnit(params[1]);
        process16comb(in, out, params);
        return;
    }
    // Has to come before the modulated path too, which starts from F2 and damping.
    calcCoefficients(params);
    if (fmOn && fmSource != nullptr)
    {
        process16fm(in, out, params);
        return;
    }
    if (db24)
        run24(in, out, 16);
    else
        svfn(in, out, stage1, 16);
}

// For blocks of another length than 16. Combs pass their input through unfiltered here, and the
// modulation is not applied.
void cq7filter::processn(const float* in, float* out, float* params, int n)
{
    if (n <= 0)
        return;
    if (kind == kOff || kind >= kComb)
    {
        copyThrough(in, out, n);
        return;
    }
    calcCoefficients(params);
    if (db24)
        run24(in, out, n);
    else
        svfn(in, out, stage1, n);
}

void cq7filter::process16fm(const float* in, float* out, const float* params)
{
    const float a = clampTo(params[2], 0.0f, 1.0f);
    // Depth grows with the cutoff, so the modulation is relative to it. With F2 = 0.1 and an
    // amount of 0.5 it is 1.6: a source of 0.25 moves f to 0.5, one of −0.25 would give −0.3 and
    // is held at 0.
    const float depth = 32.0f * F2 * a;
    const float q = damping;
    // A zero step reads the first source sample for all 16; any other value reads one source
    // sample per output, so the source must then hold 16.
    const uint32_t step = fmStep != 0 ? 1 : 0;
    const uint64_t k = kind;
    const bool twoStages = db24 != 0;

    // One state-variable stage of this filter's kind at coefficient f.
    auto stage = [k, q, this](float x, float f, float& low, float& band, float& x1, float& x2)
    {
        float y;
        if (k == kLowPass || k == kBandPass)
        {
            const float u = k == kLowPass ? 0.5f * x1 + 0.25f * (x + x2) : (x + x1) * (1.0f - 0.5f * f);
            band = cq7sat(band + f * (u + offset - (q * band + low)));
            low += f * band;
            y = k == kLowPass ? low : band;
        }
        else
        {
            const float h = x * (1.0f - f * f * 0.25f) + offset - (q * band + low);
            band = cq7sat(band + f * h);
            low += f * band;
            // The notch is the sum of high and low pass, taken after low has been updated.
            y = k == kHighPass ? h : h + low;
        }
        x2 = x1;
        x1 = x;
        return y;
    };

    for (int i = 0; i < 16; ++i)
    {
        const float m = fmSource[uint32_t(i) * step];
        const float f = clampTo(F2 + depth * m, 0.0f, 1.0f);
        float y = stage(in[i], f, low1, band1, stage1.x1, stage1.x2);
        // Both stages here are resonant state-variable ones; low2 and band2 are the state of the
        // second.
        if (twoStages)
            y = stage(y, f, low2, band2, stage2.x1, stage2.x2);
        out[i] = y * scale;
    }
}

// A delay line with feedback. The output is the input plus the delayed signal, while the line
// stores the input plus that signal reduced by loss, so scale changes the volume and not the
// ringing.
void cq7filter::process16comb(const float* in, float* out, const float* params)
{
    const float x = params[0];
    const float r = params[1];
    const float combScale = glb != nullptr ? glb->combScale : 44100.0f / 880.0f;
    const cq7combcoeffs c = cq7combcoeffs::make(x, r, combScale);
    const uint32_t taps = c.taps;
    const float e = c.e;
    const float loss = c.loss;
    uint32_t pos = combPos;
    if (db24)
    {
        float last = combLast, dc = combDc;
        for (int i = 0; i < 16; ++i)
        {
            // The unsigned subtraction may wrap below zero; the mask still gives the right cell.
            // At least two taps back, this never reads the cell about to be written.
            const float o =
                e * comb[(pos - taps) & kCombMask] + (1.0f - e) * comb[(pos - taps - 1) & kCombMask];
            const float v = clampTo(in[i] + o - loss * o, -1.0f, 1.0f);
            out[i] = (in[i] + o) * scale;
            // A positive loop is strongest at 0 Hz, where a small offset would build up to the
            // limit; this blocker removes it before storing. The factor 0.997 appears in
            // cq7combcoeffs::magnitude as well, and the two must agree.
            dc = 0.997f * dc + (v - last);
            last = v;
            comb[pos] = dc;
            pos = (pos + 1) & kCombMask;
        }
        combLast = last;
        combDc = dc;
    }
    else
        for (int i = 0; i < 16; ++i)
        {
            // Read first: the voice runs the filter in place.
            const float x = in[i];
            // The inverted feedback cancels a constant input instead of building it up, so no
            // blocker is needed. Its peaks lie at odd multiples of half the positive comb's pitch:
            // 440 Hz, 1320 Hz and so on for a delay of 50.11 samples at 44.1 kHz.
            const float o =
                -(e * comb[(pos - taps) & kCombMask] + (1.0f - e) * comb[(pos - taps - 1) & kCombMask]);
            out[i] = (x + o) * scale;
            // Held to ±1 like the positive comb: at full resonance the loop is lossless and
            // would otherwise grow without bound.
            comb[pos] = clampTo(x + o - loss * o, -1.0f, 1.0f);
            pos = (pos + 1) & kCombMask;
        }
    combPos = pos;
}
