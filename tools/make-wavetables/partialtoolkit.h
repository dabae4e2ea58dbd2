#pragma once

// The spectral toolkit the wavetables are designed with: spectra of up to 63 harmonics, their
// synthesis into the mip levels of a wave, a transform from the time domain, and the waves,
// filters and models the tables are built from.

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

namespace wavetables
{
inline constexpr int kWaveFloats = 256;
inline constexpr int kLevels = 7;
inline constexpr int kTopHarmonic = 63;
inline constexpr int kLevelOffset[kLevels] = {0, 128, 192, 224, 240, 248, 252};
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

using Complex = std::complex<double>;

// x(t) = sum over k of Re(c[k] · e^(i·2π·k·t)), t in cycles; the offset c[0] stays 0.
struct Spectrum
{
    std::array<Complex, kTopHarmonic + 1> c{};

    Complex& operator[](int k) { return c[k]; }
    const Complex& operator[](int k) const { return c[k]; }
};

inline Spectrum operator+(Spectrum a, const Spectrum& b)
{
    for (int k = 1; k <= kTopHarmonic; ++k)
        a[k] += b[k];
    return a;
}

inline Spectrum operator*(Spectrum a, double g)
{
    for (int k = 1; k <= kTopHarmonic; ++k)
        a[k] *= g;
    return a;
}

inline Spectrum lerp(const Spectrum& a, const Spectrum& b, double t)
{
    return a * (1.0 - t) + b * t;
}

template <class F> Spectrum harmonics(F f)
{
    Spectrum s;
    for (int k = 1; k <= kTopHarmonic; ++k)
        s[k] = f(k);
    return s;
}

template <class F> Spectrum filtered(Spectrum s, F response)
{
    for (int k = 1; k <= kTopHarmonic; ++k)
        s[k] *= response(k);
    return s;
}

// The coefficient of a · sin(2π·k·t + phase).
Complex sine(double a, double phase = 0.0);

double clamp01(double x);

double smoothstep(double x);

double gauss(double x, double width);

double frac(double x);

// Position along a table: waves 0..60 are the sweep 0..1; waves 61..63, which "Limit
// Wavetable" keeps out of reach, carry on to a more extreme 1.25.
double sweep(int wave);

// The two tables the limit does not apply to use all 64 waves as one range.
double span(int wave);

// A small deterministic generator, so the tables are the same on every build.
struct Random
{
    uint32_t state;

    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 4294967296.0;
    }
};

// ---- Synthesis ----

using Levels = std::array<double, kWaveFloats>;

Levels synthesize(const Spectrum& s);

double peakOf(const Levels& levels, int from, int to);

double levelZeroPeak(const Spectrum& s);

// Anchors of a morph are brought to one peak first, so no anchor dominates its neighbours.
Spectrum unitPeak(const Spectrum& s);

void fft(std::vector<Complex>& x);

inline constexpr int kCoarse = 4096;
inline constexpr int kFine = 8;
inline constexpr int kCycle = kCoarse * kFine;

// The harmonics of one finely sampled cycle. Averaging runs of fine samples before the
// transform keeps the aliases of a discontinuous shape about 100 dB down; the average's
// own response and delay are divided out.
Spectrum fromCycle(const std::vector<double>& cycle);

template <class F> Spectrum fromTime(F f)
{
    std::vector<double> cycle(kCycle);
    for (int m = 0; m < kCycle; ++m)
        cycle[m] = f(static_cast<double>(m) / kCycle);
    return fromCycle(cycle);
}

// J_n(x) from its integral; the trapezoid rule over a whole period is exact to far below
// float precision for the orders and indices used here.
double bessel(int n, double x);

// sin(c·φ + index·sin(m·φ)) = sum over n of J_n(index) · sin((c + n·m)·φ); sidebands below
// zero fold back with their sign turned.
void addFm(Spectrum& s, double amp, int carrier, int modulator, double index);

// ---- Building blocks ----

Spectrum saw();

Spectrum square();

Spectrum triangle();

// A pulse of height 1 and the given duty.
Spectrum pulse(double width);

Complex lowpass2(double k, double fc, double q);

Complex highpass2(double k, double fc, double q);

Complex bandpass2(double k, double fc, double q);

// A four-pole ladder with feedback: its peak at the cutoff grows towards self-oscillation.
Complex ladder(double k, double fc, double feedback);

// One spectrum per anchor, crossfaded along pos in 0..1 (equal spacing).
Spectrum morph(const std::vector<Spectrum>& anchors, double pos);

double slaveSaw(double phase);

// A hard-synced slave running `ratio` times faster than the master cycle.
template <class F> Spectrum synced(F slave, double ratio)
{
    return fromTime([&](double t) { return slave(frac(ratio * t)); });
}

// A vowel: a source with the given spectral slope through three formant resonators.
struct Vowel
{
    double f1, f2, f3;
};

Spectrum vowel(const std::vector<Vowel>& path, double pos, double f0, double slope, const double bw[3]);

// Drawbars 8', 4', 2 2/3', 2', 1 3/5', 1 1/3' and 1', settings 0..8 at 3 dB a step.
inline constexpr int kDrawbarHarmonic[7] = {1, 2, 3, 4, 5, 6, 8};

double drawbarGain(double setting);

// Tonewheels have no common phase; fixed scattered phases keep the waves from spiking.
double wheelPhase(int harmonic);

Spectrum organ(const double (&bars)[7]);

Spectrum organMorph(const std::vector<std::array<double, 7>>& registrations, double pos);

// A fixed random spectrum: amplitudes and phases drawn once per seed.
Spectrum noiseSpectrum(uint32_t seed, double tilt);

// A plucked string after `periods` trips round its loop: every harmonic loses `loss(k)` per
// trip, so the spectrum of the excitation dulls from the top down.
template <class F> Spectrum plucked(const Spectrum& excitation, F loss, double periods)
{
    return filtered(excitation, [&](int k) { return std::pow(loss(k), periods); });
}
} // namespace wavetables
