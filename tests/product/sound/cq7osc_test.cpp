#include "cq7fft.h"
#include "cq7glb.h"
#include "cq7noise.h"
#include "cq7osc.h"
#include "cq7pathtest.h"
#include "cq7tables.h"
#include "signalmeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace
{
using Signal = std::vector<float>;
constexpr double kPi = std::numbers::pi;
constexpr float kRates[] = {44100.0f, 48000.0f, 96000.0f};
// A wavetable whose waves keep a strong fundamental.
constexpr uint32_t kTestWavetable = cq7osc::kFirstWavetable + 9;

// With the default oscillator rows note n plays at pitch (n − 8) / 128, note 69 at 440 Hz.
float notePitch(double note)
{
    return float((note - 8.0) / 128.0);
}

double noteHz(double note)
{
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}

std::unique_ptr<cq7glb> engineAt(float rate)
{
    auto g = std::make_unique<cq7glb>();
    g->setRate(rate);
    return g;
}

struct Voice
{
    float pitch = 0.0f;
    float fm = 0.0f;
    float wave = 0.0f;
    const float* sub = nullptr;
};

// Renders in chunks of 16 after letting the start settle.
Signal render(cq7osc& osc, const Voice& v, size_t samples, int settleChunks = 64)
{
    const float params[3] = {v.pitch, v.fm, v.wave};
    float scratch[16];
    for (int i = 0; i < settleChunks; ++i)
        osc.process16(scratch, params, v.sub);
    Signal out(samples);
    for (size_t i = 0; i + 16 <= samples; i += 16)
        osc.process16(&out[i], params, v.sub);
    return out;
}

size_t chunked(double samples)
{
    return size_t(samples / 16.0) * 16;
}

// ---- Measuring tools.

// The Hann-windowed spectrum at any frequency, in amplitude of a sinusoid.
struct Spectrum
{
    Signal windowed;
    double rate;
    double gain = 0.0;

    Spectrum(const Signal& x, double sampleRate, size_t length = 0)
        : windowed(length ? std::min(length, x.size()) : x.size()), rate(sampleRate)
    {
        const double n = double(windowed.size());
        for (size_t i = 0; i < windowed.size(); ++i)
        {
            const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / n);
            windowed[i] = float(x[i] * w);
            gain += w;
        }
    }

    double bin() const { return rate / double(windowed.size()); }

    std::complex<double> at(double hz) const
    {
        // A rotating phasor, renormalised now and then.
        const double c = std::cos(2.0 * kPi * hz / rate);
        const double sn = -std::sin(2.0 * kPi * hz / rate);
        double tr = 1.0, ti = 0.0, sr = 0.0, si = 0.0;
        const float* x = windowed.data();
        for (size_t i = 0; i < windowed.size(); ++i)
        {
            sr += double(x[i]) * tr;
            si += double(x[i]) * ti;
            const double r = tr * c - ti * sn;
            ti = tr * sn + ti * c;
            tr = r;
            if ((i & 1023) == 1023)
            {
                const double norm = 1.0 / std::sqrt(tr * tr + ti * ti);
                tr *= norm;
                ti *= norm;
            }
        }
        return std::complex<double>(sr, si) * (2.0 / gain);
    }

    double amplitude(double hz) const { return std::abs(at(hz)); }

    // The strongest frequency in lo..hi: a scan at a quarter bin, then a golden section search
    // on the main lobe.
    double peak(double lo, double hi) const
    {
        double best = lo;
        double bestAmplitude = -1.0;
        for (double f = lo; f <= hi; f += bin() / 4.0)
        {
            const double a = amplitude(f);
            if (a > bestAmplitude)
            {
                bestAmplitude = a;
                best = f;
            }
        }
        const double g = (std::sqrt(5.0) - 1.0) / 2.0;
        double a = best - bin() / 4.0;
        double b = best + bin() / 4.0;
        double x1 = b - g * (b - a);
        double x2 = a + g * (b - a);
        double f1 = amplitude(x1);
        double f2 = amplitude(x2);
        for (int i = 0; i < 30; ++i)
        {
            if (f1 > f2)
            {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - g * (b - a);
                f1 = amplitude(x1);
            }
            else
            {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + g * (b - a);
                f2 = amplitude(x2);
            }
        }
        return 0.5 * (a + b);
    }
};

// The strongest frequency within 2 % of a guess: found on the first 8192 samples, refined on
// the whole signal.
double peakHz(const Signal& x, double rate, double guess)
{
    const Spectrum coarse(x, rate, 8192);
    const double near = coarse.peak(guess * 0.98, guess * 1.02);
    const Spectrum fine(x, rate);
    return fine.peak(near - 2.0 * fine.bin(), near + 2.0 * fine.bin());
}

// Half a second resolves far better than a cent: the search is not limited to bins.
Signal renderForPitch(cq7osc& osc, const Voice& v, double rate)
{
    return render(osc, v, chunked(0.5 * rate));
}

// Forward, through the engine's transform.
void fft(std::vector<std::complex<double>>& a)
{
    std::vector<double> re(a.size()), im(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        re[i] = a[i].real(), im[i] = a[i].imag();
    ::fft(re.data(), im.data(), int(a.size()), -1);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = {re[i], im[i]};
}

// Power per bin, 0 to Nyquist, with a 4-term Blackman-Harris window (sidelobes below −92 dB).
std::vector<double> powerSpectrum(const Signal& x)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = 2.0 * kPi * double(i) / double(n);
        a[i] = x[i] * (0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t));
    }
    fft(a);
    std::vector<double> p(n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        p[k] = std::norm(a[k]);
    return p;
}

struct Aliasing
{
    double totalDB;   // all non-harmonic power below the band edge, re the fundamental
    double largestDB; // the strongest non-harmonic bin, re the fundamental's power
};

Aliasing measureAliasing(const Signal& x, double rate, double f0, double bandEdge)
{
    const std::vector<double> p = powerSpectrum(x);
    const double bin = rate / double(x.size());
    // The window's main lobe is four bins either side.
    const double lobe = 5.0 * bin;
    double fundamental = 0.0;
    double other = 0.0;
    double largest = 0.0;
    for (size_t k = 5; k < p.size() && double(k) * bin < bandEdge; ++k)
    {
        const double f = double(k) * bin;
        const double h = std::round(f / f0);
        if (h >= 1.0 && std::fabs(f - h * f0) < lobe)
        {
            if (h == 1.0)
                fundamental += p[k];
            continue;
        }
        other += p[k];
        largest = std::max(largest, p[k]);
    }
    return {powerDb(other / fundamental), powerDb(largest / fundamental)};
}

// The frequency an oscillator of the wave shapes runs at: its 32-bit phase step per sample.
double waveHz(const cq7glb& g, float pitch)
{
    return double(uint32_t(g.increment(pitch))) * g.sampleRate / 0x1p32;
}
} // namespace

TEST(Cq7oscPitch, NotesPlayAtEqualTemperamentAtEveryRate)
{
    const struct
    {
        uint32_t shape;
        float wave;
    } shapes[] = {{cq7osc::kSaw, 0.0f}, {cq7osc::kPulse, 1.0f}, {kTestWavetable, -1.0f}};
    const int notes[] = {24, 45, 69, 93, 108};
    for (float rate : kRates)
    {
        const auto g = engineAt(rate);
        for (const auto& s : shapes)
        {
            for (int note : notes)
            {
                cq7osc osc(g.get());
                osc.setshape(s.shape, false);
                const double hz = peakHz(renderForPitch(osc, {notePitch(note), 0.0f, s.wave}, rate), rate, noteHz(note));
                EXPECT_NEAR(cents(hz, noteHz(note)), 0.0, 1.0) << rate << " shape " << s.shape << " note " << note;
            }
        }
    }
}

TEST(Cq7oscBandLimit, SawAndTriangleKeepNonHarmonicPowerLow)
{
    // The sets are read with linear interpolation, whose images are the non-harmonic part:
    // strongest for the many-harmonic saw of low notes. Measured below 20 kHz; at 44.1 kHz the
    // sets' top partials (up to 23.7 kHz) fold to 20.4 kHz and above by design. The top level
    // keeps the fundamental alone, so even note 127 folds nothing back.
    const struct
    {
        uint32_t shape;
        double totalDB;
        double largestDB;
    } limits[] = {{cq7osc::kSaw, -48.0, -72.0}, {cq7osc::kTriangle, -80.0, -90.0}};
    const struct
    {
        float rate;
        int topNote;
    } rates[] = {{44100.0f, 127}, {48000.0f, 127}, {96000.0f, 127}};
    const int notes[] = {24, 36, 48, 60, 72, 84, 96, 108, 120, 124, 126, 127};
    for (const auto& r : rates)
    {
        const auto g = engineAt(r.rate);
        for (const auto& l : limits)
        {
            for (int note : notes)
            {
                if (note > r.topNote)
                    continue;
                cq7osc osc(g.get());
                osc.setshape(l.shape, false);
                const float pitch = notePitch(note);
                const Signal x = render(osc, {pitch}, 32768);
                const Aliasing a = measureAliasing(x, r.rate, waveHz(*g, pitch), 20000.0);
                EXPECT_LT(a.totalDB, l.totalDB) << r.rate << " shape " << l.shape << " note " << note;
                EXPECT_LT(a.largestDB, l.largestDB) << r.rate << " shape " << l.shape << " note " << note;
            }
        }
    }
}

TEST(Cq7oscBandLimit, SawAndTriangleSoundUpToTheTopPitch)
{
    const auto g = engineAt(44100.0f);
    for (uint32_t shape : {cq7osc::kSaw, cq7osc::kTriangle})
    {
        cq7osc reference(g.get());
        reference.setshape(shape, false);
        const double level = rms(render(reference, {notePitch(69)}, 4096));
        // 8.4 kHz, note 127 and the top of the pitch range.
        for (float pitch : {0.875f, notePitch(127), 1.0f})
        {
            cq7osc osc(g.get());
            osc.setshape(shape, false);
            EXPECT_GT(rms(render(osc, {pitch}, 4096)), 0.3 * level) << shape << " " << pitch;
        }
    }
}

TEST(Cq7oscPulse, WidthSetsTheDuty)
{
    // The share of samples above zero: the leaky integrator keeps the high part positive and
    // the low part negative. At 55 Hz a period is 802 samples, so the edges' own spread of a
    // sample or two stays below 0.3 %.
    const struct
    {
        float width;
        double duty;
    } cases[] = {{0.2f, 0.02}, {0.5f, 0.125}, {0.8f, 0.32}, {0.9f, 0.405}, {0.985f, 0.4851},
                 {0.99f, 0.5},  {1.0f, 0.5},   {3.0f, 0.5}};
    const auto g = engineAt(44100.0f);
    for (const auto& c : cases)
    {
        cq7osc osc(g.get());
        osc.setshape(cq7osc::kPulse, false);
        const Signal x = render(osc, {notePitch(33), 0.0f, c.width}, 88200, 256);
        const double high = double(std::count_if(x.begin(), x.end(), [](float v) { return v > 0.0f; }));
        EXPECT_NEAR(high / double(x.size()), c.duty, 0.003) << c.width;
    }
}

TEST(Cq7oscPulse, WidthZeroIsAThinPulseNotSilence)
{
    const auto g = engineAt(44100.0f);
    cq7osc osc(g.get());
    osc.setshape(cq7osc::kPulse, false);
    const Signal x = render(osc, {notePitch(33), 0.0f, 0.0f}, 88200, 256);
    const double high = double(std::count_if(x.begin(), x.end(), [](float v) { return v > 0.0f; }));
    EXPECT_GT(high, 0.0);
    EXPECT_LT(high / double(x.size()), 0.01);
    const Spectrum s(x, 44100.0);
    // A one-sample pulse of height 0.25 every 802 samples: 6e-4 at the fundamental.
    EXPECT_GT(s.amplitude(noteHz(33)), 4e-4);
}

TEST(Cq7oscPulse, SquareHasNoEvenHarmonics)
{
    for (float rate : {44100.0f, 96000.0f})
    {
        const auto g = engineAt(rate);
        for (float width : {0.99f, 1.0f})
        {
            for (int note : {45, 69, 93})
            {
                cq7osc osc(g.get());
                osc.setshape(cq7osc::kPulse, false);
                const Signal x = render(osc, {notePitch(note), 0.0f, width}, chunked(rate), 256);
                const Spectrum s(x, rate);
                const double f = peakHz(x, rate, noteHz(note));
                const double fundamental = s.amplitude(f);
                EXPECT_LT(20.0 * std::log10(s.amplitude(2.0 * f) / fundamental), -60.0) << rate << " " << note;
                EXPECT_LT(20.0 * std::log10(s.amplitude(4.0 * f) / fundamental), -60.0) << rate << " " << note;
                EXPECT_GT(20.0 * std::log10(s.amplitude(3.0 * f) / fundamental), -12.0) << rate << " " << note;
            }
        }
    }
}

TEST(Cq7oscSub, DivisionGivesTheOctaveBelow)
{
    const float rate = 48000.0f;
    const auto g = engineAt(rate);
    const int note = 81; // 880 Hz
    for (uint32_t shape : {cq7osc::kPulse, cq7osc::kSaw, kTestWavetable})
    {
        for (int division = 0; division <= 3; ++division)
        {
            const float sub[2] = {float(division) * 0.25f, 1.0f};
            cq7osc osc(g.get());
            osc.setshape(shape, false);
            const Signal x = render(osc, {notePitch(note), 0.0f, 0.5f, sub}, chunked(rate), 1024);
            const Spectrum s(x, rate);
            const double expected = noteHz(note) / double(2 << division);
            const double hz = peakHz(x, rate, expected);
            EXPECT_NEAR(cents(hz, expected), 0.0, 1.0) << shape << " division " << division;
            const double level = s.amplitude(hz);
            EXPECT_GT(level, 0.05) << shape << " division " << division;
            // A square has no even harmonics, so an octave lower there is nothing.
            EXPECT_LT(s.amplitude(0.5 * hz), 1e-3 * level) << shape << " division " << division;
        }
    }
}

TEST(Cq7oscSync, FollowerTakesThePeriodOfOscillatorThree)
{
    const float rate = 44100.0f;
    const auto g = engineAt(rate);
    const double masterNote = 57;   // 220 Hz
    const double followerNote = 62; // a ratio of 1.335, no harmonic of the master
    const struct
    {
        uint32_t master;
        uint32_t follower;
    } cases[] = {{cq7osc::kSaw, cq7osc::kSaw},   {cq7osc::kSaw, cq7osc::kPulse},
                 {cq7osc::kPulse, cq7osc::kSaw}, {cq7osc::kPulse, cq7osc::kPulse},
                 {cq7osc::kSine, kTestWavetable}, {cq7osc::kTriangle, cq7osc::kSine}};
    for (const auto& c : cases)
    {
        for (uint8_t syncFlag : {uint8_t(1), uint8_t(0)})
        {
            cq7osc master(g.get());
            cq7osc follower(g.get());
            master.setshape(c.master, false);
            follower.setshape(c.follower, false);
            follower.sync = syncFlag;
            const float masterParams[3] = {notePitch(masterNote), 0.0f, 1.0f};
            const float followerParams[3] = {notePitch(followerNote), 0.0f, 0.5f};
            Signal x(chunked(rate));
            float scratch[16];
            for (size_t i = 0; i < x.size(); i += 16)
            {
                // As a voice renders: oscillator 3, then oscillator 2.
                g->syncMarkCount = 0;
                master.process16(scratch, masterParams, nullptr);
                follower.process16(&x[i], followerParams, nullptr);
            }
            const Spectrum s(x, rate);
            const double own = noteHz(followerNote);
            const double imposed = noteHz(masterNote);
            const double expected = syncFlag ? imposed : own;
            const double other = syncFlag ? own : imposed;
            const double hz = peakHz(x, rate, expected);
            EXPECT_NEAR(cents(hz, expected), 0.0, 1.0) << c.master << " > " << c.follower << " sync " << int(syncFlag);
            EXPECT_LT(s.amplitude(other), 0.01 * s.amplitude(hz)) << c.master << " > " << c.follower << " sync " << int(syncFlag);
        }
    }
}

TEST(Cq7oscStartPhase, StartphaseSetsThePlaceInTheCycle)
{
    // Startphase s starts (s − 1) / 126 of a cycle in: the fundamental's phase leads that of
    // Startphase 1 by as much.
    const float rate = 48000.0f;
    const auto g = engineAt(rate);
    const float pitch = notePitch(57);
    for (uint32_t shape : {cq7osc::kSaw, cq7osc::kPulse, kTestWavetable})
    {
        auto phaseAt = [&](int32_t startphase, double hz) {
            cq7osc osc(g.get());
            osc.setshape(shape, false);
            osc.initpw(startphase, 0.8f, pitch);
            return std::arg(Spectrum(render(osc, {pitch, 0.0f, 0.8f}, chunked(0.5 * rate), 0), rate).at(hz));
        };
        cq7osc probe(g.get());
        probe.setshape(shape, false);
        const double hz = peakHz(render(probe, {pitch, 0.0f, 0.8f}, chunked(0.5 * rate)), rate, noteHz(57));
        const double reference = phaseAt(1, hz);
        for (int32_t s : {2, 32, 64, 96, 127})
        {
            const double lead = std::remainder(phaseAt(s, hz) - reference - 2.0 * kPi * (s - 1) / 126.0, 2.0 * kPi);
            EXPECT_NEAR(lead, 0.0, 0.01) << shape << " startphase " << s;
        }
    }
}

TEST(Cq7oscShape, OffIsExactSilenceAndLeavesNoSyncMarks)
{
    const auto g = engineAt(44100.0f);
    cq7osc off(g.get());
    off.setshape(cq7osc::kOff, false);
    cq7osc free(g.get());
    cq7osc follower(g.get());
    free.setshape(cq7osc::kSaw, false);
    follower.setshape(cq7osc::kSaw, false);
    follower.sync = 1;
    const float params[3] = {notePitch(60), 1.0f, 0.5f};
    const float followerParams[3] = {notePitch(67), 0.0f, 0.0f};
    const float sub[2] = {0.25f, 1.0f};
    const float source[16] = {1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1};
    off.fmSource = source;
    off.fmStep = 1;
    for (int chunk = 0; chunk < 256; ++chunk)
    {
        float out[16];
        float a[16];
        float b[16];
        for (int k = 0; k < 16; ++k)
            g->syncMark[k] = 100;
        g->syncMarkCount = 16;
        off.process16(out, params, sub);
        for (float v : out)
            ASSERT_EQ(v, 0.0f);
        ASSERT_EQ(g->syncMarkCount, 0);
        // A follower behind a silent oscillator 3 runs free.
        follower.process16(a, followerParams, nullptr);
        free.process16(b, followerParams, nullptr);
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ(a[k], b[k]);
    }
}

TEST(Cq7oscShape, ExtremeShapesPitchesAndModulationStaySafe)
{
    // Every shape byte, the ends of the pitch range and beyond, and modulation far outside its
    // range: each render stays finite (the sanitizers watch the table reads).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float pitches[] = {-1.0f, -0.96f, 1.0f, -5.0f, 5.0f, nan};
    const struct
    {
        float fm;
        float wave;
        float source;
    } drives[] = {{0.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 2.0f, -1e6f}, {4.0f, -3.0f, 1e6f}, {nan, nan, nan}};
    const float sub[2] = {9.0f, 1.0f};
    for (float rate : {22050.0f, 44100.0f, 192000.0f})
    {
        const auto g = engineAt(rate);
        for (uint32_t shape = 0; shape < 256; shape += shape < 80 ? 1 : 47)
        {
            for (float pitch : pitches)
            {
                for (const auto& d : drives)
                {
                    cq7osc osc(g.get());
                    osc.setshape(shape, true);
                    osc.setBrilliance(shape % 2 ? 1.0f : 0.3f);
                    float source[16];
                    std::fill(source, source + 16, d.source);
                    osc.fmSource = source;
                    osc.fmStep = shape % 3 == 0 ? 0 : 1;
                    osc.sync = shape % 5 == 0;
                    osc.initpw(int32_t(shape % 130), d.wave, pitch);
                    const Signal x = render(osc, {pitch, d.fm, d.wave, sub}, 256, 8);
                    const bool finite = std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
                    ASSERT_TRUE(finite) << rate << " shape " << shape << " pitch " << pitch << " fm " << d.fm;
                }
            }
        }
    }
}

// Without FM or marks a wavetable chunk is read eight samples at a time on the wider paths. Over
// every mip level (high notes read small levels, whose windows run past the end into the copied
// tail), a blend of two waves and one wave alone, and the cycle ends a sub-oscillator hears,
// each path plays what the baseline plays, to the bit.
TEST(Cq7oscWavetable, ChunksPlayOnEveryPathAsOnTheBaseline)
{
    const struct
    {
        float pitch;
        float wave;
        bool sub;
    } cases[] = {
        {-1.0f, 0.3f, false},       {notePitch(30), 0.0f, true}, {notePitch(57), 0.3f, false},
        {notePitch(81), -0.55f, true}, {notePitch(100), 0.9f, false}, {notePitch(120), 1.0f, true},
        {1.0f, 0.3f, true},
    };
    const float sub[2] = {0.25f, 0.5f};
    auto renderOn = [&](cq7isa path, float pitch, float wave, bool withSub, bool& chosen)
    {
        const PathScope scope(path);
        chosen = scope.chosen;
        const auto g = engineAt(48000.0f);
        cq7osc osc(g.get());
        osc.setshape(kTestWavetable, false);
        const float params[3] = {pitch, 0.0f, wave};
        std::vector<uint32_t> bits;
        for (int chunk = 0; chunk < 48; ++chunk)
        {
            float out[16];
            osc.process16(out, params, withSub ? sub : nullptr);
            for (float x : out)
                bits.push_back(std::bit_cast<uint32_t>(x));
            bits.push_back(osc.phase);
        }
        return bits;
    };
    for (cq7isa path : {kIsaAvx2, kIsaAvx512})
        for (const auto& c : cases)
        {
            bool chosen = false;
            const auto wide = renderOn(path, c.pitch, c.wave, c.sub, chosen);
            if (!chosen)
                continue;
            bool baseline = false;
            const auto reference = renderOn(kIsaBaseline, c.pitch, c.wave, c.sub, baseline);
            ASSERT_TRUE(baseline);
            EXPECT_TRUE(wide == reference) << cq7isaName(path) << " pitch " << c.pitch << " wave " << c.wave;
        }
}

TEST(Cq7oscWavetable, LimitStopsAtWaveSixtyExceptOnTheFirstTwoTables)
{
    const auto g = engineAt(44100.0f);
    const Voice note{notePitch(57)};
    auto renderWave = [&](uint32_t shape, bool limit, float wave) {
        cq7osc osc(g.get());
        osc.setshape(shape, limit);
        Voice v = note;
        v.wave = wave;
        return render(osc, v, 2048, 0);
    };
    // The Wave destination for a wave number, played alone.
    auto position = [](int wave) { return float(wave - 32) / 32.0f; };
    const struct
    {
        uint32_t shape;
        bool limit;
        float wave;
        int plays;
    } cases[] = {
        {cq7osc::kFirstWavetable + 2, true, 1.0f, 60},   {cq7osc::kFirstWavetable + 2, true, 0.95f, 60},
        {cq7osc::kFirstWavetable + 2, true, 3.0f, 60},   {cq7osc::kFirstWavetable + 2, false, 1.0f, 63},
        {cq7osc::kFirstWavetable + 2, false, 3.0f, 63},  {cq7osc::kLastWavetable, true, 1.0f, 60},
        {cq7osc::kFirstWavetable, true, 1.0f, 63},       {cq7osc::kFirstWavetable + 1, true, 1.0f, 63},
        {cq7osc::kFirstWavetable + 1, true, -1.5f, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(renderWave(c.shape, c.limit, c.wave) == renderWave(c.shape, false, position(c.plays)))
            << c.shape << " limit " << c.limit << " wave " << c.wave;
    }
    // The cases tell waves apart.
    for (uint32_t shape : {cq7osc::kFirstWavetable + 2, cq7osc::kLastWavetable, cq7osc::kFirstWavetable + 1})
        EXPECT_FALSE(renderWave(shape, false, position(60)) == renderWave(shape, false, position(63))) << shape;
}

TEST(Cq7oscWave, ChunksMatchTheSampleLoopToTheBit)
{
    // Entries that all differ, so that a lane reading another lane's place shows.
    std::vector<float> table(kWaveTableSize + 1);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = float(std::sin(double(i) * 0.377) + double(i) * 1e-4);
    const float* set[128];
    std::fill(set, set + 128, table.data());
    const float* intp = getTables().Intp;

    // The step per sample as the oscillator takes it from the engine's rows.
    auto stepAt = [](const cq7glb& g, float pitch) {
        const float increment = g.increment(pitch);
        return !(increment > 1.0f) ? 1u : increment < 0x1p31f ? uint32_t(increment) : 0x7FFFFFFFu;
    };
    const struct
    {
        float rate;
        float pitch;
        // The phase before the first chunk, as steps short of a wrap (0: phase 0).
        uint32_t stepsToWrap;
        float brilliance;
        // Whether a follower hears the cycle ends (else they leave no marks).
        bool heard = true;
        // The sample before the first chunk.
        float previous = 0.0f;
    } cases[] = {
        {48000.0f, notePitch(57), 0, 0.2f},
        {48000.0f, notePitch(57), 16, 0.2f},        // the wrap on the last sample of the chunk
        {48000.0f, notePitch(57), 16, 0.0f},        // no brilliance: the samples are the reads
        // No brilliance after a sample that is not finite: the step still takes it.
        {48000.0f, notePitch(57), 0, 0.0f, true, std::numeric_limits<float>::infinity()},
        {48000.0f, notePitch(57), 0, 0.0f, false, std::numeric_limits<float>::quiet_NaN()},
        {44100.0f, notePitch(120), 1, 1.0f},        // a wrap every few samples
        {22050.0f, 1.0f, 16, 0.5f},                 // the largest step: a wrap every other sample
        {192000.0f, -1.0f, 0, 0.0f},                // the smallest step
        {44100.0f, notePitch(120), 1, 1.0f, false}, // wraps that nothing hears
        {22050.0f, 1.0f, 16, 0.5f, false},
    };
    // Four samples at a time, eight on the AVX2 path and sixteen on the AVX-512 path.
    for (cq7isa path : {kIsaBaseline, kIsaAvx2, kIsaAvx512})
        for (const auto& c : cases)
        {
            const PathScope chosen(path);
            if (!chosen.chosen)
                continue;
            const auto g = engineAt(c.rate);
            const uint32_t step = stepAt(*g, c.pitch);
            cq7osc osc(g.get());
            osc.setshape(cq7osc::kSaw, false);
            osc.setBrilliance(c.brilliance);
            osc.marksHeard = c.heard;
            osc.waveSet = set;
            osc.phase = c.stepsToWrap ? 0u - c.stepsToWrap * step + 1u : 0u;
            osc.lastSample = c.previous;
            uint32_t phase = osc.phase;
            float previous = osc.lastSample;
            const float params[3] = {c.pitch, 0.0f, 0.0f};
            for (int chunk = 0; chunk < 64; ++chunk)
            {
                float out[16];
                osc.process16(out, params, nullptr);
                int32_t marks[16] = {};
                int32_t count = 0;
                for (int k = 0; k < 16; ++k)
                {
                    const uint32_t before = phase;
                    phase += step;
                    if (phase < before && c.heard)
                    {
                        // A wrap marks where in the sample the cycle ended, for the follower.
                        marks[k] = 256 - int32_t((uint64_t(phase) << 8) / step);
                        ++count;
                    }
                    const uint32_t i = phase >> 21;
                    const float s = table[i] + (table[i + 1] - table[i]) * intp[(phase >> 13) & 255];
                    const float expected = s + (s - previous) * osc.brilliance;
                    previous = s;
                    ASSERT_EQ(std::bit_cast<uint32_t>(out[k]), std::bit_cast<uint32_t>(expected))
                        << cq7isaName(path) << " rate " << c.rate << " pitch " << c.pitch << " chunk " << chunk
                        << " sample " << k;
                    ASSERT_EQ(g->syncMark[k], marks[k])
                        << "rate " << c.rate << " chunk " << chunk << " sample " << k;
                }
                ASSERT_EQ(g->syncMarkCount, count) << "rate " << c.rate << " chunk " << chunk;
                ASSERT_EQ(osc.phase, phase);
                if (chunk == 0 && c.stepsToWrap > 0 && c.heard)
                {
                    EXPECT_GT(marks[c.stepsToWrap - 1], 0)
                        << "rate " << c.rate << ": the case wraps where it says";
                }
            }
        }
}

// A chunk at the pitch of the one before takes its step and table again, but only while the
// rate and the shape stay: a new rate steps at the new rate at once, a new shape reads its
// own set.
TEST(Cq7oscWave, TheStepFollowsTheRateAndTheShapeAtAnUnchangedPitch)
{
    const auto g = engineAt(48000.0f);
    cq7osc osc(g.get());
    osc.setshape(cq7osc::kSaw, false);
    const float params[3] = {notePitch(69), 0.0f, 0.0f};
    float out[16];
    const auto advance = [&]
    {
        const uint32_t before = osc.phase;
        osc.process16(out, params, nullptr);
        return osc.phase - before;
    };
    const auto stepAt = [&] { return 16u * uint32_t(g->increment(params[0])); };
    advance();
    EXPECT_EQ(advance(), stepAt());
    g->setRate(96000.0f);
    EXPECT_EQ(advance(), stepAt()) << "the new rate at once";
    // A sine at the same pitch and phase plays the sine's samples, not the saw's.
    const uint32_t phase = osc.phase;
    osc.process16(out, params, nullptr);
    const std::vector<float> saw(out, out + 16);
    osc.setshape(cq7osc::kSine, false);
    osc.phase = phase;
    osc.process16(out, params, nullptr);
    EXPECT_NE(std::vector<float>(out, out + 16), saw);
}

TEST(Cq7oscWave, AFollowerWithoutEdgesPlaysWhatAFreeOscillatorPlays)
{
    // The follower takes its marks sample by sample even when the master left none; the free
    // oscillator takes its whole chunk at once. Both must give the same samples to the bit.
    const uint32_t shapes[] = {cq7osc::kSaw, cq7osc::kTriangle, cq7osc::kSine, kTestWavetable, cq7osc::kLastWavetable};
    const float pitches[] = {-0.5f, notePitch(40), notePitch(100), notePitch(125), 1.0f};
    const float waves[] = {0.3f, -1.0f, 1.0f};
    for (float rate : {48000.0f, 22050.0f})
    {
        const auto g = engineAt(rate);
        for (uint32_t shape : shapes)
            for (float pitch : pitches)
                for (float wave : waves)
                    for (float brilliance : {0.0f, 0.6f})
                    {
                        cq7osc free(g.get());
                        cq7osc follower(g.get());
                        for (cq7osc* o : {&free, &follower})
                        {
                            o->setshape(shape, false);
                            o->setBrilliance(brilliance);
                            o->initpw(int32_t(shape * 7 % 127) + 1, 0.0f, pitch);
                        }
                        follower.sync = 1;
                        const float params[3] = {pitch, 0.0f, wave};
                        for (int chunk = 0; chunk < 24; ++chunk)
                        {
                            float a[16];
                            float b[16];
                            free.process16(a, params, nullptr);
                            std::fill(std::begin(g->syncMark), std::end(g->syncMark), 0);
                            g->syncMarkCount = 1;
                            follower.process16(b, params, nullptr);
                            for (int k = 0; k < 16; ++k)
                                ASSERT_EQ(std::bit_cast<uint32_t>(a[k]), std::bit_cast<uint32_t>(b[k]))
                                    << "rate " << rate << " shape " << shape << " pitch " << pitch << " wave "
                                    << wave << " brilliance " << brilliance << " chunk " << chunk << " sample " << k;
                            ASSERT_EQ(free.phase, follower.phase);
                        }
                    }
    }
}

namespace
{
// Average power per octave band, in dB, from 64 Hann-windowed blocks.
std::vector<double> octaveBands(float colour, double rate, double lowest, int bands)
{
    constexpr size_t kBlock = 4096;
    cq7noise::resetRegister();
    cq7noise noise;
    std::vector<double> power(kBlock / 2, 0.0);
    float chunk[16];
    for (int settle = 0; settle < 256; ++settle)
        noise.process16(chunk, colour);
    for (int block = 0; block < 64; ++block)
    {
        std::vector<std::complex<double>> a(kBlock);
        for (size_t i = 0; i < kBlock; i += 16)
        {
            noise.process16(chunk, colour);
            for (size_t k = 0; k < 16; ++k)
                a[i + k] = chunk[k] * (0.5 - 0.5 * std::cos(2.0 * kPi * double(i + k) / kBlock));
        }
        fft(a);
        for (size_t k = 0; k < kBlock / 2; ++k)
            power[k] += std::norm(a[k]);
    }
    std::vector<double> out;
    const double bin = rate / kBlock;
    for (int b = 0; b < bands; ++b)
    {
        const double lo = lowest * std::exp2(b);
        double sum = 0.0;
        int count = 0;
        for (size_t k = 1; k < power.size(); ++k)
        {
            const double f = double(k) * bin;
            if (f >= lo && f < 2.0 * lo)
            {
                sum += power[k];
                ++count;
            }
        }
        out.push_back(powerDb(sum / count));
    }
    return out;
}

// Least-squares slope in dB per octave.
double slope(const std::vector<double>& bands)
{
    const double n = double(bands.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < bands.size(); ++i)
    {
        sx += double(i);
        sy += bands[i];
        sxx += double(i) * double(i);
        sxy += double(i) * bands[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}
} // namespace

TEST(Cq7noise, ColourSetsTheSpectralSlope)
{
    const double rate = 44100.0;
    // Colour 0.5: white, 172 Hz to 22 kHz.
    const std::vector<double> white = octaveBands(0.5f, rate, 172.0, 7);
    const auto [lo, hi] = std::minmax_element(white.begin(), white.end());
    EXPECT_LT(*hi - *lo, 2.0);
    EXPECT_NEAR(slope(white), 0.0, 0.3);

    // Colour 0: a one-pole low pass near 17.5 Hz, so −6 dB per octave well above it.
    EXPECT_NEAR(slope(octaveBands(0.0f, rate, 172.0, 6)), -6.0, 0.5);

    // Colour 1: a first difference, +6 dB per octave well below Nyquist.
    EXPECT_NEAR(slope(octaveBands(1.0f, rate, 86.0, 6)), 6.0, 0.5);
}

TEST(Cq7noise, InstancesDrawFromOneRegister)
{
    float a[16];
    float b[16];
    float again[16];
    cq7noise::resetRegister(0x12345678u);
    cq7noise first;
    cq7noise second;
    first.process16(a, 0.5f);
    second.process16(b, 0.5f);
    cq7noise::resetRegister(0x12345678u);
    cq7noise third;
    third.process16(again, 0.5f);
    EXPECT_TRUE(std::equal(a, a + 16, again));
    EXPECT_FALSE(std::equal(a, a + 16, b));
}

TEST(Cq7noise, ConcurrentInstancesStayWhite)
{
    // Engines on two audio threads share the register; each still gets full-scale noise.
    auto play = [](double* level) {
        cq7noise noise;
        float chunk[16];
        double sum = 0.0;
        for (int i = 0; i < 4096; ++i)
        {
            noise.process16(chunk, 0.5f);
            for (float v : chunk)
                sum += double(v) * v;
        }
        *level = sum / (4096.0 * 16.0);
    };
    double levels[2] = {};
    std::thread other(play, &levels[1]);
    play(&levels[0]);
    other.join();
    for (double level : levels)
        EXPECT_NEAR(level, 1.1, 0.1);
}

// Oscillators whose plain chunks nobody's marks or sub-oscillator hear, rendered together,
// play what each plays on its own, to the bit; one whose sub sounds is not taken.
TEST(Cq7oscWave, PlainWavesTogetherPlayWhatEachPlaysAlone)
{
    for (cq7isa path : {kIsaBaseline, kIsaAvx2, kIsaAvx512})
    {
        const PathScope chosen(path);
        if (!chosen.chosen)
            continue;
        const auto g = engineAt(48000.0f);
        cq7osc alone[3] = {cq7osc(g.get()), cq7osc(g.get()), cq7osc(g.get())};
        const uint32_t shapes[3] = {cq7osc::kSaw, cq7osc::kTriangle, cq7osc::kSine};
        const float params[3][3] = {{notePitch(45), 0.0f, 0.0f}, {notePitch(64), 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
        const float noSub[2] = {0.0f, 0.0f};
        const float sub[2] = {0.25f, 0.5f};
        for (int k = 0; k < 3; ++k)
        {
            alone[k].setshape(shapes[k], false);
            alone[k].setBrilliance(0.3f * float(k));
            alone[k].marksHeard = 0;
            alone[k].phase = 0x12345678u * uint32_t(k + 1);
        }
        cq7osc together[3] = {alone[0], alone[1], alone[2]};
        cq7osc* oscs[3] = {&together[0], &together[1], &together[2]};
        for (int chunk = 0; chunk < 40; ++chunk)
        {
            float a[3][16];
            float t[3][16];
            float* outs[3] = {t[0], t[1], t[2]};
            bool quiet = true;
            for (int k = 0; k < 3; ++k)
                quiet = quiet && together[k].quietPlain(params[k], noSub);
            EXPECT_EQ(quiet, chunk > 0) << "the first chunk takes its step";
            EXPECT_FALSE(together[0].quietPlain(params[0], sub));
            for (int k = 0; k < 3; ++k)
                alone[k].process16(a[k], params[k], noSub);
            if (quiet)
                cq7onPath([&](auto p) { cq7osc::plainWaves<decltype(p)::value>(oscs, outs, 3); });
            else
                for (int k = 0; k < 3; ++k)
                    together[k].process16(t[k], params[k], noSub);
            for (int k = 0; k < 3; ++k)
            {
                ASSERT_EQ(std::memcmp(a[k], t[k], sizeof(a[k])), 0)
                    << cq7isaName(path) << " oscillator " << k << " chunk " << chunk;
                ASSERT_EQ(alone[k].phase, together[k].phase);
                ASSERT_EQ(std::bit_cast<uint32_t>(alone[k].lastSample),
                          std::bit_cast<uint32_t>(together[k].lastSample));
            }
        }
    }
}
