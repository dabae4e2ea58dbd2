/*
 * Plays single voices through a Rig and checks the rendered samples against numbers worked out
 * apart from the voice: measured frequency, level ratios, sample equality or finite output. A test
 * writes bytes into the rig's sound first and then starts the note; later changes reach the
 * sounding voice through update, retrigger or release. Level tests mostly divide by a second rig
 * or by a bare oscillator fed the same pitch, so that gains common to both cancel out. Noise comes
 * from a register shared by the voices, so the test that watches it puts it in a known state
 * first.
 */
#include "cq7noise.h"
#include "cq7osc.h"
#include "cq7voicerig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{

// ---- Pitch and the modulation matrix.

struct PitchCase
{
    const char* name;
    int note;
    struct Row
    {
        // Row 0 marks an unused entry: the array is zero-filled past the listed rows and the test
        // skips zeros, so a case cannot set row 0 itself.
        int row;
        int byte;
    } rows[6];
    // May be fractional in principle; it is turned into hertz by noteHz and compared in cents.
    double expectedNote;
};

constexpr int kMaximum = cq7voice::kSrcMaximum;

// Amounts count from 64 as the centre: 88 is 24 above it and raises the pitch one semitone, 40 is
// 24 below and lowers it by one.
const PitchCase kPitchCases[] = {
    {"initial sound", 69, {}, 69.0},
    {"octave up", 81, {}, 81.0},
    {"slot 5 at 64",
     69,
     {{kRowModulation5Source, kMaximum}, {kRowModulation5Destination, 0}, {kRowModulation5Amount, 64}},
     69.0},
    {"slot 1 at 64",
     69,
     {{kRowModulation1Source, kMaximum}, {kRowModulation1Destination, 0}, {kRowModulation1Amount, 64}},
     69.0},
    {"slot 5 at 88 up",
     69,
     {{kRowModulation5Source, kMaximum}, {kRowModulation5Destination, 0}, {kRowModulation5Amount, 88}},
     70.0},
    {"slot 5 at 40 down",
     69,
     {{kRowModulation5Source, kMaximum}, {kRowModulation5Destination, 0}, {kRowModulation5Amount, 40}},
     68.0},
    {"slot 1 at 88 up",
     69,
     {{kRowModulation1Source, kMaximum}, {kRowModulation1Destination, 0}, {kRowModulation1Amount, 88}},
     70.0},
    // Slot 1 at 64 is live once slot 5 modulates its amount (M1 Amount): 4 × 1/128 of pitch.
    {"slot 1 at 64 with M1 Amount",
     69,
     {{kRowModulation1Source, kMaximum},
      {kRowModulation1Destination, 0},
      {kRowModulation1Amount, 64},
      {kRowModulation5Source, kMaximum},
      {kRowModulation5Destination, kDstM1Amount},
      {kRowModulation5Amount, 88}},
     73.0},
};

// Each case gets a fresh rig, so rows set by one case cannot leak into the next. The tolerance of
// 0.2 cents is far below the one-semitone steps in the table, so a slot that is slightly off also
// fails.
TEST(Cq7voicePitch, NotesAndMatrixSlotsPlayTheExpectedIntervals)
{
    for (const PitchCase& c : kPitchCases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        for (const auto& r : c.rows)
            if (r.row != 0)
                rig.sound.set(r.row, r.byte);
        rig.start(c.note);
        const Stereo out = rig.render(size_t(kRate));
        const double hz = frequency(out.left, 4096);
        EXPECT_NEAR(cents(hz, noteHz(c.expectedNote)), 0.0, 0.2) << hz << " Hz";
    }
}

// Compares samples for equality, not closeness: a slot that contributes nothing must not even
// change the rounding.
TEST(Cq7voicePitch, SlotAtCentreLeavesTheOutputUnchanged)
{
    Rig plain;
    plain.start(69);
    const Stereo reference = plain.render(8192);
    for (int slot : {kRowModulation1Source, kRowModulation5Source})
    {
        Rig rig;
        rig.sound.set(slot, kMaximum);
        // Relies on the destination row following the source row directly. The amount row is not
        // written, so the case also depends on the initial sound holding it at 64.
        rig.sound.set(slot + 1, 0);
        rig.start(69);
        const Stereo out = rig.render(8192);
        EXPECT_EQ(out.left, reference.left) << slot;
    }
}

// ---- Amplitude.

struct VelocityCase
{
    int ampVelocity;
    int velocity;
    double factor; // against Amp Velocity 64
};

// The factors fit 1 - depth × (1 - v/128) from 64 up, with depth = (byte - 64)/64, and 1 - v/128
// at byte 0. For 114 and velocity 1: depth 50/64 = 0.78125, and 1 - 0.78125 × 127/128 = 0.2248535.
const VelocityCase kVelocityCases[] = {
    {64, 1, 1.0},        {64, 127, 1.0},    {127, 127, 0.9923096}, {127, 1, 0.0233154},
    {0, 127, 0.0078125}, {0, 1, 0.9921875}, {114, 127, 0.9938965}, {114, 1, 0.2248535},
};

TEST(Cq7voiceAmplitude, VelocityLawFollowsAmpVelocity)
{
    for (const VelocityCase& c : kVelocityCases)
    {
        SCOPED_TRACE(testing::Message() << "Amp Velocity " << c.ampVelocity << ", velocity " << c.velocity);
        // The neutral rig plays the same note at the same velocity, so whatever else depends on
        // velocity cancels in the ratio.
        Rig neutral;
        neutral.sound.set(kRowAmpVelocity, 64);
        neutral.start(69, c.velocity);
        Rig rig;
        rig.sound.set(kRowAmpVelocity, c.ampVelocity);
        rig.start(69, c.velocity);
        const double ratio = rms(rig.render(22050).left, 4096) / rms(neutral.render(22050).left, 4096);
        // The absolute part keeps the small factors testable: for 0.0078125 the relative part
        // alone would allow only about 8e-7.
        EXPECT_NEAR(ratio, c.factor, 1e-4 * c.factor + 1e-6);
    }
}

// Output over the oscillator's own samples: the amplitude applied to each sample.
std::vector<double> gainPerSample(int attackByte, size_t samples)
{
    Rig rig;
    // With the filters passing the signal on, the output is the oscillator times a gain, which is
    // what makes the division below meaningful.
    rig.sound.bypassFilters();
    rig.sound.set(kRowAEAttack, attackByte);
    rig.start(69);
    const Stereo out = rig.render(samples);

    // A second oscillator with the same shape and pitch, run outside the voice. Its pitch input
    // 61/128 belongs to note 69 as started above; changing one without the other breaks the
    // sample-by-sample match.
    cq7osc osc(rig.glb.get());
    osc.setshape(cq7osc::kSaw, false);
    const float params[3] = {61.0f / 128.0f, 0.0f, 0.0f};
    Signal ref(samples);
    // process16 writes 16 samples a call, so the sample count must be a multiple of 16; the
    // callers pass 64.
    for (size_t i = 0; i < samples; i += 16)
        osc.process16(&ref[i], params, nullptr);

    // NaN marks samples where the oscillator is too near zero to divide by. Callers must skip them
    // with isnan before averaging or comparing.
    std::vector<double> gain(samples, std::numeric_limits<double>::quiet_NaN());
    for (size_t i = 0; i < samples; ++i)
        if (std::fabs(ref[i]) > 0.01f)
            gain[i] = double(out.left[i]) / ref[i];
    return gain;
}

TEST(Cq7voiceAmplitude, AttackZeroStartsAtFullAmplitudeOnTheFirstChunk)
{
    const std::vector<double> gain = gainPerSample(0, 64);
    double settled = 0.0;
    int n = 0;
    // The second chunk serves as the settled level, so the first chunk is judged against the voice
    // itself and not against a fixed gain.
    for (size_t i = 16; i < 32; ++i)
        if (!std::isnan(gain[i]))
            settled += gain[i], ++n;
    // Guards against an average over almost nothing, should the waveform sit near zero through
    // this chunk.
    ASSERT_GT(n, 4);
    settled /= n;
    ASSERT_GT(settled, 0.1);
    int measured = 0;
    for (size_t i = 0; i < 16; ++i)
        if (!std::isnan(gain[i]))
        {
            EXPECT_NEAR(gain[i] / settled, 1.0, 0.01) << i;
            ++measured;
        }
    EXPECT_GT(measured, 4);
}

TEST(Cq7voiceAmplitude, AttackAboveZeroRampsFromSilence)
{
    const std::vector<double> gain = gainPerSample(20, 64);
    double early = 0.0;
    double late = 0.0;
    // Each assignment overwrites the one before, so early ends as the last usable gain of samples
    // 0 to 3 and late as the last one of samples 4 to 15.
    for (size_t i = 0; i < 16; ++i)
        if (!std::isnan(gain[i]))
            (i < 4 ? early : late) = std::fabs(gain[i]);
    EXPECT_LT(early, 0.5 * late);
}

TEST(Cq7voiceAmplitude, ReleaseEndsTheVoiceAfterTheAmplitudeEnvelope)
{
    Rig rig;
    rig.start(69);
    const Stereo held = rig.render(size_t(kRate / 2));
    ASSERT_NE(rig.voice->state, 0);
    const double heldLevel = rms(held.left, held.left.size() / 2);
    ASSERT_GT(heldLevel, 0.01);

    rig.voice->release(64);
    int blocks = 0;
    double lastLevel = 0.0;
    // The block limit turns a voice that never ends into a failed expectation instead of a hang.
    while (rig.voice->state != 0 && blocks < 4000)
    {
        const Stereo out = rig.render(kBlock);
        // Taken only while the voice is still alive after the block, so the block in which it
        // ends, partly silent, does not make the fade look deeper than it was.
        if (rig.voice->state != 0)
            lastLevel = rms(out.left);
        ++blocks;
    }
    EXPECT_EQ(rig.voice->state, 0);
    EXPECT_GT(blocks, 1);
    EXPECT_LT(lastLevel, 0.05 * heldLevel);
    // An ended voice must also give up its key and part, not just its state.
    EXPECT_EQ(rig.voice->key, cq7voice::kFreeKey);
    EXPECT_EQ(rig.voice->part, cq7voice::kFreePart);

    // An ended voice leaves the block as it found it.
    Signal left(kBlock, 7.0f);
    // 7 is a value the voice would not leave by chance: both clearing the buffer and adding to it
    // would show.
    Signal right(kBlock, 7.0f);
    rig.voice->process(left.data(), right.data(), kBlock, 0);
    EXPECT_EQ(left, Signal(kBlock, 7.0f));
    EXPECT_EQ(right, Signal(kBlock, 7.0f));
}

TEST(Cq7voiceAmplitude, BlockSizesDoNotChangeTheSamples)
{
    Rig whole;
    whole.start(69);
    const Stereo reference = whole.render(4096, 4096);
    // Sizes 1, 7 and 100 cut through the 16-sample chunks: 100 is six chunks and four samples, so
    // the voice has to carry the rest of a chunk into the next call. The result must be equal to
    // the bit.
    for (size_t block : {1, 7, 16, 100, 256})
    {
        Rig rig;
        rig.start(69);
        EXPECT_EQ(rig.render(4096, block).left, reference.left) << block;
    }
}

// ---- Unison.

TEST(Cq7voiceUnison, FourVoicesSpreadEvenly)
{
    // Position i of four is -1 + 2i/3.
    const double expected[4] = {-1.0, -1.0 / 3.0, 1.0 / 3.0, 1.0};
    for (int i = 0; i < 4; ++i)
    {
        Rig rig;
        // Levels and spread low enough that no pan gain reaches its limit of 1.
        rig.sound.set(kRowUnisonoSpread, 32);
        rig.sound.set(kRowF1Level, 32);
        rig.start(69);
        // Set after start, on the voice that is already playing.
        rig.voice->setuni(i, 4);
        const Stereo out = rig.render(16384);
        // Gains (1 ∓ pan) × level with pan = 2 × 0.25 × position.
        const double rho = rms(out.right, 4096) / rms(out.left, 4096);
        // With left gain 1 - p and right gain 1 + p, (rho - 1)/(rho + 1) gives back p, and the
        // common level cancels. The spread of 32/128 makes p half the position, hence the factor
        // 2. For the last voice p is 0.5, rho is 1.5/0.5 = 3, and the result is 2 × 2/4 = 1.
        EXPECT_NEAR(2.0 * (rho - 1.0) / (rho + 1.0), expected[i], 1e-4) << i;
    }
}

// ---- Glide.

TEST(Cq7voiceGlide, GlideStepsMoveInSemitonesAndStopOnTheTarget)
{
    const struct
    {
        int from;
        int to;
    } cases[] = {{60, 64}, {68, 64}, {64, 64}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        Rig rig;
        rig.sound.set(kRowGlideActive, 1);
        rig.sound.set(kRowGlideSteps, 1);
        // The third argument is the pitch the glide starts from, as note/128, the same scale as
        // voice->pitch.
        rig.start(c.to, 100, float(c.from) / 128.0f);
        // A glide from a note to itself must not begin at all.
        EXPECT_EQ(rig.voice->gliding != 0, c.from != c.to);
        float previous = rig.voice->pitch;
        int chunks = 0;
        while (rig.voice->gliding && chunks < 10000)
        {
            // One chunk at a time, so that the pitch is seen after every step.
            rig.render(16);
            const float semitones = rig.voice->pitch * 128.0f;
            // Exact comparison works because whole semitones are multiples of 1/128, which a float
            // holds without rounding.
            EXPECT_EQ(semitones, std::floor(semitones));
            // The distance to the target may stay or shrink but not grow, which rules out
            // overshoot in either direction.
            EXPECT_LE(std::fabs(rig.voice->pitch - float(c.to) / 128.0f),
                      std::fabs(previous - float(c.to) / 128.0f));
            previous = rig.voice->pitch;
            ++chunks;
        }
        EXPECT_EQ(rig.voice->pitch, float(c.to) / 128.0f);
        const Stereo out = rig.render(size_t(kRate / 2));
        EXPECT_NEAR(cents(frequency(out.left, 0), noteHz(c.to)), 0.0, 0.3);
    }
}

// ---- Modifiers, read through a matrix slot that bends the pitch one semitone per unit.

TEST(Cq7voiceModifier, OperandsCombineSourceAAndConstant)
{
    // The results fit a constant read as (byte - 64)/64 against a source of 1. The bitwise
    // operands work in 64ths: the source is 64 and 96 becomes 32, so OR gives 96/64 = 1.5 and AND
    // gives 0; 127 becomes 63, and 64 XOR 63 is 127/64 = 1.984375. Operand 8 lies past the listed
    // ones and must yield 0.
    const struct
    {
        const char* name;
        int operand;
        int constant;
        double semitones;
    } cases[] = {
        {"+ 64", 0, 64, 1.0},          {"- 96", 1, 96, 0.5},   {"* 64", 2, 64, 0.0},
        {"* 127", 2, 127, 0.984375},   {"AND 96", 3, 96, 0.0}, {"OR 96", 4, 96, 1.5},
        {"XOR 127", 5, 127, 1.984375}, {"Max 0", 6, 0, 1.0},   {"Min 0", 7, 0, -1.0},
        {"operand 8", 8, 127, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.sound.set(kRowModifier1SourceA, kMaximum);
        rig.sound.set(kRowModifier1SourceB, 0);
        rig.sound.set(kRowModifier1Operand, c.operand);
        rig.sound.set(kRowModifier1Constant, c.constant);
        rig.sound.set(kRowModulation5Source, cq7voice::kSrcModifier1);
        rig.sound.set(kRowModulation5Destination, kDstPitch);
        // Amount 88 is the one that bends by a semitone for a source of 1, so the measured
        // interval reads out the modifier's value directly.
        rig.sound.set(kRowModulation5Amount, 88);
        rig.start(69);
        const Stereo out = rig.render(size_t(kRate));
        // Between semitones the pitch table is linear in period, within a cent of the curve.
        const double tolerance = c.semitones == std::floor(c.semitones) ? 0.2 : 1.0;
        EXPECT_NEAR(cents(frequency(out.left, 4096), noteHz(69.0 + c.semitones)), 0.0, tolerance);
    }
}

// ---- Mixer, routing and pan, measured through the stand-in filters that pass the signal on.

TEST(Cq7voiceRouting, BalanceRoutingAndPanSetTheChannelGains)
{
    // Gains are relative to a plain voice, whose own level is 127/128. In series both filter
    // levels apply, leaving one extra 127/128 = 0.9921875, or 0.5 for F1 Level 64. Hard pan pushes
    // one side to its limit of 1, so its ratio is 1/0.9921875.
    const struct
    {
        const char* name;
        int routing;
        int balance;
        int f1Level;
        int f1Pan;
        double left;
        double right;
    } cases[] = {
        {"parallel, filter 1", 0, 0, 127, 64, 1.0, 1.0},  {"parallel, filter 2", 0, 127, 127, 64, 1.0, 1.0},
        {"parallel, both", 0, 64, 127, 64, 1.0, 1.0},     {"serial", 1, 0, 127, 64, 0.9921875, 0.9921875},
        {"serial, F1 Level 64", 1, 0, 64, 64, 0.5, 0.5},  {"pan right", 0, 0, 127, 127, 0.0, 1.0 / 0.9921875},
        {"pan left", 0, 0, 127, 0, 1.0 / 0.9921875, 0.0},
    };
    Rig plain;
    plain.sound.bypassFilters();
    plain.start(69);
    const double reference = rms(plain.render(8192).left, 1024);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.sound.bypassFilters();
        rig.sound.set(kRowFilterRouting, c.routing);
        rig.sound.set(kRowOsc1Balance, c.balance);
        rig.sound.set(kRowF1Level, c.f1Level);
        rig.sound.set(kRowF1Pan, c.f1Pan);
        rig.start(69);
        const Stereo out = rig.render(8192);
        EXPECT_NEAR(rms(out.left, 1024) / reference, c.left, 1e-4);
        EXPECT_NEAR(rms(out.right, 1024) / reference, c.right, 1e-4);
    }
}

TEST(Cq7voiceRouting, SilentMixerLeavesOnlyTheNoiseFloor)
{
    Rig rig;
    for (int row : {68, 70, 72})
        rig.sound.set(row, 0);
    rig.start(69);
    const Stereo out = rig.render(4096);
    const double level = rms(out.left);
    // Complete silence fails too: the tiny floor is expected to be there, between these two
    // bounds.
    EXPECT_GT(level, 1e-13);
    EXPECT_LT(level, 1e-11);
}

TEST(Cq7voiceRouting, RingModulationMultipliesOscillatorsOneAndTwo)
{
    Rig rig;
    rig.sound.bypassFilters();
    // Both oscillators run at the same pitch and shape, so their product is the square of one of
    // them and a single reference oscillator is enough. Their direct levels are zero, which leaves
    // only the ring modulation in the output.
    rig.sound.set(kRowOsc2Active, 1);       // Osc 2 Active, same pitch and shape as oscillator 1
    rig.sound.set(kRowOsc1Level, 0);        // Osc 1 Level
    rig.sound.set(kRowOsc2Level, 0);        // Osc 2 Level
    rig.sound.set(kRowOsc3Level, 0);        // Osc 3 Level
    rig.sound.set(kRowRingModulation, 127); // Ring Modulation
    rig.start(69);
    const Stereo out = rig.render(4096);

    cq7osc osc(rig.glb.get());
    osc.setshape(cq7osc::kSaw, false);
    const float params[3] = {61.0f / 128.0f, 0.0f, 0.0f};
    Signal ref(4096);
    for (size_t i = 0; i < ref.size(); i += 16)
        osc.process16(&ref[i], params, nullptr);

    // Past the first chunks, where the amplitude still ramps and smooths.
    double lo = 1e9;
    double hi = 0.0;
    for (size_t i = 1024; i < ref.size(); ++i)
    {
        // The factor 4 scales lo and hi alike and so has no effect on their ratio; it only shifts
        // the absolute bounds. Products near zero are skipped because dividing by them would blow
        // up rounding errors.
        const double product = 4.0 * double(ref[i]) * ref[i];
        if (product > 1e-3)
        {
            lo = std::fmin(lo, out.left[i] / product);
            hi = std::fmax(hi, out.left[i] / product);
        }
    }
    ASSERT_GT(lo, 0.1);
    // What remains is the amplitude envelope settling toward its sustain.
    EXPECT_LT(hi / lo, 1.01);
}

// ---- Legato.

TEST(Cq7voiceLegato, RetriggerRestartsOnlyMultipleEnvelopes)
{
    // The bounds are ratios to the held level. With the sustain at half, a restarted attack climbs
    // to about twice that level, while an envelope that carries on stays near 1.
    const struct
    {
        const char* name;
        int trigger; // AE Trigger: 0 Multiple, 1 Single
        double lowest;
        double highest;
    } cases[] = {{"Multiple", 0, 1.5, 2.1}, {"Single", 1, 0.95, 1.05}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.sound.set(kRowAEAttack, 30);  // AE Attack
        rig.sound.set(kRowAEDecay, 30);   // AE Decay
        rig.sound.set(kRowAESustain, 64); // AE Sustain: half level
        rig.sound.set(kRowAETrigger, c.trigger);
        rig.start(69);
        const Stereo before = rig.render(size_t(kRate));
        const uint8_t legato[4] = {0x90, 76, 100, 0};
        rig.voice->retrigger(legato, 1);
        const Stereo after = rig.render(size_t(kRate));
        // Measured over the end of the first second, when the decay has reached the sustain.
        const double held = rms(before.left, before.left.size() - 8192);
        // The loudest block soon after the change: a restarted attack climbs from the sustain.
        double loudest = 0.0;
        for (size_t at = 0; at < 8192; at += 512)
            loudest = std::fmax(
                loudest, rms(Signal(after.left.begin() + long(at), after.left.begin() + long(at + 512))));
        EXPECT_GE(loudest / held, c.lowest);
        EXPECT_LE(loudest / held, c.highest);
        // The new note's pitch must be taken over under both triggers; only the envelope differs.
        EXPECT_NEAR(cents(frequency(after.left, 4096), noteHz(76)), 0.0, 0.2);
    }
}

// ---- Drive.

TEST(Cq7voiceDrive, CurvesStayBoundedAndFadeInFromZero)
{
    // The curves are called directly on a voice that was never started.
    cq7voice voice;
    for (uint32_t curve = 0; curve <= 8; ++curve)
    {
        SCOPED_TRACE(curve);
        for (float a : {0.0f, 0.2f, 0.5f, 1.0f})
        {
            float x[16];
            float y[16];
            for (int i = 0; i < 16; ++i)
                x[i] = y[i] = -1.0f + 2.0f * float(i) / 15.0f;
            float mean = 0.5f;
            voice.drive2(y, a, curve, mean);
            for (int i = 0; i < 16; ++i)
            {
                ASSERT_TRUE(std::isfinite(y[i]));
                // At amount 0 the curves must return their input exactly, apart from 3 and 8,
                // which are only checked for finite output here. The bound of 0.7 applies to the
                // amounts 0.5 and 1.0; at 0.2 finite output is all that is asked.
                if (a == 0.0f && curve != 3 && curve < 8)
                {
                    EXPECT_EQ(y[i], x[i]) << i;
                }
                else if (a >= 0.4f)
                {
                    EXPECT_LE(std::fabs(y[i]), 0.7f) << i << " at " << a;
                }
            }
        }
    }
}

TEST(Cq7voiceDrive, HardClipHoldsTheFilterOutputAtItsLevel)
{
    Rig plain;
    plain.start(69);
    // Rendered for its side effect: prevAmp then holds the amplitude at the same point in the note
    // as in the driven voice.
    plain.render(8192);
    Rig rig;
    rig.sound.set(kRowF1Drive, 127);    // F1 Drive
    rig.sound.set(kRowF1DriveCurve, 3); // Hard
    rig.start(69);
    const Stereo out = rig.render(8192);
    double peak = 0.0;
    for (size_t i = 1024; i < out.left.size(); ++i)
        peak = std::fmax(peak, std::fabs(out.left[i]));
    // Held at 0.0625 before the F1 Level and amplitude gains of the plain voice.
    const double gains = double(plain.voice->prevAmp) * 127.0 / 128.0;
    EXPECT_NEAR(peak, 0.0625 * gains, 1e-3 * gains);
    size_t held = 0;
    for (size_t i = 1024; i < out.left.size(); ++i)
        held += std::fabs(out.left[i]) > 0.9 * peak;
    // A hard-clipped wave is nearly square, so more than 80 % of the samples must lie within a
    // tenth of the peak. The peak check alone would also pass for a wave that merely touches the
    // limit.
    EXPECT_GT(double(held) / double(out.left.size() - 1024), 0.8);
}

// Without Glide Steps the pitch closes in on the target ever more slowly: after a second it is
// within 0.3 cents, yet the glide still counts as running. The stepped glide, by contrast, lands
// on the target and stops.
TEST(Cq7voiceGlide, PortamentoApproachesTheTargetWithoutEnding)
{
    Rig rig;
    rig.sound.set(kRowGlideActive, 1);
    rig.start(64, 100, 60.0f / 128.0f);
    rig.render(size_t(kRate));
    EXPECT_NE(rig.voice->gliding, 0);
    const Stereo out = rig.render(size_t(kRate / 2));
    EXPECT_NEAR(cents(frequency(out.left, 0), noteHz(64)), 0.0, 0.3);
}

TEST(Cq7voiceAmplitude, SoundChangesWhilePlayingGlideIn)
{
    Rig rig;
    rig.start(69);
    const double before = rms(rig.render(size_t(kRate / 2)).left, 16384);
    rig.sound.set(kRowPartVolume, 55); // Part Volume halved
    // Hands the changed row to the sounding voice, which then moves to it gradually.
    rig.voice->update(-1);
    const double soon = rms(rig.render(256).left);
    rig.render(size_t(kRate));
    const double settled = rms(rig.render(4096).left);
    // The first 256 samples must still be close to the old level, since a jump to half would be
    // heard as a click; the settled level is checked after another second.
    EXPECT_GT(soon / before, 0.85);
    EXPECT_NEAR(settled / before, 0.5, 0.005);
}

// ---- Damaged sounds.

TEST(Cq7voiceSafety, DamagedSoundsPlayWithoutNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Float values and bytes of a row are damaged separately as well as together, since the sound
    // keeps both.
    const struct
    {
        const char* name;
        bool fillValues;
        float value;
        bool fillBytes;
        int byte;
    } cases[] = {
        {"NaN values, bytes 255", true, nan, true, 255},
        {"NaN values", true, nan, false, 0},
        {"bytes 255", false, 0.0f, true, 255},
        {"infinite values, bytes 127", true, inf, true, 127},
        {"huge negative values, bytes 128", true, -1e30f, true, 128},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        for (int r = 0; r < kNumPartParameters; ++r)
        {
            if (c.fillValues)
                rig.sound.values[r] = c.value;
            if (c.fillBytes)
                rig.sound.bytes[r] = uint8_t(c.byte);
        }
        for (float& s : rig.partSources)
            s = nan;
        // The glide's starting pitch is NaN as well, so damage enters through the sound, the
        // part's sources and the note itself.
        rig.start(69, 127, nan);
        const Stereo out = rig.render(8192);
        const uint8_t legato[4] = {0x90, 72, 127, 0};
        // Legato and release run on the same damaged voice, so any bad state left by the first
        // render has a chance to surface in the later ones.
        rig.voice->retrigger(legato, 3);
        const Stereo more = rig.render(8192);
        rig.voice->release(255);
        const Stereo tail = rig.render(8192);
        for (const Stereo* s : {&out, &more, &tail})
            for (size_t i = 0; i < s->left.size(); ++i)
            {
                ASSERT_TRUE(std::isfinite(s->left[i])) << i;
                ASSERT_TRUE(std::isfinite(s->right[i])) << i;
            }
    }
}

// Two matrix slots add a source at the float's edge onto one destination, past the range:
// the chunk's working values stay finite, the routed one and every other.
TEST(Cq7voiceSafety, ModulationPastTheFloatRangeLeavesTheWorkingValuesFinite)
{
    Rig rig;
    // Slot indices count from zero here: 4 and 9 are the fifth and tenth slots, each
    // kModulationRows rows apart.
    for (int slot : {4, 9})
    {
        const int o = kModulationRows * slot;
        rig.sound.set(kRowModulation1Source + o, cq7voice::kSrcModwheel);
        rig.sound.set(kRowModulation1Destination + o, kDstVolume);
        rig.sound.set(kRowModulation1Amount + o, 127);
    }
    rig.start(60);
    // Written after start, straight into the voice. 3e38 is still below the largest float, about
    // 3.4e38, so the source itself is finite and only the sums can run over.
    rig.voice->src[cq7voice::kSrcModwheel] = 3e38f;
    for (int chunk = 0; chunk < 8; ++chunk)
    {
        // Rendered a chunk at a time because work holds one chunk's values and the next chunk
        // replaces them.
        rig.render(cq7voice::kChunk);
        for (int d = 0; d < cq7voice::kDestinations; ++d)
            ASSERT_TRUE(std::isfinite(rig.voice->work[d])) << "destination " << d << ", chunk " << chunk;
    }
}
} // namespace

// Noise draws from one register shared by every voice; a voice that does not hear its noise
// leaves the register to those that do. Heard is mixed in or taken as an FM source.
TEST(Cq7voiceRouting, OnlyHeardNoiseDrawsFromTheSharedRegister)
{
    struct Case
    {
        const char* name;
        int level;
        int fmSource;
        bool draws;
    };
    const Case cases[] = {{"silent", 0, 0, false}, {"mixed in", 90, 0, true}, {"FM source only", 0, 4, true}};
    for (const Case& c : cases)
    {
        Rig rig;
        rig.sound.set(kRowNoiseLevel, c.level);
        rig.sound.set(kRowOsc1FMSource, c.fmSource);
        rig.sound.set(kRowOsc1FMAmount, c.fmSource != 0 ? 40 : 0);
        rig.start(60);
        // Reset after start, so that only draws made while rendering count; a register that still
        // reads 1 afterwards was left alone.
        cq7noise::resetRegister(1);
        rig.render(512);
        EXPECT_EQ(cq7noise::m_nreg.load() != 1u, c.draws) << c.name;
    }
}

// Working values that have settled on their targets are left alone until the targets change;
// a refresh of the targets every block, which restarts the gliding each time, plays the same
// samples through two changes of the sound.
TEST(Cq7voiceAmplitude, SettledWorkingValuesPlayAsGlidingOnes)
{
    Rig plain;
    Rig refreshed;
    for (Rig* r : {&plain, &refreshed})
    {
        r->sound.set(kRowF1EnvelopeAmount, 100);
        r->start(57);
    }
    for (int block = 0; block < 300; ++block)
    {
        // New targets: the cutoff and the volume glide to them over many chunks.
        if (block == 20 || block == 60)
            for (Rig* r : {&plain, &refreshed})
            {
                r->sound.set(kRowF1Cutoff, block == 20 ? 30 : 90);
                r->sound.set(kRowPartVolume, block == 20 ? 60 : 110);
                r->voice->update(-1);
            }
        // Runs after the sound changes above and in every block, so this voice keeps restarting
        // its glide while the plain one is free to settle.
        refreshed.voice->update(-1);
        const Stereo a = plain.render(kBlock);
        const Stereo b = refreshed.render(kBlock);
        ASSERT_EQ(a.left, b.left) << "block " << block;
        ASSERT_EQ(a.right, b.right) << "block " << block;
    }
    // Confirms that the plain voice did settle in the blocks after the last change at 60. Without
    // this the test could pass by comparing two voices that were both still gliding.
    EXPECT_EQ(plain.voice->smoothing, cq7voice::kSmoothSettled);
}
