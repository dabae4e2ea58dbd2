/*
 * Measures a stereo delay from the outside: impulses go in, and the position of the largest output
 * sample gives the delay in samples. A shared helper builds each delay with the feedback at zero,
 * so a single echo is left to find unless a test turns the feedback up. Synced tests change the
 * tempo in a time record shared by all audio objects, and a scope object puts it back. Other tests
 * follow long feedback loops, feed in unusable settings and rates, and compare the display texts.
 */
#include "audiotime.h"
#include "clockvalues.h"
#include "signaltools.h"
#include "stereodelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace signaltools;

namespace
{
// Restores the shared time record after a test changes the tempo.
struct TempoScope
{
    // The member initialiser runs before the constructor body, so this copy holds the record as it
    // was before the new tempo is written.
    VstTimeInfo saved = AudioObject::mTimeInfo;
    explicit TempoScope(double tempo) { AudioObject::mTimeInfo.tempo = tempo; }
    ~TempoScope() { AudioObject::mTimeInfo = saved; }
};

struct Rendered
{
    std::vector<float> left, right;
};

// Renders n samples of the given inputs through the delay, in blocks of 256.
Rendered render(StereoDelay& delay, std::vector<float> left, std::vector<float> right)
{
    // Both inputs must have the same length, as the left one alone sets the count. They are copies
    // processed in place, and the delay keeps its lines between calls, so a second render hears
    // what the first left behind.
    for (size_t done = 0; done < left.size(); done += 256)
    {
        float* io[2] = {left.data() + done, right.data() + done};
        delay.process(io, io, std::min<size_t>(256, left.size() - done));
    }
    return {left, right};
}

std::vector<float> impulse(size_t n, size_t at = 0)
{
    std::vector<float> v(n, 0.0f);
    v[at] = 1.0f;
    return v;
}

// The time and ratio are normalised values. A test that needs feedback or tempo sync sets it on
// the returned delay afterwards.
std::unique_ptr<StereoDelay> makeDelay(float rate, float time, float ratio)
{
    auto delay = std::make_unique<StereoDelay>();
    delay->setSampleRate(rate);
    delay->setValueReal(StereoDelay::kDelayTime, time);
    delay->setValueReal(StereoDelay::kSideRatio, ratio);
    delay->setValueReal(StereoDelay::kFeedback, 0.5f); // none
    return delay;
}

// The clock value whose length is a quarter note.
float quarterNoteValue()
{
    // 192 is a quarter of the 768 ticks passed for the whole note. The half step added puts the
    // value in the middle of its 1/128 slot, so scaling by 128 and truncating gives the same index
    // again. Without a match the result is 0, which the first synced test rejects.
    for (int v = 0; v < 128; ++v)
        if (getDelayTicks(v, nullptr, 0, 768) == 192)
            return (float(v) + 0.5f) / 128.0f;
    return 0.0f;
}
} // namespace

TEST(StereoDelay, LinesHoldTwoSecondsAtEveryRate)
{
    struct Case
    {
        float rate;
        uint64_t longest, size;
    };
    // The longest delay is twice the rate, and the line is the next power of two above it: 88200
    // needs 131072, while 192000 needs 262144.
    for (const Case& c :
         {Case{44100.0f, 88200, 131072}, Case{48000.0f, 96000, 131072}, Case{96000.0f, 192000, 262144}})
    {
        StereoDelay delay;
        delay.setSampleRate(c.rate);
        EXPECT_EQ(delay.longest, c.longest) << c.rate;
        EXPECT_EQ(delay.bufferSize, c.size) << c.rate;
    }
}

// An impulse on the right input comes back on the right output after the main delay, one on
// the left input on the left output after the side delay.
TEST(StereoDelay, FreeDelayTimesAsRendered)
{
    struct Case
    {
        float rate, time, ratio;
        size_t main, side;
    };
    // The main delay is time squared times the longest delay less one, plus 1, cut to whole
    // samples: 0.5 at 44100 Hz gives 0.25 x 88199 + 1 = 22050. Below a ratio of one half the side
    // delay is twice the ratio times the main one, so 0.1 gives a fifth of 8640, or 1728. Neither
    // falls below one sample, as the first and last cases show.
    const Case cases[] = {
        {44100.0f, 0.0f, 0.25f, 1, 1},
        {44100.0f, 0.5f, 0.25f, size_t(0.25f * 88199.0f + 1.0f), size_t(0.25f * 88199.0f + 1.0f) / 2},
        {48000.0f, 0.3f, 0.1f, size_t(0.09f * 95999.0f + 1.0f),
         size_t(0.2f * float(size_t(0.09f * 95999.0f + 1.0f)))},
        {96000.0f, 1.0f, 0.0f, 192000, 1},
    };
    for (const Case& c : cases)
    {
        auto delay = makeDelay(c.rate, c.time, c.ratio);
        // The side delay is no longer than the main one in these cases, so 64 samples past the
        // main delay leave room for both echoes.
        const size_t n = c.main + 64;
        const Rendered out = render(*delay, impulse(n), impulse(n));
        EXPECT_EQ(peakIndex(out.right), c.main) << c.rate << " " << c.time;
        EXPECT_EQ(peakIndex(out.left), c.side) << c.rate << " " << c.time;
        // The output low pass at cutoff 1 smears the impulse a little at 96 kHz.
        EXPECT_GT(out.right[c.main], 0.9f);
    }
}

// At a ratio of exactly one half both delays are equal and the channels change places: the
// right line (main delay) now serves the left channel.
TEST(StereoDelay, HalfRatioSwapsChannels)
{
    auto delay = makeDelay(44100.0f, 0.1f, 0.5f);
    EXPECT_EQ(delay->sideDelay, delay->mainDelay);
    const size_t d = size_t(delay->mainDelay);
    // Only the left input gets an impulse, so the output it appears on shows which way the
    // channels are routed.
    std::vector<float> silent(d + 64, 0.0f);
    const Rendered fromLeft = render(*delay, impulse(d + 64), silent);
    EXPECT_EQ(peakIndex(fromLeft.left), d);
    EXPECT_LT(std::fabs(fromLeft.right[d]), 1e-6f);
}

TEST(StereoDelay, SyncedTimesFollowTheTempo)
{
    const float quarter = quarterNoteValue();
    ASSERT_GT(quarter, 0.0f);
    struct Case
    {
        double tempo;
        float rate;
        size_t expected;
    };
    // A quarter note at 120 BPM lasts half a second, 22050 samples at 44100 Hz. At 90 BPM it lasts
    // two thirds of a second, which gives 29400 or 32000 samples.
    const Case cases[] = {
        {120.0, 44100.0f, 22050},
        {90.0, 44100.0f, 29400},
        {90.0, 48000.0f, 32000},
        // Not usable: 120 BPM.
        {0.0, 44100.0f, 22050},
        {std::numeric_limits<double>::quiet_NaN(), 44100.0f, 22050},
        {-5.0, 44100.0f, 22050},
    };
    for (const Case& c : cases)
    {
        const TempoScope tempo(c.tempo);
        auto delay = makeDelay(c.rate, quarter, 0.25f);
        delay->setValueReal(StereoDelay::kTempoSync, 1.0f);
        const Rendered out = render(*delay, impulse(c.expected + 64), impulse(c.expected + 64));
        EXPECT_EQ(peakIndex(out.right), c.expected) << c.tempo;
        EXPECT_TRUE(clean(out.right));
    }
}

// A tempo change between blocks reaches the delay without a new setting.
TEST(StereoDelay, SyncFollowsATempoChangeBetweenBlocks)
{
    const TempoScope tempo(120.0);
    auto delay = makeDelay(44100.0f, quarterNoteValue(), 0.25f);
    delay->setValueReal(StereoDelay::kTempoSync, 1.0f);
    EXPECT_EQ(delay->mainDelay, 22050);
    // The scope above also undoes this second change, because it restores the whole saved record.
    AudioObject::mTimeInfo.tempo = 60.0;
    // A single short block is enough for the delay to pick up the new tempo; at 60 BPM the quarter
    // note is one second.
    render(*delay, std::vector<float>(16, 0.0f), std::vector<float>(16, 0.0f));
    EXPECT_EQ(delay->mainDelay, 44100);
}

// Each repeat is the feedback times the one before; at full feedback either sign the loop
// neither grows nor dies, and with the feedback filters closing it decays.
TEST(StereoDelay, FeedbackDecayAndFullFeedback)
{
    auto delay = makeDelay(44100.0f, 0.05f, 0.25f);
    delay->setValueReal(StereoDelay::kFeedback, 0.75f); // +0.5
    const size_t d = size_t(delay->mainDelay);
    const Rendered out = render(*delay, impulse(6 * d), impulse(6 * d));
    // The filters in the loop spread every repeat over several samples, so its weight is summed
    // from 2 before to 40 after the expected position. The delay here is 221 samples, so
    // neighbouring windows do not overlap.
    auto echo = [&](size_t k)
    {
        double sum = 0.0;
        for (size_t i = k * d - 2; i < k * d + 40; ++i)
            sum += double(out.right[i]);
        return sum;
    };
    for (size_t k = 1; k < 5; ++k)
        EXPECT_NEAR(echo(k + 1) / echo(k), 0.5, 1e-3) << k;

    // These two values are feedback of -1 and +1.
    for (float feedback : {0.0f, 1.0f})
    {
        // A time of 0.02 gives a delay of 36 samples, so ten seconds take the signal round the
        // loop some 12000 times and even a tiny gain error per pass would show.
        auto loop = makeDelay(44100.0f, 0.02f, 0.25f);
        loop->setValueReal(StereoDelay::kFeedback, feedback);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        const size_t n = 10 * 44100;
        std::vector<float> l(n, 0.0f), r(n, 0.0f);
        // Noise is fed in for 2000 samples only; after that the output is purely what the loop
        // holds.
        for (size_t i = 0; i < 2000; ++i)
            l[i] = r[i] = noise(random);
        const Rendered held = render(*loop, l, r);
        float early = 0.0f, late = 0.0f;
        for (size_t i = 0; i < 44100; ++i)
            early = std::max(early, std::fabs(held.right[i]));
        for (size_t i = n - 44100; i < n; ++i)
            late = std::max(late, std::fabs(held.right[i]));
        EXPECT_TRUE(clean(held.right) && clean(held.left)) << feedback;
        // The last second may exceed the first by 1 percent at most and must keep more than a
        // tenth of its peak.
        EXPECT_LE(late, early * 1.01f) << feedback;
        EXPECT_GT(late, early * 0.1f) << feedback;

        loop->setValueReal(StereoDelay::kFeedbackLowPass, 0.3f);
        loop->setValueReal(StereoDelay::kFeedbackHighPass, 0.3f);
        // The same delay is still ringing when the feedback filters are moved, so this silent
        // input shows how that sound decays. After nine seconds it must be below a thousandth of
        // its early peak.
        const Rendered closing = render(*loop, std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f));
        float tail = 0.0f;
        for (size_t i = n - 44100; i < n; ++i)
            tail = std::max(tail, std::fabs(closing.right[i]));
        EXPECT_LT(tail, 1e-3f * early) << feedback;
        EXPECT_TRUE(clean(closing.right) && clean(closing.left)) << feedback;
    }
}

// Settings the owner should never send, a rate of 0 and empty blocks leave a working delay.
TEST(StereoDelay, BadSettingsAndRates)
{
    StereoDelay delay;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int64_t id = -1; id <= StereoDelay::kNumParameters + 1; ++id)
        for (float v : {nan, inf, -inf, -3.0f, 7.0f, 1e30f})
            delay.setValueReal(id, v);
    delay.setSampleRate(0.0f);
    delay.setSampleRate(nan);
    delay.setSampleRate(1e12f);
    // The unusable rates leave the delay at 44100 Hz, with the line length that belongs to it.
    EXPECT_EQ(delay.getSampleRate(), 44100.0f);
    EXPECT_EQ(delay.bufferSize, 131072u);
    float* none[2] = {nullptr, nullptr};
    delay.process(none, none, 0);

    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> l(44100), r(44100);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = noise(random);
    const Rendered out = render(delay, l, r);
    EXPECT_TRUE(clean(out.left) && clean(out.right));

    // A tiny rate still gives a line and a delay of at least one sample.
    StereoDelay slow;
    // At 1 Hz the two-second line covers only two samples, and an LFO at its top rate of 20 Hz
    // runs through many cycles per sample.
    slow.setSampleRate(1.0f);
    slow.setValueReal(StereoDelay::kModDepth, 1.0f);
    slow.setValueReal(StereoDelay::kLFORate, 1.0f);
    slow.setValueReal(StereoDelay::kDelayTime, 1.0f);
    const Rendered tiny = render(slow, l, r);
    EXPECT_TRUE(clean(tiny.left) && clean(tiny.right));
}

TEST(StereoDelay, DisplayTexts)
{
    StereoDelay delay;
    struct Case
    {
        int64_t id;
        float v;
        const char* text;
    };
    // Modulation depth follows a fourth power: 0.9 gives 65.61 percent. The side ratio shortens
    // one channel on either side of one half, so 0.25 and 0.75 mirror each other. A delay time of
    // 0 is still one sample, 0.02 ms at 44100 Hz.
    const Case cases[] = {
        {StereoDelay::kLFORate, 0.5f, "5.000"},           {StereoDelay::kLFORate, 1.0f, "20.00"},
        {StereoDelay::kModDepth, 0.5f, "6.250"},          {StereoDelay::kModDepth, 0.9f, "65.61"},
        {StereoDelay::kModDepth, 1.0f, "100.0"},          {StereoDelay::kSideRatio, 0.25f, "50.0:100.0"},
        {StereoDelay::kSideRatio, 0.75f, "100.0:50.0"},   {StereoDelay::kDelayTime, 0.0f, "0.02"},
        {StereoDelay::kDelayTime, 1.0f, "2000.00"},       {StereoDelay::kFeedback, 0.75f, "+50.0"},
        {StereoDelay::kFeedback, 0.0f, "-100.0"},         {StereoDelay::kFeedback, 0.5f, "+0.0"},
        {StereoDelay::kOutputLowPass, 1.0f, "22009"},     {StereoDelay::kOutputLowPass, 0.5f, "7161.1"},
        {StereoDelay::kFeedbackHighPass, 0.2f, "220.56"}, {StereoDelay::kTempoSync, 0.6f, "On"},
        {StereoDelay::kTempoSync, 0.5f, "Off"},           {StereoDelay::kFreeTicks, 0.25f, "25.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(delay.getValueDisplayForValue(c.id, c.v), c.text) << c.id << " " << c.v;

    delay.setValueReal(StereoDelay::kTempoSync, 1.0f);
    char quarter[64];
    // With sync on, the delay time is shown as the text of its clock value, looked up here with
    // the same index.
    getDelayTicks(int32_t(128.0f * quarterNoteValue()), quarter, sizeof quarter, 768);
    EXPECT_EQ(delay.getValueDisplayForValue(StereoDelay::kDelayTime, quarterNoteValue()), quarter);
    // Scaled by 128, the value 1 would fall one past the last slot, so it must show the same text
    // as slot 127.
    EXPECT_EQ(delay.getValueDisplayForValue(StereoDelay::kDelayTime, 1.0f),
              delay.getValueDisplayForValue(StereoDelay::kDelayTime, 127.5f / 128.0f));
}
