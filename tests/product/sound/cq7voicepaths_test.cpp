// The voice's signal paths beyond pitch, measured on what it plays: oscillator FM and its
// sources, brilliance, the filter envelope, filter keytrack and FM, and the modulation
// destinations that reach filter, amplitude, pan, LFO rate, envelope times and the
// sub-oscillator.

#include "cq7noise.h"
#include "cq7voicerig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct Change
{
    int row;
    int byte;
};
using Changes = std::vector<Change>;

enum class Measure
{
    Brightness,    // root-mean-square frequency of the left output
    Level,         // RMS of the left output
    RightOverLeft, // RMS right / RMS left
    Pitch,         // from the zero crossings
    RiseTime,      // samples until the level first reaches half its final value
    TremoloRate,   // frequency of the level's swing
};

constexpr size_t kLength = 32768;
constexpr size_t kSettle = 16384; // envelopes at their sustain, cutoffs done gliding

// Values of the rows the cases set.
constexpr int kShapePulse = 0;
constexpr int kShapeSine = 3;
constexpr int kOsc3ShapeSine = 3;
constexpr int kFMOff = 0;
constexpr int kFMOsc3 = 3;
constexpr int kFMNoise = 4;
constexpr int kFMEnv3 = 10;
constexpr int kFMEnv4 = 11;
constexpr int kSourceLFO1 = 1;
constexpr int kSourceMaximum = 30;
// Matrix amount bytes: 2 × Amount[byte] added per unit of source.
constexpr int kPlusEighth = 104;  // +0.125
constexpr int kPlusQuarter = 108; // +0.25
constexpr int kMinusQuarter = 20; // −0.25
constexpr int kPlusHalf = 112;    // +0.5
constexpr int kMinusHalf = 16;    // −0.5
constexpr int kPlusOne = 120;     // +1.0

Changes operator+(Changes a, const Changes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// White noise into filter 1 alone: its brightness follows the cutoff, about an octave per
// octave, and no pitch is involved.
const Changes kNoiseThroughFilter = {{kRowOsc1Level, 0}, {kRowNoiseLevel, 127}, {kRowF1Cutoff, 64}};
// Oscillator 1 as a sine with nothing after it.
const Changes kBareSine = {{kRowOsc1Shape, kShapeSine}, {kRowF1Active, 0}};
const Changes kSineUnderLowPass = {{kRowOsc1Shape, kShapeSine}, {kRowF1Cutoff, 34}};
// Oscillator 3 as a sine a fourth above (±0.25), unheard.
const Changes kOsc3Unheard = {
    {kRowOsc3Active, 1}, {kRowOsc3Shape, kOsc3ShapeSine}, {kRowOsc3Semitone, 69}, {kRowOsc3Level, 0}};
// Envelopes 3 and 4 quickly at their sustain: 0.5 and 0.
const Changes kEnv3HalfEnv4Zero = {
    {kRowE3Decay, 0}, {kRowE3Sustain, 64}, {kRowE4Decay, 0}, {kRowE4Sustain, 0}};
const Changes kFilterEnvFull = {{kRowFEDecay, 0}, {kRowFESustain, 127}};
Changes slot5(int destination)
{
    return {{kRowModulation5Source, kSourceMaximum}, {kRowModulation5Destination, destination}};
}

struct Take
{
    Changes changes;
    int note = 69;
    int velocity = 127;
};

// Every take hears the same noise, so that only the change tells two apart.
Stereo play(const Take& take, size_t length)
{
    cq7noise::resetRegister();
    Rig rig;
    for (const Change& c : take.changes)
        rig.sound.set(c.row, c.byte);
    rig.start(take.note, take.velocity);
    return rig.render(length);
}

// Slow swings need a few seconds to count.
size_t lengthFor(Measure m)
{
    return m == Measure::TremoloRate ? 8 * kLength : kLength;
}

// The level over windows of 64 samples.
Signal levels(const Signal& s)
{
    Signal out;
    for (size_t at = 0; at + 64 <= s.size(); at += 64)
    {
        double sum = 0.0;
        for (size_t i = at; i < at + 64; ++i)
            sum += double(s[i]) * s[i];
        out.push_back(float(std::sqrt(sum / 64.0)));
    }
    return out;
}

double measure(Measure m, const Stereo& out)
{
    switch (m)
    {
    case Measure::Brightness:
        return rmsFrequency(out.left, kSettle);
    case Measure::Level:
        return rms(out.left, kSettle);
    case Measure::RightOverLeft:
        return rms(out.right, kSettle) / rms(out.left, kSettle);
    case Measure::Pitch:
        return frequency(out.left, kSettle);
    case Measure::RiseTime:
    {
        const Signal level = levels(out.left);
        const float half = 0.5f * level.back();
        for (size_t i = 0; i < level.size(); ++i)
            if (level[i] >= half)
                return double(i) * 64.0;
        return double(kLength);
    }
    case Measure::TremoloRate:
        return frequency(levels(out.left), kSettle / 64) / 64.0;
    }
    return 0.0;
}

struct PathCase
{
    const char* name;
    Measure measure;
    Take before;
    Take after;
    double low; // the expected ratio after / before
    double high;
};

double octaves(double n)
{
    return std::exp2(n);
}

// The filter's cutoff moves 5.333 octaves per unit; the noise's brightness follows it.
const PathCase kCases[] = {
    // Oscillator FM. A frequency deviation d on a sine of f, modulated at an unrelated rate,
    // gives an RMS frequency of sqrt(f² + d²/2); amount a deviates by a³ × rate / 4 per unit
    // of source, so amount 96 and the ±0.25 sine of oscillator 3 move 440 Hz to 932 Hz.
    {"osc FM from osc 3, amount 96",
     Measure::Brightness,
     {kBareSine + kOsc3Unheard + Changes{{kRowOsc1FMSource, kFMOsc3}}},
     {kBareSine + kOsc3Unheard + Changes{{kRowOsc1FMSource, kFMOsc3}, {kRowOsc1FMAmount, 96}}},
     2.0,
     2.25},
    {"osc FM from an inactive osc 3",
     Measure::Brightness,
     {kBareSine + Changes{{kRowOsc1FMSource, kFMOsc3}}},
     {kBareSine + Changes{{kRowOsc1FMSource, kFMOsc3}, {kRowOsc1FMAmount, 96}}},
     0.99,
     1.01},
    {"osc FM source off",
     Measure::Brightness,
     {kBareSine + kOsc3Unheard},
     {kBareSine + kOsc3Unheard + Changes{{kRowOsc1FMSource, kFMOff}, {kRowOsc1FMAmount, 96}}},
     0.99,
     1.01},
    // White noise of about ±1 and amount 48 deviate by 580 Hz RMS: sqrt(440² + 580²) = 730 Hz.
    {"osc FM from noise",
     Measure::Brightness,
     {kBareSine + Changes{{kRowOsc1FMSource, kFMNoise}}},
     {kBareSine + Changes{{kRowOsc1FMSource, kFMNoise}, {kRowOsc1FMAmount, 48}}},
     1.5,
     1.9},
    // A control source holds the deviation: 0.5 × 0.25³ × rate / 4 = 86 Hz above 440 Hz.
    {"osc FM from env 3 at 0.5 shifts the pitch",
     Measure::Pitch,
     {kBareSine + kEnv3HalfEnv4Zero + Changes{{kRowOsc1FMSource, kFMEnv3}}},
     {kBareSine + kEnv3HalfEnv4Zero + Changes{{kRowOsc1FMSource, kFMEnv3}, {kRowOsc1FMAmount, 32}}},
     1.17,
     1.22},
    {"osc FM from env 4 at 0 does not",
     Measure::Pitch,
     {kBareSine + kEnv3HalfEnv4Zero + Changes{{kRowOsc1FMSource, kFMEnv4}}},
     {kBareSine + kEnv3HalfEnv4Zero + Changes{{kRowOsc1FMSource, kFMEnv4}, {kRowOsc1FMAmount, 32}}},
     0.999,
     1.001},

    // Brilliance adds the sample-to-sample difference, which lifts the top octaves up to three
    // times: at full brilliance a low saw or pulse is half as bright again or more.
    {"brilliance on a saw",
     Measure::Brightness,
     {{{kRowF1Active, 0}}, 45},
     {{{kRowF1Active, 0}, {kRowOsc1Brilliance, 127}}, 45},
     1.5,
     3.0},
    {"brilliance on a pulse",
     Measure::Brightness,
     {{{kRowF1Active, 0}, {kRowOsc1Shape, kShapePulse}}, 45},
     {{{kRowF1Active, 0}, {kRowOsc1Shape, kShapePulse}, {kRowOsc1Brilliance, 127}}, 45},
     1.5,
     3.0},

    // Filter envelope at 1: 4 × (amount − 0.5) units; velocity adds 4 × (row / 128 − 1/256) × velocity.
    {"envelope amount 76 opens 2 octaves",
     Measure::Brightness,
     {kNoiseThroughFilter + kFilterEnvFull},
     {kNoiseThroughFilter + kFilterEnvFull + Changes{{kRowF1EnvelopeAmount, 76}}},
     octaves(1.7),
     octaves(2.3)},
    {"envelope amount 52 closes 2 octaves",
     Measure::Brightness,
     {kNoiseThroughFilter + kFilterEnvFull},
     {kNoiseThroughFilter + kFilterEnvFull + Changes{{kRowF1EnvelopeAmount, 52}}},
     octaves(-2.3),
     octaves(-1.7)},
    {"envelope velocity 80, velocity 1 to 127, opens 2.6 octaves",
     Measure::Brightness,
     {kNoiseThroughFilter + kFilterEnvFull + Changes{{kRowF1EnvelopeVelocity, 80}}, 69, 1},
     {kNoiseThroughFilter + kFilterEnvFull + Changes{{kRowF1EnvelopeVelocity, 80}}, 69, 127},
     octaves(2.3),
     octaves(2.95)},
    {"envelope velocity 64 leaves velocity out",
     Measure::Brightness,
     {kNoiseThroughFilter + kFilterEnvFull + Changes{{kRowF1EnvelopeAmount, 76}}, 69, 1},
     {kNoiseThroughFilter + kFilterEnvFull + Changes{{kRowF1EnvelopeAmount, 76}}, 69, 127},
     0.99,
     1.01},

    // Keytrack: (row − 0.5) × (note − 64) / 16 units; an octave up with 127 is about 2 octaves.
    {"keytrack 127, an octave up",
     Measure::Brightness,
     {kNoiseThroughFilter + Changes{{kRowF1Keytrack, 127}}, 64},
     {kNoiseThroughFilter + Changes{{kRowF1Keytrack, 127}}, 76},
     octaves(1.7),
     octaves(2.3)},
    {"keytrack 0, an octave up",
     Measure::Brightness,
     {kNoiseThroughFilter + Changes{{kRowF1Keytrack, 0}}, 64},
     {kNoiseThroughFilter + Changes{{kRowF1Keytrack, 0}}, 76},
     octaves(-2.3),
     octaves(-1.7)},
    {"keytrack 64, an octave up",
     Measure::Brightness,
     {kNoiseThroughFilter, 64},
     {kNoiseThroughFilter, 76},
     0.99,
     1.01},

    // Filter FM from a control source scales the coefficient by 1 + 32 × amount² × source:
    // row 45 and a source of 0.5 make it about 3 times, 1.6 octaves.
    {"filter FM from env 3 at 0.5, not env 4 at 0",
     Measure::Brightness,
     {kNoiseThroughFilter + kEnv3HalfEnv4Zero + Changes{{kRowF1FMSource, kFMEnv4}, {kRowF1FMAmount, 45}}},
     {kNoiseThroughFilter + kEnv3HalfEnv4Zero + Changes{{kRowF1FMSource, kFMEnv3}, {kRowF1FMAmount, 45}}},
     2.5,
     3.4},

    // The matrix, with the constant source Maximum.
    {"destination F1 cutoff +0.25",
     Measure::Brightness,
     {kNoiseThroughFilter + slot5(kDstF1Cutoff)},
     {kNoiseThroughFilter + slot5(kDstF1Cutoff) + Changes{{kRowModulation5Amount, kPlusQuarter}}},
     octaves(1.03),
     octaves(1.63)},
    // Volume 110 / 128 = 0.86 at full velocity.
    {"destination volume +0.25",
     Measure::Level,
     {kBareSine + slot5(kDstVolume)},
     {kBareSine + slot5(kDstVolume) + Changes{{kRowModulation5Amount, kPlusQuarter}}},
     1.25,
     1.33},
    {"destination volume -0.25",
     Measure::Level,
     {kBareSine + slot5(kDstVolume)},
     {kBareSine + slot5(kDstVolume) + Changes{{kRowModulation5Amount, kMinusQuarter}}},
     0.67,
     0.75},
    {"destination F1 pan +0.5",
     Measure::RightOverLeft,
     {kBareSine + slot5(kDstF1Pan)},
     {kBareSine + slot5(kDstF1Pan) + Changes{{kRowModulation5Amount, kPlusHalf}}},
     1.95,
     2.05},
    {"destination F1 pan -0.5",
     Measure::RightOverLeft,
     {kBareSine + slot5(kDstF1Pan)},
     {kBareSine + slot5(kDstF1Pan) + Changes{{kRowModulation5Amount, kMinusHalf}}},
     0.49,
     0.51},
    // LFO 1 swings the volume; speed 46 is 4 Hz, 62 two octaves or so faster.
    {"destination LFO 1 speed +0.125",
     Measure::TremoloRate,
     {kBareSine + slot5(kDstLFO1Speed) + Changes{{kRowAmpModSource, kSourceLFO1}, {kRowAmpModAmount, 112}}},
     {kBareSine + slot5(kDstLFO1Speed) +
      Changes{
          {kRowAmpModSource, kSourceLFO1}, {kRowAmpModAmount, 112}, {kRowModulation5Amount, kPlusEighth}}},
     2.0,
     5.0},
    // The attack's step per chunk falls by 2^(17 × 0.125) = 4.4.
    {"destination AE attack +0.125",
     Measure::RiseTime,
     {kBareSine + slot5(kDstAEAttack) + Changes{{kRowAEAttack, 40}}},
     {kBareSine + slot5(kDstAEAttack) + Changes{{kRowAEAttack, 40}, {kRowModulation5Amount, kPlusEighth}}},
     3.5,
     5.5},
    // The sub-oscillator's square, under a low-pass at 82 Hz that all but removes the sine of
    // 220 Hz: one octave below, then at division 2 three octaves below.
    {"destination O1 sub level +1",
     Measure::Pitch,
     {kSineUnderLowPass + slot5(kDstO1SubVol), 57},
     {kSineUnderLowPass + slot5(kDstO1SubVol) + Changes{{kRowModulation5Amount, kPlusOne}}, 57},
     0.49,
     0.51},
    {"destination O1 sub division +0.5",
     Measure::Pitch,
     {kSineUnderLowPass + slot5(kDstO1SubDiv) + Changes{{kRowOsc1SubOscLevel, 127}}, 57},
     {kSineUnderLowPass + slot5(kDstO1SubDiv) +
          Changes{{kRowOsc1SubOscLevel, 127}, {kRowModulation5Amount, kPlusHalf}},
      57},
     0.24,
     0.26},
};
} // namespace

TEST(Cq7voicePaths, EachPathMovesWhatItDrives)
{
    for (const PathCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const double before = measure(c.measure, play(c.before, lengthFor(c.measure)));
        const double after = measure(c.measure, play(c.after, lengthFor(c.measure)));
        ASSERT_GT(before, 0.0);
        const double ratio = after / before;
        EXPECT_GE(ratio, c.low) << before << " -> " << after;
        EXPECT_LE(ratio, c.high) << before << " -> " << after;
    }
}
