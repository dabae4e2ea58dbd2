#include "cq7fx.h"
#include "cq7fxchorus.h"
#include "cq7fxdelay.h"
#include "cq7fxdrive.h"
#include "cq7fxflanger.h"
#include "cq7fxphaser.h"
#include "cq7fxreverb.h"
#include "cq7glb.h"
#include "morvaparameterrows.h"
#include "morvavocabulary.h"
#include "xprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// One slot's rows as the engine keeps them: Active, then Type and its fifteen parameters.
struct Slot
{
    uint8_t bytes[17] = {};
    float values[17] = {};
    cq7glb glb;

    explicit Slot(int type, float rate = 44100.0f)
    {
        glb.setRate(rate);
        glb.samplesPerTick = rate * 60.0f / (120.0f * 24.0f);
        bytes[0] = 1;
        set(0, type);
        for (int k = 1; k < 16; ++k)
            set(k, type < cq7fx::kNumTypes ? kFX2List[type].table->entries[k].defaultValue : 0);
    }
    void set(int k, int value)
    {
        bytes[1 + k] = uint8_t(value);
        values[1 + k] = float(value) / 128.0f;
    }
    uint8_t* typeBytes() { return bytes + 1; }
    float* typeValues() { return values + 1; }
};

std::unique_ptr<cq7fx> make(int type)
{
    switch (type)
    {
    case cq7fx::kChorus:
        return std::make_unique<cq7chorus>();
    case cq7fx::kFlanger:
        return std::make_unique<cq7flanger>();
    case cq7fx::kPhaser:
        return std::make_unique<CNewPhaser>();
    case cq7fx::kOverdrive:
        return std::make_unique<cq7drive>();
    case cq7fx::kDelay:
        return std::make_unique<cq7delay>();
    case cq7fx::kReverb:
        return std::make_unique<MorvaReverb>();
    default:
        return std::make_unique<cq7fx>();
    }
}

std::unique_ptr<cq7fx> start(Slot& slot, int type)
{
    auto fx = make(type);
    fx->glb = &slot.glb;
    fx->init(slot.typeBytes(), slot.typeValues());
    return fx;
}

// Runs a whole signal through an effect in blocks; returns the wet signal per channel.
std::vector<std::vector<float>> run(cq7fx& fx, std::vector<float> left, std::vector<float> right,
                                    int block = 4096)
{
    std::vector<std::vector<float>> wet(2, std::vector<float>(left.size()));
    for (size_t at = 0; at < left.size(); at += size_t(block))
    {
        const int n = int(std::min(left.size() - at, size_t(block)));
        fx.process(left.data() + at, right.data() + at, n);
        std::memcpy(wet[0].data() + at, fx.wet[0], sizeof(float) * size_t(n));
        std::memcpy(wet[1].data() + at, fx.wet[1], sizeof(float) * size_t(n));
    }
    return wet;
}

size_t peakAt(const std::vector<float>& x, size_t from)
{
    size_t best = from;
    for (size_t i = from; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[best]))
            best = i;
    return best;
}

// Mean spacing of the rising midpoint crossings of x[from..]: the period of a sweep.
double period(const std::vector<double>& x, size_t from)
{
    double lo = x[from], hi = x[from];
    for (size_t i = from; i < x.size(); ++i)
        lo = std::min(lo, x[i]), hi = std::max(hi, x[i]);
    const double mid = 0.5 * (lo + hi);
    std::vector<double> rises;
    for (size_t i = from + 1; i < x.size(); ++i)
        if (x[i - 1] < mid && x[i] >= mid)
            rises.push_back(double(i));
    if (rises.size() < 2)
        return 0.0;
    return (rises.back() - rises.front()) / double(rises.size() - 1);
}
} // namespace

TEST(Effects, MixZeroLeavesTheSignalAndFullMixIsAlmostOnlyWet)
{
    Slot slot(cq7fx::kChorus);
    auto fx = start(slot, cq7fx::kChorus);
    std::vector<float> left(3000), right(3000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = std::sin(0.01f * float(i));
        right[i] = std::cos(0.013f * float(i));
    }
    const int n = int(left.size());

    std::vector<float> l = left, r = right;
    slot.set(1, 0);
    fx->process(l.data(), r.data(), n);
    fx->mix1(l.data(), r.data(), n);
    EXPECT_EQ(l, left);
    EXPECT_EQ(r, right);

    slot.set(1, 127);
    fx->process(l.data(), r.data(), n);
    fx->mix1(l.data(), r.data(), n);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_FLOAT_EQ(l[size_t(i)],
                        left[size_t(i)] + (fx->wet[0][i] - left[size_t(i)]) * (127.0f / 128.0f));
        ASSERT_FLOAT_EQ(r[size_t(i)],
                        right[size_t(i)] + (fx->wet[1][i] - right[size_t(i)]) * (127.0f / 128.0f));
    }

    // An inactive slot leaves the signal whatever its Mix.
    slot.bytes[0] = 0;
    l = left;
    fx->mix1(l.data(), r.data(), n);
    EXPECT_EQ(l, left);
}

// The send form: the Mix share goes to the slot's buffers and comes back after the effect.
TEST(Effects, SendFormSplitsByMixAndAddsTheEffectBack)
{
    Slot slot(cq7fx::kDelay);
    slot.set(1, 32); // a quarter
    auto bypass = start(slot, -1);
    std::vector<float> left(512), right(512);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = float(i % 17) - 8.0f, right[i] = 0.25f * float(i % 5);
    const int n = int(left.size());
    std::vector<float> l = left, r = right;
    bypass->mix2(l.data(), r.data(), n);
    EXPECT_FLOAT_EQ(l[3], 0.75f * left[3]);
    EXPECT_FLOAT_EQ(bypass->wet[1][3], 0.25f * right[3]);
    bypass->mix2_add(l.data(), r.data(), n);
    EXPECT_FLOAT_EQ(bypass->wet[0][5], (0.25f + 0.75f * 0.25f) * left[5]);
    // The bypass leaves its buffers as they are, so the signal comes back whole.
    bypass->process_fx2(l.data(), r.data(), n);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_NEAR(l[size_t(i)], left[size_t(i)], 1e-5f) << i;
        ASSERT_NEAR(r[size_t(i)], right[size_t(i)], 1e-6f) << i;
    }

    // An effect runs on its buffers: the delay's echo is added after the dry share.
    slot.set(5, 8); // about 513 samples
    slot.set(6, 0);
    auto delay = start(slot, cq7fx::kDelay);
    std::vector<float> impulse(4096), silent(4096);
    impulse[0] = 1.0f;
    delay->mix2(impulse.data(), silent.data(), 4096);
    delay->process_fx2(impulse.data(), silent.data(), 4096);
    EXPECT_FLOAT_EQ(impulse[0], 0.75f);
    double echo = 0.0;
    for (size_t i = 400; i < 4096; ++i)
        echo += impulse[i];
    EXPECT_NEAR(echo, 0.25, 1e-3);
}

TEST(Effects, FreeDelayEchoesAfterItsTimeAndFeedsBackByItsAmount)
{
    Slot slot(cq7fx::kDelay);
    slot.set(7, 127); // low pass open
    slot.set(6, 64);  // feedback one half
    auto fx = start(slot, cq7fx::kDelay);
    const double expected = std::pow(105.0 / 128.0, 2) * 131052.0 + 1.0; // the default time, 2 s
    std::vector<float> left(200000), right(200000);
    left[0] = 1.0f;
    const auto wet = run(*fx, left, right);
    // Spread 64 crosses the channels' lines over, so the left impulse returns on the left.
    const size_t first = peakAt(wet[0], 1);
    EXPECT_NEAR(double(first), expected, 1.0);
    const size_t second = peakAt(wet[0], first + 1000);
    EXPECT_NEAR(double(second), 2.0 * expected, 2.0);
    // The echoes' areas do not depend on how the fractional time splits them.
    auto area = [&](size_t at)
    {
        double sum = 0.0;
        for (size_t i = at - 4; i < at + 400; ++i)
            sum += wet[0][i];
        return sum;
    };
    EXPECT_NEAR(area(first), 1.0, 0.01);
    EXPECT_NEAR(area(second), 0.5, 0.01);
}

TEST(Effects, ClockedDelayFollowsTheTempoAndHalvesWhatDoesNotFit)
{
    Slot slot(cq7fx::kDelay);
    slot.set(9, 1);  // clock
    slot.set(5, 31); // an eighth
    auto fx = start(slot, cq7fx::kDelay);
    auto* delay = static_cast<cq7delay*>(fx.get());
    std::vector<float> left(16000), right(16000);
    left[0] = 1.0f;
    slot.set(7, 127);
    fx->update(7);
    const auto wet = run(*fx, left, right);
    EXPECT_NEAR(double(peakAt(wet[0], 1)), 11025.0, 1.0) << "an eighth at 120 BPM";

    // A new tempo reaches the delay at the next block.
    slot.glb.samplesPerTick = 44100.0f * 60.0f / (60.0f * 24.0f);
    fx->process(left.data(), right.data(), 1);
    EXPECT_FLOAT_EQ(delay->longDelay, 22050.0f);

    const double ticks = getDelayTicks(127, nullptr, 0, 768) * 0.125 * slot.glb.samplesPerTick;
    ASSERT_GT(ticks, 131072.0);
    slot.set(5, 127);
    fx->update(5);
    double fitted = ticks;
    while (fitted > 131072.0)
        fitted *= 0.5;
    EXPECT_NEAR(delay->longDelay, fitted, 0.01);

    // A tick length that is no number gives a time that fits, and the delay goes on.
    for (float spt : {std::numeric_limits<float>::infinity(), std::nanf(""), 0.0f, -5.0f})
    {
        slot.glb.samplesPerTick = spt;
        fx->process(left.data(), right.data(), 64);
        EXPECT_TRUE(delay->longDelay >= 1.0f && delay->longDelay <= 131072.0f) << spt;
        EXPECT_TRUE(std::isfinite(fx->wet[0][63])) << spt;
    }
}

// The read position of a modulated line shows as the delay of a ramp: wet = n - delay(n).
TEST(Effects, ChorusSweepsAtTheSameRateEverywhereAndTheFlangerPerSample)
{
    for (float rate : {44100.0f, 96000.0f})
        for (int type : {cq7fx::kChorus, cq7fx::kFlanger})
        {
            Slot slot(type, rate);
            slot.set(2, 127); // speed
            slot.set(6, 0);   // no feedback
            auto fx = start(slot, type);
            const size_t n = 60000;
            std::vector<float> ramp(n);
            for (size_t i = 0; i < n; ++i)
                ramp[i] = float(i);
            const auto wet = run(*fx, ramp, ramp, 1000);
            std::vector<double> delayOf(n);
            for (size_t i = 0; i < n; ++i)
                delayOf[i] = double(i) - double(wet[0][i]);
            const double inc = std::pow(127.0 / 128.0, 2) / 4096.0 + 1.5136719e-6;
            // The chorus tap moves twice per LFO cycle, the flanger's once; a cycle is a
            // phase of 2.
            const double expected = type == cq7fx::kChorus ? 1.0 / (inc * 44100.0 / rate) : 2.0 / inc;
            EXPECT_NEAR(period(delayOf, 4096), expected, expected * 0.01) << rate << " type " << type;
        }
}

TEST(Effects, ChorusStagesRunTwoOrThreeLfosAThirdOfACycleApartWithoutSpread)
{
    for (int stages : {1, 2})
    {
        Slot slot(cq7fx::kChorus);
        slot.set(4, 0); // spread
        slot.set(11, stages);
        auto fx = start(slot, cq7fx::kChorus);
        auto* chorus = static_cast<cq7chorus*>(fx.get());
        std::vector<float> left(500, 0.1f), right(500, 0.1f);
        run(*fx, left, right, 100);
        auto apart = [](float a, float b) { return std::fmod(b - a + 4.0f, 2.0f); };
        EXPECT_NEAR(apart(chorus->phase[0], chorus->phase[1]), 0.66f, 1e-4f);
        EXPECT_NEAR(apart(chorus->phase[1], chorus->phase[2]), 0.66f, 1e-4f);
    }
}

TEST(Effects, EveryEffectStaysBoundedAtFullFeedbackOverLongRuns)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    const size_t n = 44100 * 5;
    std::vector<float> left(n), right(n);
    for (size_t i = 0; i < n; ++i)
        left[i] = noise(random), right[i] = noise(random);
    for (int type = 0; type < cq7fx::kNumTypes; ++type)
        for (int polarity : {0, 1})
        {
            Slot slot(type);
            for (int k = 2; k < 16; ++k)
                slot.set(k, 127);
            slot.set(10, polarity);
            slot.set(11, 2); // six chorus stages
            slot.set(9, 0);  // a free delay
            auto fx = start(slot, type);
            const auto wet = run(*fx, left, right);
            float peak = 0.0f;
            bool finite = true;
            for (const auto& channel : wet)
                for (size_t i = n - 44100; i < n; ++i)
                {
                    finite = finite && std::isfinite(channel[i]);
                    peak = std::max(peak, std::fabs(channel[i]));
                }
            EXPECT_TRUE(finite) << kFX2List[type].name << " polarity " << polarity;
            EXPECT_LT(peak, 200.0f) << kFX2List[type].name << " polarity " << polarity;
        }
}

// The send form runs an effect on its own wet buffers.
TEST(Effects, InPlaceProcessingEqualsSeparateBuffers)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> left(2000), right(2000);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = noise(random), right[i] = noise(random);
    const int n = int(left.size());
    for (int type = 0; type < cq7fx::kNumTypes; ++type)
    {
        Slot slot(type);
        slot.set(5, 3); // a short delay
        auto apart = start(slot, type);
        auto inPlace = start(slot, type);
        std::vector<float> l = left, r = right;
        for (int round = 0; round < 3; ++round)
        {
            apart->process(l.data(), r.data(), n);
            std::memcpy(inPlace->wet[0], l.data(), sizeof(float) * size_t(n));
            std::memcpy(inPlace->wet[1], r.data(), sizeof(float) * size_t(n));
            inPlace->process(inPlace->wet[0], inPlace->wet[1], n);
            ASSERT_EQ(0, std::memcmp(apart->wet, inPlace->wet, sizeof(float) * size_t(n)))
                << kFX2List[type].name;
            ASSERT_EQ(0, std::memcmp(apart->wet[1], inPlace->wet[1], sizeof(float) * size_t(n)))
                << kFX2List[type].name;
        }
    }
}

TEST(Effects, ReverbTakesItsParametersAndTheEngineRate)
{
    Slot slot(cq7fx::kReverb, 48000.0f);
    for (int k = 2; k < 12; ++k)
        slot.set(k, 10 * k);
    auto fx = start(slot, cq7fx::kReverb);
    auto& reverb = static_cast<MorvaReverb*>(fx.get())->reverb;
    EXPECT_EQ(reverb.getSampleRate(), 48000.0f);
    for (int k = 0; k < 16; ++k)
    {
        if (kMorvaToGardnerIndex[k] >= 0)
        {
            EXPECT_FLOAT_EQ(reverb.getValueReal(kMorvaToGardnerIndex[k]), slot.typeValues()[k]) << k;
        }
    }
    slot.set(4, 99);
    EXPECT_EQ(fx->update(4), 0);
    EXPECT_FLOAT_EQ(reverb.getValueReal(GardnerReverb::kLoopFeedback), 99.0f / 128.0f);
}

// A slot that has sounded and is then re-initialised, or given a new reverb size or shape,
// renders from its next sample on what a fresh slot with those settings renders: no old
// tail, no gap before the new input is heard, at small and large blocks.
TEST(Effects, AReinitialisedReverbOrDelaySoundsAsAFreshOneAtOnce)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> before(60000), after(30000);
    for (float& x : before)
        x = uniform(random);
    for (size_t i = 0; i < after.size(); ++i)
        after[i] = i < 2000 ? uniform(random) : 0.0f;
    // k < 0: init, as at a program change; else the parameter k takes the value.
    const struct
    {
        int type, k, value;
    } cases[] = {
        {cq7fx::kReverb, -1, 0}, {cq7fx::kReverb, 2, 40}, {cq7fx::kReverb, 3, 127}, {cq7fx::kDelay, -1, 0},
    };
    for (const auto& c : cases)
        for (int block : {64, 4096})
        {
            Slot slot(c.type);
            slot.set(5, c.type == cq7fx::kDelay ? 20 : 0); // a delay shorter than the first burst
            Slot fresh = slot;
            auto used = start(slot, c.type);
            const auto old = run(*used, before, before, block);
            double oldEnergy = 0.0;
            for (size_t i = before.size() - 4096; i < before.size(); ++i)
                oldEnergy += double(old[0][i]) * double(old[0][i]);
            ASSERT_GT(oldEnergy, 1.0) << "a tail to lose";
            if (c.k < 0)
                used->init(slot.typeBytes(), slot.typeValues());
            else
            {
                slot.set(c.k, c.value);
                fresh.set(c.k, c.value);
                ASSERT_EQ(used->update(c.k), 0);
            }
            auto clean = start(fresh, c.type);
            const auto a = run(*used, after, after, block);
            const auto b = run(*clean, after, after, block);
            double newEnergy = 0.0;
            float differ = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < after.size(); ++i)
                {
                    differ = std::max(differ, std::fabs(a[size_t(ch)][i] - b[size_t(ch)][i]));
                    newEnergy += double(b[size_t(ch)][i]) * double(b[size_t(ch)][i]);
                }
            EXPECT_GT(newEnergy, 1.0) << kFX2List[c.type].name << " " << c.k;
            EXPECT_LE(differ, 1e-7f) << kFX2List[c.type].name << " k " << c.k << " block " << block;
            // The first block after the change already carries the new input's reverb.
            if (block == 4096)
            {
                double first = 0.0;
                for (int i = 0; i < block; ++i)
                    first += double(a[0][size_t(i)]) * double(a[0][size_t(i)]);
                EXPECT_GT(first, 0.01) << kFX2List[c.type].name << " " << c.k;
            }
        }
}

// A fresh reverb has stored zeros without applying them: every value goes to it once, so a
// value of 0 acts as on a slot that played another sound before.
TEST(Effects, AFreshReverbAppliesEveryValueIncludingZeros)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> burst(40000, 0.0f);
    for (size_t i = 0; i < 3000; ++i)
        burst[i] = uniform(random);
    const struct
    {
        const char* name;
        int k[2], value[2];
    } cases[] = {
        {"High Cut 0", {7, 7}, {0, 0}},
        {"High Damping 0", {10, 10}, {0, 0}},
        {"Size 0 and Shape 0", {2, 3}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        Slot target(cq7fx::kReverb);
        for (int i = 0; i < 2; ++i)
            target.set(c.k[i], c.value[i]);
        auto fresh = start(target, cq7fx::kReverb);

        Slot slot(cq7fx::kReverb);
        auto played = start(slot, cq7fx::kReverb);
        run(*played, burst, burst, 512);
        for (int i = 0; i < 2; ++i)
            slot.set(c.k[i], c.value[i]);
        played->init(slot.typeBytes(), slot.typeValues());

        const auto a = run(*fresh, burst, burst, 512);
        const auto b = run(*played, burst, burst, 512);
        float differ = 0.0f;
        double energy = 0.0;
        for (size_t i = 0; i < burst.size(); ++i)
        {
            differ = std::max(differ, std::fabs(a[0][i] - b[0][i]));
            energy += double(b[0][i]) * double(b[0][i]);
        }
        EXPECT_LE(differ, 1e-7f) << c.name << ", energy " << energy;
    }
}

TEST(Effects, UpdateAsksForAnotherObjectOnlyWhenTheSlotNoLongerFits)
{
    for (int type = -1; type < cq7fx::kNumTypes; ++type)
    {
        Slot slot(type < 0 ? 0 : type);
        auto fx = start(slot, type);
        const int own = type < 0 ? 0 : type;
        // The bypass stands in for an inactive slot; an effect for an active slot of its type.
        EXPECT_EQ(fx->update(2) != 0, type < 0) << type;
        slot.set(0, (own + 1) % cq7fx::kNumTypes);
        EXPECT_NE(fx->update(-1), 0) << type;
        slot.set(0, own);
        slot.bytes[0] = 0;
        EXPECT_EQ(fx->update(-1) != 0, type >= 0) << type;
    }
}

TEST(Effects, DelayTimeTextsAreLocaleFree)
{
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "1.50/192"}, {0.1f, "3.00/192"}, {0.2f, "1/32  "}, {0.25f, "1/16 t"}, {1.0f, "768.0 Bars"},
    };
    char text[32];
    for (const auto& c : cases)
    {
        d2a(c.value, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
    arpd2a(0.0f, text, sizeof text);
    EXPECT_STREQ(text, "3.00/192");
    d2a(1.0f, text, 4);
    EXPECT_STREQ(text, "768");
}

// An effect at rest: one run by the slot's step, which rests, beside one that processes
// every block. Until the first rest the two are the same bit for bit (no tail above the rest
// level is cut); from then on, through the rest and the note that wakes it, they differ by no
// more than the rest level (the rest neither delays nor softens the attack, and the sweeps
// stand where they would, also where their speed changed while they rested).
TEST(Effects, AnEffectRestsInSilenceAndWakesAsIfItNeverHad)
{
    struct Case
    {
        int type;
        std::vector<std::pair<int, int>> settings; // {k, value}
    };
    const Case cases[] = {
        {cq7fx::kChorus, {{2, 127}, {11, 2}}},
        {cq7fx::kFlanger, {{2, 127}, {6, 100}}},
        // Without Spacing its sections ring undamped, and it rests only once they die away.
        {cq7fx::kPhaser, {{2, 127}, {8, 64}}},
        {cq7fx::kOverdrive, {{3, 100}}},
        {cq7fx::kDelay, {{2, 127}, {3, 64}, {5, 20}, {6, 90}}},
        {cq7fx::kReverb, {{2, 48}, {4, 16}}},
        {cq7fx::kReverb, {}},
    };
    constexpr int kBlock = 256;
    constexpr int kRate = 44100;
    for (const Case& c : cases)
    {
        Slot slotA(c.type), slotB(c.type);
        for (Slot* s : {&slotA, &slotB})
        {
            s->set(1, 64);
            for (auto [k, v] : c.settings)
                s->set(k, v);
        }
        auto resting = start(slotA, c.type);
        auto playing = start(slotB, c.type);
        // A struck note of 0.2 s, the second one 100 samples into its block.
        auto note = [](int64_t t) { return t >= 0 && t < kRate / 5 ? 0.4f * std::exp(-float(t) / 4000.0f) * std::sin(0.07f * float(t)) : 0.0f; };
        int64_t secondAt = -1;
        bool rested = false;
        bool woke = false;
        float exactUntilRest = 0.0f;
        float afterRest = 0.0f;
        std::vector<float> a[2], b[2];
        for (auto& v : a)
            v.resize(kBlock);
        for (auto& v : b)
            v.resize(kBlock);
        for (int64_t at = 0; at < int64_t(20) * kRate; at += kBlock)
        {
            for (int i = 0; i < kBlock; ++i)
            {
                const int64_t t = at + i;
                const float dither = (t & 1) != 0 ? 1e-12f : -1e-12f;
                const float x = note(t) + (secondAt >= 0 ? note(t - secondAt) : 0.0f) + dither;
                a[0][size_t(i)] = b[0][size_t(i)] = x;
                a[1][size_t(i)] = b[1][size_t(i)] = 0.5f * x;
            }
            resting->run(a[0].data(), a[1].data(), kBlock);
            playing->process(b[0].data(), b[1].data(), kBlock);
            playing->mix1(b[0].data(), b[1].data(), kBlock);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                {
                    float& worst = rested ? afterRest : exactUntilRest;
                    worst = std::max(worst, std::fabs(a[ch][size_t(i)] - b[ch][size_t(i)]));
                }
            woke = woke || (secondAt >= 0 && at > secondAt && resting->restState.resting == 0);
            const bool sweeps = c.type == cq7fx::kChorus || c.type == cq7fx::kFlanger || c.type == cq7fx::kDelay ||
                                c.type == cq7fx::kPhaser;
            if (sweeps && secondAt >= 0 && at < secondAt - kRate / 4 && at + kBlock >= secondAt - kRate / 4)
                for (auto [slot, fx] : {std::pair{&slotA, resting.get()}, std::pair{&slotB, playing.get()}})
                {
                    slot->set(kFxSpeed, 40);
                    fx->update(kFxSpeed);
                }
            if (resting->restState.resting && !rested)
            {
                rested = true;
                secondAt = at + kRate / 2 + 100;
            }
            if (secondAt >= 0 && at > secondAt + kRate / 2)
                break;
        }
        SCOPED_TRACE(kFX2List[c.type].name);
        ASSERT_TRUE(rested) << "the effect never came to rest";
        EXPECT_TRUE(woke) << "the second note woke it";
        EXPECT_EQ(exactUntilRest, 0.0f);
        EXPECT_LE(afterRest, cq7rest::kLevel);
    }
}

// The clip makes an offset of a wave whose halves differ (a narrow pulse without one of its
// own): the overdrive takes it away and keeps the wave.
TEST(Effects, OverdriveLeavesNoOffsetOfAnUnevenWave)
{
    Slot slot(cq7fx::kOverdrive);
    slot.set(kFxDrive, 127);
    slot.set(kFxCutoff, 127);
    auto fx = start(slot, cq7fx::kOverdrive);
    const size_t period = 200, frames = 96000;
    std::vector<float> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i)
        left[i] = right[i] = 0.3f * ((i % period < period / 10 ? 1.0f : 0.0f) - 0.1f);
    const auto wet = run(*fx, left, right);
    for (const auto& channel : wet)
    {
        double sum = 0.0, power = 0.0;
        for (size_t i = frames / 2; i < frames; ++i)
        {
            sum += channel[i];
            power += double(channel[i]) * channel[i];
        }
        const double count = double(frames - frames / 2);
        EXPECT_LT(std::fabs(sum / count), 1e-3 * std::sqrt(power / count));
        EXPECT_GT(std::sqrt(power / count), 0.01);
    }
}
