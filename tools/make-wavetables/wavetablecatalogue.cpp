#include "wavetablecatalogue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

namespace wavetables
{
Spectrum design(int table, int w)
{
    const double p = sweep(w);
    const double over = std::max(0.0, p - 1.0); // 0 on the sweep, up to 0.25 beyond it
    const double q = std::min(p, 1.0);
    switch (table)
    {
    // 0 Alt 1: silence, then sine, triangle, saw, square, 25 % and 10 % pulse, morphed in turn.
    case 0:
    {
        if (w == 0)
            return {};
        static const std::vector<Spectrum> anchors = {
            unitPeak(harmonics([](int k) { return k == 1 ? sine(1.0) : Complex(); })),
            unitPeak(triangle()),
            unitPeak(saw()),
            unitPeak(square()),
            unitPeak(pulse(0.25)),
            unitPeak(pulse(0.1))};
        return morph(anchors, (w - 1) / 62.0);
    }
    // 1 Alt 2: octave-stacked sines whose weight climbs from the fundamental to harmonic 32.
    case 1:
    {
        const double centre = 5.0 * span(w);
        Spectrum s;
        for (int j = 0; j <= 5; ++j)
            s[1 << j] += sine(gauss(j - centre, 0.8));
        return s;
    }
    // 2 Resonant: saw under a resonant two-pole low-pass sweeping up; the end sharpens the peak.
    case 2:
    {
        const double fc = 1.5 * std::pow(2.0, 5.0 * q);
        const double res = 8.0 + 64.0 * over;
        return filtered(saw(), [&](int k) { return std::abs(lowpass2(k, fc, res)); });
    }
    // 3 Resonant 2: square under a narrow band-pass peak over a little low-pass, rising to the top.
    case 3:
    {
        const double fc = 2.0 * std::pow(2.0, 4.6 * p);
        return filtered(square(), [&](int k)
                        { return std::abs(0.25 * lowpass2(k, fc, 0.7) + bandpass2(k, fc, 12.0)); });
    }
    // 4 Mallet Syn: thin square, mallet modes at harmonics 4, 10, 17, hardening; the end a strike band.
    case 4:
    {
        const double h = p;
        Spectrum s;
        s[1] += sine(1.0);
        for (int k = 3; k <= 7; k += 2)
            s[k] += sine(0.15 / k);
        s[4] += sine(0.2 + 0.6 * h);
        s[10] += sine(0.08 + 0.5 * h);
        s[17] += sine(0.3 * h * h);
        const Spectrum strike = noiseSpectrum(0x4d41u, 0.0);
        for (int k = 11; k <= kTopHarmonic; ++k)
            s[k] += strike[k] * (0.25 * h * h * std::exp(-k / (10.0 + 25.0 * h)));
        return s;
    }
    // 5 Square-Sweep: square under a two-pole low-pass opening from sine to full; the end tilts up.
    case 5:
    {
        const double fc = std::pow(2.0, 6.0 * q);
        return filtered(square(), [&](int k) { return lowpass2(k, fc, 0.9) * std::pow(k, 3.0 * over); });
    }
    // 6 Bellish: bell partials (hum, prime, tierce, quint, nominal...) on the harmonic grid, brightening.
    case 6:
    {
        static const int partial[] = {1, 2, 4, 5, 6, 8, 10, 11, 13, 16, 20, 23, 27, 32, 38, 45, 53, 62};
        static const double amp[] = {0.15, 0.6,  1.0,  0.5, 0.35, 0.7,  0.35, 0.25, 0.3,
                                     0.25, 0.18, 0.12, 0.1, 0.08, 0.06, 0.05, 0.04, 0.03};
        Spectrum s;
        for (size_t i = 0; i < std::size(partial); ++i)
            s[partial[i]] += sine(amp[i] * std::exp(-partial[i] / (3.0 + 30.0 * p + 160.0 * over)),
                                  wheelPhase(partial[i]));
        return s;
    }
    // 7 Pulse-Sweep: pulse narrowing from square to 3 % (1.6 % at the end).
    case 7:
        return pulse(p <= 1.0 ? 0.5 - 0.47 * p : 0.03 - 0.056 * over);
    // 8 Saw-Sweep: saw under a two-pole low-pass opening from sine to full; the end tilts up.
    case 8:
    {
        const double fc = std::pow(2.0, 6.0 * q);
        return filtered(saw(), [&](int k) { return lowpass2(k, fc, 0.707) * std::pow(k, 2.0 * over); });
    }
    // 9 Mellow Saw: harmonics falling as 1/k^e, e from 1.15 (a soft saw) to 2.5, and to nearly a sine.
    case 9:
    {
        const double e = 1.15 + 1.35 * p + 4.0 * over;
        return harmonics([e](int k) { return sine(std::pow(k, -e) * std::exp(-k / 48.0)); });
    }
    // 10 Feedback: a sine operator fed back on itself, from pure sine through saw-like to breaking up.
    case 10:
    {
        const double beta = 1.5 * p;
        std::vector<double> cycle(kCycle);
        double y1 = 0.0, y2 = 0.0;
        for (int pass = 0; pass < 3; ++pass)
        {
            for (int m = 0; m < kCycle; ++m)
            {
                // Feeding back the mean of the last two outputs keeps the loop from ringing.
                const double y = std::sin(kTwoPi * m / kCycle + beta * 0.5 * (y1 + y2));
                y2 = y1;
                y1 = y;
                cycle[m] = y;
            }
        }
        return fromCycle(cycle);
    }
    // 11 Add Harm: additive build-up, one harmonic more per wave up to all 63; the end flattens the tilt.
    case 11:
    {
        const double count = 1.0 + 62.0 * q;
        const double e = 0.6 - 1.6 * over;
        return harmonics([&](int k) { return sine(std::pow(k, -e) * clamp01(count - k + 1.0)); });
    }
    // 12 Reso 3 HP: high-passed saw with three resonant peaks, two rising and one falling.
    case 12:
    {
        const double f1 = 3.0 * std::pow(2.0, 2.2 * p);
        const double f2 = 10.0 * std::pow(2.0, 1.4 * p);
        const double f3 = 40.0 * std::pow(2.0, -1.3 * p);
        return filtered(saw(),
                        [&](int k)
                        {
                            return std::abs(highpass2(k, 4.0, 0.7) *
                                            (0.15 + bandpass2(k, f1, 10.0) + 0.8 * bandpass2(k, f2, 10.0) +
                                             0.6 * bandpass2(k, f3, 10.0)));
                        });
    }
    // 13 Wind Syn: breathy flute-like tone turning reedy, a fluttering breath band; the end overblows.
    case 13:
    {
        Spectrum s = harmonics(
            [&](int k)
            {
                const double odd = k % 2 ? 1.0 : (1.0 - 0.8 * q) * (1.0 + 12.0 * over);
                return sine(std::exp(-(k - 1) / (0.6 + 5.0 * p)) * odd);
            });
        Random r{0x57494e44u};
        const double breath = 0.35 * (1.0 - 0.7 * q) + 2.0 * over;
        for (int k = 6; k <= kTopHarmonic; ++k)
        {
            const double a = 0.3 + 0.7 * r.next();
            const double phase = kTwoPi * r.next();
            const double flutter = 0.6 + 0.4 * std::sin(kTwoPi * (3.0 * p + r.next()));
            s[k] += sine(breath * a * flutter * gauss(std::log2(k / 24.0), 0.7) / std::sqrt(k), phase);
        }
        return s;
    }
    // 14 High Harm: quiet fundamental and a narrow band of high harmonics climbing from 4 to 56.
    case 14:
    {
        const double centre = 4.0 * std::pow(2.0, 3.8 * q);
        const double width = 0.6 + centre / 12.0 + 40.0 * over;
        Spectrum s = harmonics([&](int k) { return sine(gauss(k - centre, width)); });
        s[1] += sine(0.6 * (1.0 - 3.0 * over));
        return s;
    }
    // 15 Clipper: a sine hard-clipped at a drive rising from 1 to 32; the end clips off-centre.
    case 15:
    {
        const double gain = std::pow(2.0, 5.0 * q);
        const double bias = 2.0 * over;
        return fromTime([&](double t)
                        { return std::clamp(gain * (std::sin(kTwoPi * t) + bias), -1.0, 1.0); });
    }
    // 16 Organ Syn: drawbar registrations from a lone 8' to full organ; the end adds harmonics 10, 12, 16.
    case 16:
    {
        static const std::vector<std::array<double, 7>> registrations = {
            {8, 0, 0, 0, 0, 0, 0}, {8, 8, 0, 0, 0, 0, 0}, {8, 8, 8, 0, 0, 0, 0}, {8, 4, 6, 8, 0, 0, 0},
            {8, 8, 8, 8, 0, 0, 0}, {6, 8, 8, 6, 4, 4, 0}, {8, 8, 8, 8, 6, 6, 6}, {8, 8, 8, 8, 8, 8, 8}};
        Spectrum s = organMorph(registrations, q);
        for (int k : {10, 12, 16})
            s[k] += sine(drawbarGain(32.0 * over), wheelPhase(k));
        return s;
    }
    // 17 SquareSaw: square turning into saw as the even harmonics come in; the end overweights them.
    case 17:
    {
        const double even = p + 3.0 * over;
        return harmonics([&](int k) { return sine((k % 2 ? 1.0 : even) / k); });
    }
    // 18 Formant 1: one formant peak moving from harmonic 1.5 to 55 over a soft saw; the end widens it.
    case 18:
    {
        const double fc = 1.5 * std::pow(2.0, 5.2 * q);
        const double width = 0.35 + 2.2 * over;
        return harmonics([&](int k)
                         { return sine((0.04 + gauss(std::log2(k / fc), width)) / std::sqrt(k)); });
    }
    // 19 Polated: sine, 1-2-3 chord, square, saw, thin pulse, formant wave interpolated; the end an FM bell.
    case 19:
    {
        static const std::vector<Spectrum> anchors = {
            unitPeak(harmonics([](int k) { return k == 1 ? sine(1.0) : Complex(); })),
            unitPeak(harmonics([](int k) { return k <= 3 ? sine(1.0) : Complex(); })),
            unitPeak(square()),
            unitPeak(saw()),
            unitPeak(pulse(0.125)),
            unitPeak(harmonics([](int k) { return sine(gauss(k - 12.0, 2.5) + 0.2 / k); }))};
        static const Spectrum bell = []
        {
            Spectrum s;
            addFm(s, 1.0, 1, 3, 2.0);
            return unitPeak(s);
        }();
        return p <= 1.0 ? morph(anchors, p) : lerp(anchors.back(), bell, 4.0 * over);
    }
    // 20 Transient: a noisy, bright attack click settling into a mellow tone and on to a sine.
    case 20:
    {
        static const Spectrum click = unitPeak(noiseSpectrum(0x434c4943u, 0.2));
        const double e = 1.2 + 1.5 * q + 8.0 * over;
        const Spectrum tone = unitPeak(harmonics([e](int k) { return sine(std::pow(k, -e)); }));
        const double m = (1.0 - q) * (1.0 - q);
        return lerp(tone, click, m);
    }
    // 21 Electric P: tine through an asymmetric pickup, barking with its bell partial, mellowing to a sine.
    case 21:
    {
        const double drive = p <= 1.0 ? 0.2 + 2.8 * std::pow(1.0 - q, 1.5) : 0.2 * (1.0 - 3.2 * over);
        const double bell = 0.35 * std::pow(1.0 - q, 3.0);
        return fromTime(
            [&](double t)
            {
                const double s = std::sin(kTwoPi * t) + bell * std::sin(kTwoPi * 7.0 * t + 0.5);
                return std::tanh(drive * s + 0.4) - std::tanh(0.4);
            });
    }
    // 22 Robotic: a square ring-modulated by a harmonic stepping from 2 to 16 (19 at the end).
    case 22:
    {
        const int m = 2 + static_cast<int>(std::floor(14.0 * p));
        return fromTime([m](double t) { return (t < 0.25 ? 1.0 : -1.0) * std::sin(kTwoPi * m * t); });
    }
    // 23 Strong Harm: fundamental with one dominant harmonic gliding from 2 to 32 over a faint saw.
    case 23:
    {
        const double centre = 2.0 + 30.0 * p;
        Spectrum s = harmonics(
            [&](int k)
            {
                const double d = std::abs(k - centre);
                return sine(0.06 / k + std::max(0.0, 1.0 - d) + 0.3 * std::max(0.0, 1.0 - d / 2.5));
            });
        s[1] += sine(1.0 - 2.4 * over);
        return s;
    }
    // 24 Perc Organ: 8' and 4', decaying third-harmonic percussion and key click; the end drops the 4'.
    case 24:
    {
        Spectrum s;
        s[1] += sine(1.0, wheelPhase(1));
        s[2] += sine(0.7 * (1.0 - 4.0 * over), wheelPhase(2));
        s[3] += sine(1.3 * std::exp(-4.0 * p), wheelPhase(3));
        const Spectrum click = noiseSpectrum(0x4b4559u, 0.0);
        for (int k = 9; k <= 40; ++k)
            s[k] += click[k] * (0.25 * std::exp(-25.0 * p));
        return s;
    }
    // 25 ClipSweep: a saw clipped ever harder, through trapezoid to near square; the end asymmetric.
    case 25:
    {
        const double gain = std::pow(2.0, 4.5 * q);
        const double low = -1.0 + 3.2 * over;
        return fromTime([&](double t) { return std::clamp(gain * slaveSaw(t), low, 1.0); });
    }
    // 26 Reso Harms: dark saw, a sharp resonance and its octave hopping harmonic to harmonic, 2 to 32 and up.
    case 26:
    {
        const double centre = 2.0 + 30.0 * p;
        const double boost = 2.5 + 10.0 * over;
        return harmonics(
            [&](int k)
            {
                return sine(std::pow(k, -1.5) + boost * std::pow(k, -0.3) * gauss(k - centre, 0.35) +
                            0.5 * boost * std::pow(k, -0.3) * gauss(k - 2.0 * centre, 0.35));
            });
    }
    // 27 2 Echoes: a short blip and two echoes inside the cycle, spreading apart.
    case 27:
    {
        const double d1 = 0.05 + 0.3 * p;
        const double d2 = 0.1 + 0.6 * p;
        return harmonics(
            [&](int k)
            {
                return std::exp(-k / 22.0) * (1.0 + 0.7 * std::polar(1.0, -kTwoPi * k * d1) +
                                              0.45 * std::polar(1.0, -kTwoPi * k * d2));
            });
    }
    // 28 Formant 2: a 30 % pulse through two formants, one rising 2 to 8, one falling 24 to 10.
    case 28:
    {
        const double f1 = 2.0 * std::pow(2.0, 2.0 * p);
        const double f2 = 24.0 * std::pow(2.0, -1.2 * p);
        return filtered(pulse(0.3), [&](int k)
                        { return std::abs(0.1 + bandpass2(k, f1, 6.0) + 0.8 * bandpass2(k, f2, 8.0)); });
    }
    // 29 Formant Vocal: vowels a, e, i, o, u of a 150 Hz voice, gliding; the end rounds into a French u.
    case 29:
    {
        static const std::vector<Vowel> path = {
            {730, 1090, 2440}, {530, 1840, 2480}, {270, 2290, 3010}, {570, 840, 2410}, {300, 870, 2240}};
        static const double bw[3] = {90.0, 110.0, 150.0};
        if (p <= 1.0)
            return vowel(path, p, 150.0, 1.0, bw);
        return vowel({path.back(), {300, 1750, 2100}}, 4.0 * over, 150.0, 1.0, bw);
    }
    // 30 Micro Sync: a saw hard-synced at ratios creeping from 1 to 2 (2.25 at the end).
    case 30:
        return synced(slaveSaw, 1.0 + p);
    // 31 Micro PWM: pulse width moving gently off square, 50 % to 38 % (35 % at the end).
    case 31:
        return pulse(0.5 - 0.12 * p);
    // 32 Glassy: a pure fundamental, sparse stiff-bar partials fading in low to high, phases shimmering.
    case 32:
    {
        static const int partial[] = {1, 2, 5, 9, 14, 20, 27, 35, 44, 54, 63};
        Spectrum s;
        for (int j = 0; j < static_cast<int>(std::size(partial)); ++j)
        {
            const double a = j == 0 ? 1.0 : 0.55 / std::sqrt(j) * smoothstep(12.0 * p - j + 1.0);
            s[partial[j]] += sine(a, kTwoPi * (0.37 * j * p + 0.11 * j * j));
        }
        return s;
    }
    // 33 Square HP: square under a two-pole high-pass rising to harmonic 39; the end higher, resonant.
    case 33:
    {
        const double fc = std::pow(2.0, 5.3 * q) * std::pow(2.0, 2.0 * over);
        const double res = 1.2 + 16.0 * over;
        return filtered(square(), [&](int k) { return highpass2(k, fc, res); });
    }
    // 34 Saw Sync 1: hard-synced saw, ratio 1 to 2.5 (2.9 at the end).
    case 34:
        return synced(slaveSaw, 1.0 + 1.5 * p);
    // 35 Saw Sync 2: hard-synced saw, ratio 1 to 5 (6 at the end).
    case 35:
        return synced(slaveSaw, 1.0 + 4.0 * p);
    // 36 Saw Sync 3: hard-synced saw, ratio 1 to 10 (12.25 at the end).
    case 36:
        return synced(slaveSaw, 1.0 + 9.0 * p);
    // 37 Pulse Sync 1: hard-synced square, ratio 1 to 3 (3.5 at the end).
    case 37:
        return synced([](double ph) { return ph < 0.5 ? 1.0 : -1.0; }, 1.0 + 2.0 * p);
    // 38 Pulse Sync 2: hard-synced 30 % pulse, ratio 1 to 6 (7.25 at the end).
    case 38:
        return synced([](double ph) { return ph < 0.3 ? 1.0 : -1.0; }, 1.0 + 5.0 * p);
    // 39 Pulse Sync 3: hard-synced 15 % pulse, ratio 1 to 10 (12.25 at the end).
    case 39:
        return synced([](double ph) { return ph < 0.15 ? 1.0 : -1.0; }, 1.0 + 9.0 * p);
    // 40 Sine Sync 1: hard-synced sine, ratio 1 to 3 (3.5 at the end).
    case 40:
        return synced([](double ph) { return std::sin(kTwoPi * ph); }, 1.0 + 2.0 * p);
    // 41 Sine Sync 2: hard-synced sine, ratio 1 to 6 (7.25 at the end).
    case 41:
        return synced([](double ph) { return std::sin(kTwoPi * ph); }, 1.0 + 5.0 * p);
    // 42 Sine Sync 3: hard-synced sine, ratio 1 to 12 (14.75 at the end).
    case 42:
        return synced([](double ph) { return std::sin(kTwoPi * ph); }, 1.0 + 11.0 * p);
    // 43 PWM Pulse: the whole pulse-width range, 10 % through square to 90 % (97 % at the end).
    case 43:
        return pulse(p <= 1.0 ? 0.1 + 0.8 * p : 0.9 + 0.28 * over);
    // 44 PWM Saw: a saw plus a copy shifted by up to half a cycle, cancelling into the octave saw.
    case 44:
    {
        const double shift = 0.5 * p;
        return filtered(saw(), [&](int k) { return 1.0 + std::polar(1.0, kTwoPi * k * shift); });
    }
    // 45 Fuzz Wave: an off-centre sine into a tanh fuzz, drive 1 to 31; the end biases it further.
    case 45:
    {
        const double gain = 1.0 + 30.0 * p * p;
        const double bias = 0.2 + 1.6 * over;
        return fromTime([&](double t) { return std::tanh(gain * (std::sin(kTwoPi * t) + bias)); });
    }
    // 46 Distorted: a sine wavefolder sin(g sin x), g from 0.5 to 10, by its Bessel series.
    case 46:
    {
        const double g = 0.5 + 9.5 * p;
        return harmonics([g](int k) { return k % 2 ? sine(2.0 * bessel(k, g)) : Complex(); });
    }
    // 47 Heavy Fuzz: sine plus octave into a hard fuzz, gain 4 to 64, blending in a rectified octave.
    case 47:
    {
        const double gain = 4.0 + 60.0 * p;
        const double octave = 0.3 * p + 2.0 * over;
        const auto fuzz = [gain](double x) { return std::copysign(1.0 - std::exp(-gain * std::abs(x)), x); };
        return fromTime(
            [&](double t)
            {
                const double x = 0.8 * std::sin(kTwoPi * t) + 0.35 * std::sin(2.0 * kTwoPi * t + 0.4);
                return (1.0 - octave) * fuzz(x) + octave * fuzz(std::abs(x) - 0.45);
            });
    }
    // 48 Fuzz Sync: a hard-synced sine into a tanh fuzz, ratio 1 to 6 (7.25 at the end).
    case 48:
        return synced([](double ph) { return std::tanh(4.0 * std::sin(kTwoPi * ph)); }, 1.0 + 5.0 * p);
    // 49 K+Strong 1: a noise-burst pluck in a 200-sample averaging loop, through 400 trips.
    case 49:
    {
        static const Spectrum burst = noiseSpectrum(0x4b533155u, 0.0);
        return plucked(
            burst, [](int k) { return 0.9995 * std::abs(std::cos(kPi * k / 200.0)); }, 400.0 * p * p);
    }
    // 50 K+Strong 2: a triangle pluck at a fifth of the string, a brighter loop filter, 1000 trips.
    case 50:
    {
        static const Spectrum pluck =
            harmonics([](int k) { return sine(std::sin(kPi * k / 5.0) / (static_cast<double>(k) * k)); });
        return plucked(
            pluck, [](int k) { return std::abs(0.8 + 0.2 * std::polar(1.0, -kTwoPi * k / 160.0)); },
            1000.0 * p * p);
    }
    // 51 K+Strong 3: a muted pick near the bridge: comb-shaped burst, a heavy 120-sample loop filter.
    case 51:
    {
        static const Spectrum burst = filtered(noiseSpectrum(0x4b533355u, 0.0),
                                               [](int k) { return std::abs(std::sin(kPi * k * 0.08)); });
        return plucked(
            burst, [](int k) { return std::pow(std::cos(kPi * k / 120.0), 2.0); }, 200.0 * p);
    }
    // 52 1-2-3-4-5: held steps of equal harmonics 1, 1+2, ... 1..5 (1..6 at the end), blended in turn.
    case 52:
    {
        const double s = 1.0 + 4.0 * p;
        const double whole = std::floor(s);
        const double count = whole + smoothstep((s - whole - 0.6) / 0.4);
        return harmonics([count](int k) { return sine(clamp01(count - k + 1.0)); });
    }
    // 53 19/twenty: neighbouring harmonics gliding from 1/2 up to 19/20 (24/25 at the end), beating.
    case 53:
    {
        const double centre = 1.5 + 18.0 * p;
        Spectrum s = harmonics([centre](int k) { return sine(std::max(0.0, 1.0 - std::abs(k - centre))); });
        s[1] += sine(0.12);
        return s;
    }
    // 54 Wavetrip 1: a saw under a cosine ripple across the harmonics that drifts and tightens.
    case 54:
    {
        const double density = 0.05 + 0.25 * p;
        return filtered(saw(), [&](int k)
                        { return 1.0 - 0.9 * (0.5 + 0.5 * std::cos(kTwoPi * (k * density - 3.0 * p))); });
    }
    // 55 Wavetrip 2: a smooth wander through nine fixed random spectra (a tenth at the end).
    case 55:
    {
        static const std::vector<Spectrum> anchors = []
        {
            std::vector<Spectrum> a;
            Random r{0x54523255u};
            for (int i = 0; i < 10; ++i)
                a.push_back(unitPeak(harmonics(
                    [&](int k)
                    {
                        const double x = r.next();
                        return sine(x * x * std::pow(k, -0.7), kTwoPi * r.next());
                    })));
            return a;
        }();
        const double x = p * 8.0;
        const int i = std::min(static_cast<int>(x), 8);
        return lerp(anchors[i], anchors[i + 1], smoothstep((x - i) / (i == 8 ? 2.0 : 1.0)));
    }
    // 56 Wavetrip 3: a sine of 1 to 16 times the frequency under a falling ramp, a resonant window shape.
    case 56:
    {
        const double ratio = 1.0 + 15.0 * p;
        return fromTime([ratio](double t) { return std::sin(kTwoPi * ratio * t) * (1.0 - t); });
    }
    // 57 Wavetrip 4: FM with modulator ratio stepping 1 to 5, the index swelling within each step.
    case 57:
    {
        Spectrum s;
        if (p < 1.0)
        {
            const double x = 5.0 * p;
            const int m = 1 + static_cast<int>(x);
            addFm(s, 1.0, 1, m, 3.0 * std::sin(kPi * (x - std::floor(x))));
        }
        else
        {
            addFm(s, 1.0, 1, 6, 16.0 * over);
        }
        return s;
    }
    // 58 Male Voice: a 110 Hz voice singing oo, oh, ah, a, ee with rising effort; the end an "er".
    case 58:
    {
        static const std::vector<Vowel> path = {
            {300, 870, 2240}, {570, 840, 2410}, {730, 1090, 2440}, {660, 1720, 2410}, {270, 2290, 3010}};
        static const double bw[3] = {60.0, 80.0, 110.0};
        const double slope = 1.4 - 0.5 * q;
        if (p <= 1.0)
            return vowel(path, p, 110.0, slope, bw);
        return vowel({path.back(), {490, 1350, 1690}}, 4.0 * over, 110.0, slope, bw);
    }
    // 59 Low Piano: a hammer strike decaying top partials first, their phase drift standing in for stretch.
    case 59:
    {
        const double time = p + 4.0 * over;
        return harmonics(
            [&](int k)
            {
                const double strike =
                    std::abs(std::sin(kPi * k / 8.0)) * std::pow(k, -0.8) * std::exp(-k / 40.0);
                const double decay = std::exp(-(0.15 + 0.01 * k * k) * 3.0 * time);
                return sine(strike * decay, kTwoPi * 0.00004 * k * k * k * time);
            });
    }
    // 60 Reso Sweep: saw under a four-pole ladder near self-oscillation, the cutoff sweeping the range.
    case 60:
    {
        const double fc = 0.7 * std::pow(2.0, 6.4 * q);
        const double feedback = 3.6 + 1.4 * over;
        return filtered(saw(), [&](int k) { return std::abs(ladder(k, fc, feedback)); });
    }
    // 61 Xmas Bell: FM bell, carrier 2 : modulator 7, the index decaying from 6, a faint hum below.
    case 61:
    {
        Spectrum s;
        addFm(s, 1.0, 2, 7, 0.3 + 5.7 * std::exp(-3.0 * p));
        s[1] += sine(0.25);
        return s;
    }
    // 62 FM Piano: a 1:1 FM pair with a decaying index plus a faster-fading metallic pair at harmonic 14.
    case 62:
    {
        const double time = p + 4.0 * over;
        Spectrum s;
        addFm(s, 1.0, 1, 1, 0.3 + 1.7 * std::exp(-3.0 * time));
        addFm(s, 0.35 * std::exp(-6.0 * time), 14, 1, 0.8 * std::exp(-5.0 * time));
        return s;
    }
    // 63 Fat Organ: 8'-4'-2 2/3'-2' organ into an overdrive from clean to hot; the end adds top drawbars.
    case 63:
    {
        const double bars[7] = {8, 8, 8, 8, 24.0 * over, 24.0 * over, 24.0 * over};
        const Spectrum reg = organ(bars);
        const double peak = levelZeroPeak(organ({8, 8, 8, 8, 0, 0, 0}));
        const double gain = 0.5 + 5.0 * p;
        return fromTime(
            [&](double t)
            {
                double x = 0.0;
                for (int k : kDrawbarHarmonic)
                    x += (reg[k] * std::polar(1.0, kTwoPi * k * t)).real();
                return std::tanh(gain * x / peak);
            });
    }
    // 64 Vibes: fundamental, bar modes at harmonics 4 and 10 and a mallet click, decaying top first.
    case 64:
    {
        const double time = p + 4.0 * over;
        Spectrum s;
        s[1] += sine(1.0);
        s[4] += sine(0.55 * std::exp(-1.5 * time));
        s[10] += sine(0.3 * std::exp(-4.0 * time));
        const Spectrum click = noiseSpectrum(0x56494255u, 0.0);
        for (int k = 12; k <= 35; ++k)
            s[k] += click[k] * (0.15 * std::exp(-10.0 * time));
        return s;
    }
    // 65 Chorus 2: a saw plus a darker saw delayed by wave/64 cycle, beating like two detuned oscillators.
    case 65:
    {
        const double delay = w / 64.0;
        return harmonics(
            [delay](int k)
            {
                const double a = std::pow(k, -1.1);
                return sine(a) + sine(a * std::exp(-k / 24.0), -kTwoPi * k * delay);
            });
    }
    // 66 True PWM: pulse from square to 4 % (0.8 % at the end) at constant height, losing loudness.
    case 66:
        return pulse(p <= 1.0 ? 0.5 - 0.46 * p : 0.04 - 0.128 * over);
    // 67 Upper Waves: quiet fundamental under the upper part of a saw-square blend starting at 2 to 32.
    case 67:
    {
        const double lowest = 2.0 + 30.0 * q + 40.0 * over;
        Spectrum s = harmonics(
            [lowest](int k)
            {
                if (k < 2)
                    return Complex();
                return sine(smoothstep((k - lowest) / 3.0 + 0.5) * (k % 2 ? 1.0 : 0.6) / std::sqrt(k),
                            wheelPhase(k));
            });
        s[1] += sine(0.35 * (1.0 - 4.0 * over));
        return s;
    }
    default:
        return {};
    }
}

bool keepsRelativeLoudness(int table)
{
    return table == 66;
}
} // namespace wavetables
