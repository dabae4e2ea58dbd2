/*
 * Builds reverbs, sets parameters by id, then either reads back the state of the sections or
 * renders sound and measures it. The helpers feed each other: one builds a reverb with all ten
 * parameters set, one renders its impulse response block by block, and one turns a response into a
 * decay time. The index checks rely on a fixed layout of the settings: diffusers from 0, loop
 * sections from 8, output sections from 30. State carries over from one process call to the next,
 * so tests that compare two renderings use two reverbs set up alike.
 */
#include "gardnerreverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
using R = GardnerReverb;

// The values the engine starts a reverb slot with, more or less: neutral filters.
std::unique_ptr<GardnerReverb> makeReverb(float size, float feedback)
{
    // A new reverb has length 0 in every setting, so all ten parameters are given here before it
    // is used. The cuts and the damping sit at their neutral ends, which leaves feedback and size
    // for the tests to vary. The size scale goes in before the size, so both are known when the
    // size sets the lengths.
    auto reverb = std::make_unique<GardnerReverb>();
    reverb->setValueReal(R::kHighCut, 1.0f);
    reverb->setValueReal(R::kLowCut, 0.0f);
    reverb->setValueReal(R::kLoopHighDamp, 1.0f);
    reverb->setValueReal(R::kLoopLowDamp, 0.0f);
    reverb->setValueReal(R::kLoopFeedback, feedback);
    reverb->setValueReal(R::kLoopDiffusion, 0.7f);
    reverb->setValueReal(R::kDiffusion, 0.7f);
    reverb->setValueReal(R::kPredelay, 0.0f);
    reverb->setValueReal(R::kSizeScale, 1.0f);
    reverb->setValueReal(R::kSize, size);
    return reverb;
}

struct Stereo
{
    std::vector<float> left, right;
};

// The response to a unit impulse on both inputs.
Stereo impulseResponse(GardnerReverb& reverb, size_t length)
{
    // The length must be at least 1, as sample 0 of both channels is written at once.
    Stereo s{std::vector<float>(length, 0.0f), std::vector<float>(length, 0.0f)};
    s.left[0] = s.right[0] = 1.0f;
    float* io[2] = {s.left.data(), s.right.data()};
    for (size_t done = 0; done < length; done += 4096)
    {
        // Input and output are the same pointers, moved on by the samples done. The last block
        // takes what is left: 132300 samples make 32 blocks of 4096 and one of 1228.
        float* block[2] = {io[0] + done, io[1] + done};
        reverb.process(block, block, std::min<size_t>(4096, length - done));
    }
    return s;
}

// The time from -5 dB to -35 dB of the Schroeder integral, doubled: seconds to fall 60 dB.
double rt60(const std::vector<float>& h, double rate)
{
    // edc[n] holds the energy from sample n to the end. Summing backwards gets all of them in one
    // pass, and edc[0] is the total, so the level below starts at 0 dB and can only fall.
    std::vector<double> edc(h.size());
    double sum = 0.0;
    for (size_t n = h.size(); n-- > 0;)
    {
        sum += double(h[n]) * double(h[n]);
        edc[n] = sum;
    }
    // Zero can stand for "not found" in t5, since sample 0 is at 0 dB and cannot meet the -5 dB
    // test. A silent response gives 0/0, a NaN that fails both comparisons, so both indexes stay 0
    // and the expectation below reports it.
    size_t t5 = 0, t35 = 0;
    for (size_t n = 0; n < h.size(); ++n)
    {
        const double db = 10.0 * std::log10(edc[n] / edc[0]);
        if (!t5 && db <= -5.0)
            t5 = n;
        if (db <= -35.0)
        {
            t35 = n;
            break;
        }
    }
    EXPECT_GT(t35, t5) << "the response is too short to fall 35 dB";
    // The span covers 30 dB, half of 60, hence the factor: crossings at samples 1000 and 4000 at
    // 44100 Hz give 2 x 3000 / 44100, about 0.136 s.
    return 2.0 * double(t35 - t5) / rate;
}

int delayOf(const Allpass& section)
{
    // The mask brings a difference that wrapped around the line back into range: with mask 15,
    // write 2 and read 14 give -12, which masks to 4. This needs a mask that is a power of two
    // less one.
    return (section.write - section.read) & section.mask;
}
} // namespace

TEST(GardnerReverb, HallsAreBuiltWhenTheModuleLoads)
{
    EXPECT_EQ(kGardnerReverbParameter[0].name, "Small Hall");
    EXPECT_EQ(kGardnerReverbParameter[1].name, "Large Hall");
    // In both halls entries 4 to 7 repeat the lengths of 0 to 3, and entries 16 to 23 repeat the
    // starts of 8 to 15, so an edit to one group has to be made in its partner too.
    for (const auto& set : kGardnerReverbParameter)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(set.records[4 + i].length, set.records[i].length);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(set.records[16 + i].start, set.records[8 + i].start);
    }
    EXPECT_EQ(kGardnerReverbParameter[0].records[0].length, 142.0);
    EXPECT_EQ(kGardnerReverbParameter[1].records[15].length, 26840.0);
    EXPECT_EQ(kGardnerReverbParameter[1].records[23].modDepth, 200.0);
    EXPECT_EQ(kGardnerReverbParameter[0].records[26].gainB, -0.6f);
    EXPECT_EQ(kGardnerReverbParameter[1].records[35].length, 6622.0);

    auto reverb = std::make_unique<GardnerReverb>();
    // An assertion rather than an expectation, because sets[1] is read next.
    ASSERT_EQ(reverb->sets.size(), 2u);
    EXPECT_EQ(reverb->sets[1].name, "Large Hall");
    EXPECT_EQ(reverb->getNumParameters(), 10u);
    // Nothing is set until the owner sets it.
    for (const auto& setting : reverb->settings)
        EXPECT_EQ(setting.length, 0);
}

TEST(GardnerReverb, SizeInterpolatesBetweenTheHalls)
{
    auto reverb = std::make_unique<GardnerReverb>();
    reverb->setValueReal(R::kSizeScale, 1.0f);
    const auto& small = kGardnerReverbParameter[0].records;
    const auto& large = kGardnerReverbParameter[1].records;
    // At either end the interpolation must give back the table entry itself, so the gains are
    // compared exactly. Starts and lengths lose their fraction on the way to int, as 498.07
    // becomes 498.
    for (float size : {0.0f, 1.0f})
    {
        reverb->setValueReal(R::kSize, size);
        const auto& table = size == 0.0f ? small : large;
        for (int i = 0; i < R::kNumSettings; ++i)
        {
            EXPECT_EQ(reverb->settings[i].start, int(table[i].start)) << size << " " << i;
            EXPECT_EQ(reverb->settings[i].length, int(table[i].length)) << size << " " << i;
            EXPECT_EQ(reverb->settings[i].gainB, table[i].gainB) << size << " " << i;
        }
    }
    reverb->setValueReal(R::kSize, 0.5f);
    EXPECT_EQ(reverb->settings[0].length, 1136);
    // The mean of 498.07 and 26840 is 13669.04, cut to 13669: the interpolation runs on the
    // table's own values and the fraction is dropped last.
    EXPECT_EQ(reverb->settings[15].length, int((498.0706054687 + 26840.0) * 0.5));
    EXPECT_FLOAT_EQ(reverb->settings[9].gainB, 0.5f * (0.63f + 0.3f));

    // The sections take the lengths: diffusers and outputs from the write index, the loop
    // sections placed along the one loop line.
    for (int i = 0; i < R::kNumDiffusers; ++i)
        EXPECT_EQ(delayOf(reverb->diffusers[i]), reverb->settings[i].length);
    for (int i = 0; i < R::kNumOutputSections; ++i)
        EXPECT_EQ(delayOf(reverb->outputs[i]), reverb->settings[30 + i].length);
    for (int i = 0; i < R::kNumLoopSections; ++i)
    {
        // A start counts back from the top of the line and wraps on the mask, so start 0 puts the
        // write index at kBufferSize - 1.
        EXPECT_EQ(reverb->loop[i].write,
                  (R::kBufferSize - 1 - reverb->settings[8 + i].start) & (R::kBufferSize - 1));
        EXPECT_EQ(delayOf(reverb->loop[i]), reverb->settings[8 + i].length);
    }

    // Size scale 0 shrinks the diffusers and output sections to 1 %, not the loop.
    reverb->setValueReal(R::kSizeScale, 0.0f);
    reverb->setValueReal(R::kSize, 0.0f);
    // 142 x 0.01 is 1.42, cut to 1, while entry 15, a loop section, keeps its full 498.
    EXPECT_EQ(reverb->settings[0].length, 1);
    EXPECT_EQ(reverb->settings[31].length, 9);
    EXPECT_EQ(reverb->settings[15].length, 498);

    // Values outside 0..1 are clamped, so a size above 1 stays on the last hall.
    reverb->setValueReal(R::kSizeScale, 1.0f);
    reverb->setValueReal(R::kSize, 3.0f);
    EXPECT_EQ(reverb->getValueNormalized(R::kSize), 1.0f);
    EXPECT_EQ(reverb->settings[15].length, 26840);
    // A NaN is not taken over: the parameter still reads the 1.0 it held.
    reverb->setValueReal(R::kSize, std::nanf(""));
    EXPECT_EQ(reverb->getValueNormalized(R::kSize), 1.0f);
}

TEST(GardnerReverb, EachIdChangesOnlyItsOwnSections)
{
    auto reverb = makeReverb(0.3f, 0.8f);
    // The last loop section carries the loop feedback, while the others take their gains from the
    // loop diffusion. Its feedforward is 0.99 of its feedback, so 0.8 gives 0.792.
    Allpass& element = reverb->loop[R::kNumLoopSections - 1];
    EXPECT_EQ(element.getFeedback(), 0.8f);
    EXPECT_EQ(element.getFeedforward(), 0.99f * 0.8f);

    reverb->setValueReal(R::kLoopDiffusion, 0.2f);
    reverb->setValueReal(R::kDiffusion, 0.9f);
    EXPECT_EQ(element.getFeedback(), 0.8f);
    EXPECT_EQ(element.getFeedforward(), 0.99f * 0.8f);
    // A diffusion value picks a point between a section's two gains: 0.2 lies a fifth of the way
    // from gainA to gainB. Feedback and feedforward stay equal here, the condition under which a
    // section passes every frequency at the same level.
    for (int i = 0; i < R::kNumLoopSections - 1; ++i)
    {
        const auto& s = reverb->settings[8 + i];
        EXPECT_EQ(reverb->loop[i].getFeedback(), s.gainA + (s.gainB - s.gainA) * 0.2f);
        EXPECT_EQ(reverb->loop[i].getFeedforward(), reverb->loop[i].getFeedback());
    }
    for (int i = 0; i < R::kNumDiffusers; ++i)
    {
        const auto& s = reverb->settings[i];
        EXPECT_EQ(reverb->diffusers[i].getFeedback(), s.gainA + (s.gainB - s.gainA) * 0.9f);
    }

    reverb->setValueReal(R::kHighCut, 0.6f);
    reverb->setValueReal(R::kLowCut, 0.1f);
    reverb->setValueReal(R::kLoopHighDamp, 0.7f);
    reverb->setValueReal(R::kLoopLowDamp, 0.05f);
    // The high cut is done by the low passes and the low cut by the high passes, so the names
    // cross over.
    EXPECT_EQ(reverb->lowPass[1].getCutoff(), 0.6f);
    EXPECT_EQ(reverb->highPass[0].getCutoff(), 0.1f);
    for (const Allpass& section : reverb->loop)
    {
        EXPECT_EQ(section.getHighDamp(), 0.7f);
        EXPECT_EQ(section.getLowDamp(), 0.05f);
    }

    reverb->setValueReal(R::kPredelay, 1.0f);
    // The full predelay is 300 ms: 0.3 x 44100 = 13230 samples.
    EXPECT_EQ(delayOf(reverb->predelay), 13230);

    // Ids outside 0..9 change nothing.
    std::vector<float> values(reverb->values, reverb->values + R::kNumParameters);
    // The lengths are saved along with the values, so that a stray id is caught both in what is
    // stored and in what is derived from it.
    std::vector<int> lengths;
    for (const auto& s : reverb->settings)
        lengths.push_back(s.length);
    for (int64_t id : {-1, 10, 11, 1000})
        reverb->setValueReal(id, 0.5f);
    EXPECT_EQ(std::vector<float>(reverb->values, reverb->values + R::kNumParameters), values);
    for (size_t i = 0; i < lengths.size(); ++i)
        EXPECT_EQ(reverb->settings[i].length, lengths[i]);
    EXPECT_EQ(reverb->getValueNormalized(10), 0.0f);
}

TEST(GardnerReverb, DisplaysTheValuesInTheirUnits)
{
    auto reverb = std::make_unique<GardnerReverb>();
    // The texts fill a fixed width, four characters for percent and milliseconds and six for the
    // cutoffs. Decimals take up the room, and a whole number one character short gets a leading
    // space, as 100 and 300 do.
    const struct
    {
        int64_t id;
        float value;
        const char* text;
    } cases[] = {
        {R::kSize, 0.5f, "50.0"},      {R::kLoopFeedback, 0.123f, "12.3"},
        {R::kPredelay, 1.0f, " 300"},  {R::kPredelay, 0.1f, "30.0"},
        {R::kHighCut, 1.0f, " 22009"}, {R::kLowCut, 0.0f, "0.0000"},
        {R::kDiffusion, 1.0f, " 100"}, {12, 0.5f, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reverb->getValueDisplayForValue(c.id, c.value), c.text) << c.id << " " << c.value;
    // Large enough for the longest text above, six characters, and its terminator. The overload
    // that writes to a caller's buffer is told the capacity and must give the same text as the one
    // that returns a string.
    char text[8];
    reverb->getValueDisplayForValue(R::kLoopLowDamp, 0.5f, text, sizeof text);
    EXPECT_STREQ(text, reverb->getValueDisplayForValue(R::kLoopLowDamp, 0.5f).c_str());
}

TEST(GardnerReverb, InPlaceAndSplitBlocksEqualOneSeparateCall)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const size_t n = 6000;
    std::vector<float> inL(n), inR(n);
    for (size_t i = 0; i < n; ++i)
    {
        inL[i] = noise(random);
        // The right input stops halfway, so the two channels carry different signals from there
        // on.
        inR[i] = i < 3000 ? noise(random) : 0.0f;
    }
    auto a = makeReverb(0.4f, 0.9f);
    auto b = makeReverb(0.4f, 0.9f);
    // 0.05 is 15 ms, about 661 samples. That is longer than each of the first three pieces below,
    // so delayed sound has to survive from one call to the next.
    a->setValueReal(R::kPredelay, 0.05f);
    b->setValueReal(R::kPredelay, 0.05f);

    std::vector<float> outL(n), outR(n);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    a->process(in, out, n);

    std::vector<float> ioL = inL, ioR = inR;
    size_t done = 0;
    // The pieces add up to 6000 and range from a single sample to several thousand. The outputs
    // are compared bit for bit, so no result may depend on where a block begins.
    for (size_t length : {1, 15, 256, 1000, 4728})
    {
        float* io[2] = {ioL.data() + done, ioR.data() + done};
        b->process(io, io, length);
        done += length;
    }
    ASSERT_EQ(done, n);
    EXPECT_EQ(ioL, outL);
    EXPECT_EQ(ioR, outR);
}

TEST(GardnerReverb, OnlyTheWetSignalComesOutAndANewSizeSilencesTheTail)
{
    auto reverb = makeReverb(0.0f, 0.9f);
    const Stereo h = impulseResponse(*reverb, 4000);
    // No dry signal: the shortest path, through the nested sections' outputs to the first
    // right tap, takes 40 samples at this size.
    for (size_t i = 0; i < 40; ++i)
    {
        ASSERT_EQ(h.left[i], 0.0f) << i;
        ASSERT_EQ(h.right[i], 0.0f) << i;
    }
    double energy = 0.0;
    for (float v : h.left)
        energy += double(v) * v;
    // Without this, a reverb that gives no sound at all would pass the zero checks above.
    EXPECT_GT(energy, 0.01);

    // A new size clears every tail: silence in gives exact silence out.
    reverb->setValueReal(R::kSize, 0.2f);
    std::vector<float> left(5000, 0.0f), right(5000, 0.0f);
    float* io[2] = {left.data(), right.data()};
    reverb->process(io, io, left.size());
    EXPECT_EQ(left, std::vector<float>(5000, 0.0f));
    EXPECT_EQ(right, std::vector<float>(5000, 0.0f));
}

TEST(GardnerReverb, DecayFollowsTheLoopGainAndGrowsWithFeedbackAndSize)
{
    const double rate = 44100.0;
    // Neutral damping: each trip round the loop (498 samples at size 0) scales by the
    // feedback. The nested sections hold energy back, so the tail lasts somewhat longer.
    for (float feedback : {0.5f, 0.8f, 0.9f})
    {
        auto reverb = makeReverb(0.0f, feedback);
        const Stereo h = impulseResponse(*reverb, size_t(rate * 3));
        // One trip changes the level by 20 log10(feedback) dB, so 60 dB take 3 / -log10(feedback)
        // trips of 498 samples. For 0.5 that is 9.97 trips of 11.3 ms, about 0.113 s.
        const double expected = 3.0 * (498.0 / rate) / -std::log10(double(feedback));
        const double measured = rt60(h.left, rate);
        RecordProperty("rt60_" + std::to_string(feedback), std::to_string(measured));
        EXPECT_GT(measured, 0.95 * expected) << feedback;
        EXPECT_LT(measured, 2.0 * expected) << feedback;
    }

    // With previous at 0 the first round only needs a decay time above zero; each later one must
    // last over 20 % longer than the one before.
    double previous = 0.0;
    for (float feedback : {0.3f, 0.6f, 0.9f})
    {
        auto reverb = makeReverb(0.1f, feedback);
        const double t = rt60(impulseResponse(*reverb, size_t(rate * 4)).left, rate);
        EXPECT_GT(t, previous * 1.2) << feedback;
        previous = t;
    }
    previous = 0.0;
    // Small sizes keep the fall within the four seconds rendered: at 0.15 the loop is about 4449
    // samples long, and feedback 0.6 needs some 13.5 trips, roughly 1.4 s.
    for (float size : {0.0f, 0.05f, 0.15f})
    {
        auto reverb = makeReverb(size, 0.6f);
        const double t = rt60(impulseResponse(*reverb, size_t(rate * 4)).left, rate);
        EXPECT_GT(t, previous * 1.2) << size;
        previous = t;
    }
}

TEST(GardnerReverb, LeftAndRightAreDecorrelated)
{
    for (float size : {0.0f, 0.5f, 1.0f})
    {
        auto reverb = makeReverb(size, 0.7f);
        const Stereo h = impulseResponse(*reverb, 32768);
        double ll = 0.0, rr = 0.0;
        for (size_t i = 0; i < h.left.size(); ++i)
        {
            ll += double(h.left[i]) * h.left[i];
            rr += double(h.right[i]) * h.right[i];
        }
        // Both energies divide the correlation below, so a silent channel has to end the test
        // here.
        ASSERT_GT(ll, 0.0);
        ASSERT_GT(rr, 0.0);
        double peak = 0.0;
        const long n = long(h.left.size());
        // Lags up to 300 samples either way, about 6.8 ms at 44100 Hz, also catch a channel that
        // is a slightly delayed copy of the other.
        for (long lag = -300; lag <= 300; ++lag)
        {
            double lr = 0.0;
            // A negative lag starts at -lag so that i + lag never falls below 0: lag -300 starts
            // at sample 300. The indexes are signed for this reason.
            for (long i = std::max(0L, -lag); i < n && i + lag < n; ++i)
                lr += double(h.left[size_t(i)]) * h.right[size_t(i + lag)];
            // Dividing by the geometric mean of the energies takes the level out, so a pure copy
            // comes to 1. The absolute value makes an inverted copy count the same.
            peak = std::max(peak, std::fabs(lr) / std::sqrt(ll * rr));
        }
        RecordProperty("correlation_" + std::to_string(size), std::to_string(peak));
        EXPECT_LT(peak, 0.5) << size;
    }
}

TEST(GardnerReverb, StaysFiniteOverLongRunsAtHighFeedback)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    auto reverb = std::make_unique<GardnerReverb>();
    std::vector<float> left(4096), right(4096);
    float* io[2] = {left.data(), right.data()};
    float peak = 0.0f;
    const long total = 10000000;
    long done = 0;
    // Each setting runs for 244 blocks, 999424 samples. Ten of them fall 5760 short of the total,
    // so an eleventh runs for two blocks.
    for (int setting = 0; done < total; ++setting)
    {
        for (int64_t id = 0; id < R::kNumParameters; ++id)
            reverb->setValueReal(id, unit(random));
        // This has to follow the loop, which gives the feedback a random value too.
        reverb->setValueReal(R::kLoopFeedback, 0.99f);
        for (int k = 0; k < 244 && done < total; ++k)
        {
            // process overwrites its input, so each block needs new noise; otherwise the reverb
            // would be fed its own output.
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = noise(random);
                right[i] = noise(random);
            }
            reverb->process(io, io, left.size());
            for (size_t i = 0; i < left.size(); ++i)
                peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
            ASSERT_TRUE(std::isfinite(peak)) << "setting " << setting << " block " << k;
            done += long(left.size());
        }
    }
    RecordProperty("peak", std::to_string(peak));
    EXPECT_LT(peak, 1000.0f);
}

TEST(GardnerReverb, ARateChangeReachesThePredelayAndEveryFilter)
{
    auto reverb = makeReverb(0.5f, 0.8f);
    reverb->setValueReal(R::kPredelay, 1.0f);
    reverb->setValueReal(R::kLoopHighDamp, 0.6f);
    reverb->setSampleRate(48000.0f);
    EXPECT_EQ(reverb->getSampleRate(), 48000.0f);
    // The predelay stands for a time, so its samples follow the rate: 0.3 x 48000 = 14400.
    EXPECT_EQ(delayOf(reverb->predelay), 14400);
    // Filter scales are relative to 44100 Hz, here 0.91875, which keeps a cutoff at the same
    // frequency when the rate changes.
    const float scale = 44100.0f / 48000.0f;
    for (const onepole* filter : {&reverb->lowPass[0], &reverb->lowPass[1], &reverb->highPass[0],
                                  &reverb->highPass[1], &reverb->loop[7].highDamp, &reverb->loop[7].lowDamp})
        EXPECT_EQ(filter->rateScale, scale);
    EXPECT_EQ(reverb->loop[7].getHighDamp(), 0.6f);
    // The settings survive; only the tails are cleared.
    EXPECT_EQ(reverb->settings[0].length, 1136);
    EXPECT_EQ(reverb->sets.size(), 2u);
}

// Silencing touches none of the delay memory: what the lines held before reads as zeros. A
// silenced reverb that has sounded renders, from its next sample on, exactly what one whose
// memory was wiped renders; through sizes, shapes, predelays and block sizes.
TEST(GardnerReverb, ASilencedReverbSoundsAsOneWithWipedMemory)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const struct
    {
        float size, scale, predelay;
        bool newSize; // silenced by a new size, else by resume and the predelay's silence
        size_t block;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, false, 64},  {0.0f, 1.0f, 0.2f, false, 4096}, {0.4f, 0.6f, 0.05f, true, 64},
        {1.0f, 1.0f, 0.3f, false, 512}, {1.0f, 0.3f, 0.0f, true, 4096},  {0.7f, 0.0f, 1.0f, false, 1},
    };
    for (const auto& c : cases)
    {
        // In the new-size cases both start at 0.2, so that setting the case's own size later is a
        // real change.
        auto lazy = makeReverb(c.newSize ? 0.2f : c.size, 0.95f);
        auto wiped = makeReverb(c.newSize ? 0.2f : c.size, 0.95f);
        for (auto* r : {lazy.get(), wiped.get()})
        {
            r->setValueReal(R::kSizeScale, c.scale);
            r->setValueReal(R::kPredelay, c.predelay);
            r->setValueReal(R::kLoopHighDamp, 0.8f);
        }
        // Enough sound that every line holds a long tail, then the silence.
        std::vector<float> left(70000), right(70000);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = noise(random), right[i] = noise(random);
        float* io[2] = {left.data(), right.data()};
        // Only lazy hears the noise. If any of it outlived the silencing, the two outputs would
        // differ below.
        lazy->process(io, io, left.size());
        for (auto* r : {lazy.get(), wiped.get()})
        {
            if (c.newSize)
                r->setValueReal(R::kSize, c.size);
            else
                r->resume();
            // Called on both paths, as the predelay keeps its own run count, apart from the one
            // for the other lines.
            r->silencePredelay();
        }
        // The reference really holds zeros and reads every position as it stands.
        for (auto& line : wiped->buffers)
            std::fill(std::begin(line), std::end(line), 0.0f);
        // With the counts at the full buffer size no position is treated as stale, so wiped reads
        // its zeroed memory directly. This has to come after the silencing.
        wiped->linesRun = wiped->predelayRun = R::kBufferSize;

        const size_t n = 200000;
        std::vector<float> in(n);
        // The second half of the input is silent, so the decaying tail is compared as well as the
        // driven sound.
        for (size_t i = 0; i < n; ++i)
            in[i] = i < n / 2 ? noise(random) : 0.0f;
        Stereo a{in, in}, b{in, in};
        for (size_t at = 0; at < n; at += c.block)
        {
            const size_t count = std::min(c.block, n - at);
            float* x[2] = {a.left.data() + at, a.right.data() + at};
            float* y[2] = {b.left.data() + at, b.right.data() + at};
            lazy->process(x, x, count);
            wiped->process(y, y, count);
        }
        // Differences are counted rather than checked sample by sample, so a failure gives one
        // message naming its case instead of up to 200000.
        size_t differ = 0;
        for (size_t i = 0; i < n; ++i)
            differ += a.left[i] != b.left[i] || a.right[i] != b.right[i];
        EXPECT_EQ(differ, 0u) << "size " << c.size << " scale " << c.scale << " predelay " << c.predelay
                              << " block " << c.block;
        double energy = 0.0;
        for (float v : a.left)
            energy += double(v) * v;
        // Two silent outputs would be equal too, so there has to be sound.
        EXPECT_GT(energy, 1.0) << c.size;
    }
}
