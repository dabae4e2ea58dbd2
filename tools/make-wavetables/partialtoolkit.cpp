/*
 * Builds waves as sums of harmonics and renders them to samples. A spectrum is written directly,
 * one coefficient per harmonic, or measured from a sampled cycle by fromCycle, which goes through
 * fft. Filters, morphs and the voice, organ and noise models then work on coefficients alone, and
 * synthesize turns the result into the mip levels from which unitPeak also takes its scale.
 * Nothing is carried between calls except a constant table of unit phasors, so equal arguments
 * give equal results.
 */
#include "partialtoolkit.h"

#include "cq7fft.h"

#include <algorithm>
#include <cmath>

namespace wavetables
{
Complex sine(double a, double phase)
{
    // The factor -i turns the real part of e^(iθ), a cosine, into a sine.
    return Complex(0.0, -a) * std::polar(1.0, phase);
}

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

double smoothstep(double x)
{
    x = clamp01(x);
    return x * x * (3.0 - 2.0 * x);
}

double gauss(double x, double width)
{
    return std::exp(-0.5 * (x / width) * (x / width));
}

double frac(double x)
{
    return x - std::floor(x);
}

double sweep(int wave)
{
    return wave <= 60 ? wave / 60.0 : 1.0 + (wave - 60) / 12.0;
}

double span(int wave)
{
    return wave / 63.0;
}

// ---- Synthesis ----

Levels synthesize(const Spectrum& s)
{
    static const auto unit = []
    {
        std::array<Complex, 128> u;
        for (int i = 0; i < 128; ++i)
            u[i] = std::polar(1.0, kTwoPi * i / 128.0);
        return u;
    }();
    Levels out{};
    for (int level = 0; level < kLevels; ++level)
    {
        const int n = 128 >> level;
        // A level keeps only harmonics below half its sample count: level 0 has 128 samples and
        // harmonics to 63, level 5 has 4 samples and harmonic 1, and level 6 has 2 samples and
        // stays at zero.
        const int top = n / 2 - 1;
        // Shorter levels stride through the same 128-step circle; the mask at the lookup wraps
        // whole turns.
        const int step = 128 / n;
        for (int i = 0; i < n; ++i)
        {
            double acc = 0.0;
            for (int k = 1; k <= top; ++k)
                acc += (s[k] * unit[(k * i * step) & 127]).real();
            out[kLevelOffset[level] + i] = acc;
        }
    }
    return out;
}

double peakOf(const Levels& levels, int from, int to)
{
    double peak = 0.0;
    for (int i = from; i < to; ++i)
        peak = std::max(peak, std::abs(levels[i]));
    return peak;
}

double levelZeroPeak(const Spectrum& s)
{
    return peakOf(synthesize(s), 0, 128);
}

Spectrum unitPeak(const Spectrum& s)
{
    const double peak = levelZeroPeak(s);
    // A silent spectrum has no peak to divide by and comes back unchanged.
    return peak > 0.0 ? s * (1.0 / peak) : s;
}

// Forward, through the engine's own transform.
void fft(std::vector<Complex>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> re(x.size()), im(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        re[i] = x[i].real(), im[i] = x[i].imag();
    ::fft<cq7twiddles::rotation>(re.data(), im.data(), n, -1);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = Complex(re[i], im[i]);
}

Spectrum fromCycle(const std::vector<double>& cycle)
{
    // The cycle must hold at least kCycle samples.
    std::vector<Complex> x(kCoarse);
    for (int n = 0; n < kCoarse; ++n)
    {
        double sum = 0.0;
        for (int j = 0; j < kFine; ++j)
            sum += cycle[n * kFine + j];
        x[n] = sum / kFine;
    }
    fft(x);
    Spectrum s;
    for (int k = 1; k <= kTopHarmonic; ++k)
    {
        // Gain of an 8-sample mean at harmonic k; it is still about 0.9996 at harmonic 63, so
        // dividing by it is harmless.
        const double response = std::sin(kPi * k / kCoarse) / (kFine * std::sin(kPi * k / kCycle));
        // The mean of samples 0 to 7 is centred at 3.5, so each phase is turned back by 3.5 fine
        // samples.
        const double delay = 0.5 * (kFine - 1) / kCycle;
        s[k] = 2.0 * x[k] / (kCoarse * response) * std::polar(1.0, -kTwoPi * k * delay);
    }
    return s;
}

double bessel(int n, double x)
{
    constexpr int kPoints = 256;
    double sum = 0.0;
    for (int j = 0; j < kPoints; ++j)
    {
        const double tau = kTwoPi * j / kPoints;
        sum += std::cos(n * tau - x * std::sin(tau));
    }
    return sum / kPoints;
}

void addFm(Spectrum& s, double amp, int carrier, int modulator, double index)
{
    // Modulator 1 needs the widest range: only n = -63 - carrier reaches h = -63.
    for (int n = -kTopHarmonic - carrier; n <= kTopHarmonic; ++n)
    {
        const int h = carrier + n * modulator;
        // Sidebands at zero are sin(0) and add nothing; those above the top harmonic are dropped.
        if (h == 0 || std::abs(h) > kTopHarmonic)
            continue;
        const double j = amp * bessel(n, index);
        s[std::abs(h)] += sine(h > 0 ? j : -j);
    }
}

// ---- Building blocks ----

Spectrum saw()
{
    return harmonics([](int k) { return sine(1.0 / k); });
}

Spectrum square()
{
    return harmonics([](int k) { return k % 2 ? sine(1.0 / k) : Complex(); });
}

Spectrum triangle()
{
    // Signs alternate over the odd harmonics: 1, -1/9, 1/25.
    return harmonics([](int k) { return k % 2 ? sine(((k / 2) % 2 ? -1.0 : 1.0) / (k * k)) : Complex(); });
}

Spectrum pulse(double width)
{
    return harmonics([width](int k)
                     { return (1.0 - std::polar(1.0, -kTwoPi * k * width)) / Complex(0.0, kPi * k); });
}

Complex lowpass2(double k, double fc, double q)
{
    const double x = k / fc;
    // At k = fc the real part vanishes and the gain is q.
    return 1.0 / Complex(1.0 - x * x, x / q);
}

Complex highpass2(double k, double fc, double q)
{
    const double x = k / fc;
    return -x * x / Complex(1.0 - x * x, x / q);
}

Complex bandpass2(double k, double fc, double q)
{
    const double x = k / fc;
    // The gain at fc is 1 whatever q is, so q sets only the width.
    return Complex(0.0, x / q) / Complex(1.0 - x * x, x / q);
}

Complex ladder(double k, double fc, double feedback)
{
    const Complex g = 1.0 / Complex(1.0, k / fc);
    const Complex g4 = g * g * g * g;
    // The factor 1 + feedback holds the gain at k = 0 to 1. At the cutoff g4 is -1/4, so feedback
    // must stay below 4; 3.6 gives a peak of 11.5.
    return (1.0 + feedback) * g4 / (1.0 + feedback * g4);
}

Spectrum morph(const std::vector<Spectrum>& anchors, double pos)
{
    const double x = clamp01(pos) * static_cast<double>(anchors.size() - 1);
    // Needs two or more anchors. At pos 1 with six anchors x is 5, and the cap picks pair 4 and 5
    // with weight 1.
    const int i = std::min(static_cast<int>(x), static_cast<int>(anchors.size()) - 2);
    return lerp(anchors[i], anchors[i + 1], x - i);
}

double slaveSaw(double phase)
{
    return 1.0 - 2.0 * phase;
}

Spectrum vowel(const std::vector<Vowel>& path, double pos, double f0, double slope, const double bw[3])
{
    const double x = clamp01(pos) * static_cast<double>(path.size() - 1);
    const int i = std::min(static_cast<int>(x), static_cast<int>(path.size()) - 2);
    const double t = x - i;
    // Formants glide in pitch, not in spectrum, so the vowels blend like a voice.
    const double f[3] = {std::exp(std::log(path[i].f1) * (1 - t) + std::log(path[i + 1].f1) * t),
                         std::exp(std::log(path[i].f2) * (1 - t) + std::log(path[i + 1].f2) * t),
                         std::exp(std::log(path[i].f3) * (1 - t) + std::log(path[i + 1].f3) * t)};
    return harmonics(
        [&](int k)
        {
            // Harmonic k lies at k * f0, in the unit of the formants and bandwidths.
            Complex h = sine(std::pow(k, -slope));
            for (int j = 0; j < 3; ++j)
                h *= lowpass2(k * f0, f[j], f[j] / bw[j]);
            return h;
        });
}

double drawbarGain(double setting)
{
    if (setting <= 0.0)
        return 0.0;
    // Setting 8 gives 1. Below 1 the gain fades linearly from about 0.089 to 0, so morphed bars
    // enter without a jump.
    return std::min(setting, 1.0) * std::pow(10.0, (std::max(setting, 1.0) - 8.0) * 0.15);
}

double wheelPhase(int harmonic)
{
    return kTwoPi * frac(0.6180339887 * harmonic * harmonic + 0.31 * harmonic);
}

Spectrum organ(const double (&bars)[7])
{
    Spectrum s;
    for (int i = 0; i < 7; ++i)
        s[kDrawbarHarmonic[i]] += sine(drawbarGain(bars[i]), wheelPhase(kDrawbarHarmonic[i]));
    return s;
}

Spectrum organMorph(const std::vector<std::array<double, 7>>& registrations, double pos)
{
    const double x = clamp01(pos) * static_cast<double>(registrations.size() - 1);
    const int i = std::min(static_cast<int>(x), static_cast<int>(registrations.size()) - 2);
    double bars[7];
    // Settings are blended, not spectra, so levels glide in decibels: halfway from 4 to 8 is 6, a
    // gain of about 0.5.
    for (int j = 0; j < 7; ++j)
        bars[j] = registrations[i][j] + (registrations[i + 1][j] - registrations[i][j]) * (x - i);
    return organ(bars);
}

Spectrum noiseSpectrum(uint32_t seed, double tilt)
{
    // The seed must not be 0, a state the generator never leaves.
    Random r{seed};
    return harmonics(
        [&](int k)
        {
            // Amplitude is drawn before phase, harmonic by harmonic; another order changes the
            // spectrum of every seed.
            const double a = 0.25 + 0.75 * r.next();
            return sine(a * std::pow(k, -tilt), kTwoPi * r.next());
        });
}
} // namespace wavetables
