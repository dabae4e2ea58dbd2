/*
 * Exercises the base class of the audio chain and the random source beside it. Objects are linked
 * in pairs, each side holding a pointer to the other, and a rate or block size set on the
 * downstream object travels to its input before either resumes. Processing follows the same
 * upstream-first order, which a shared log of calls makes visible. The random tests work on one
 * global register, so they save it, seed it with a known value and put it back at the end.
 */
#include "audioobject.h"
#include "audiotime.h"
#include "randomsource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Records its resume calls into a shared log.
class Recorder : public AudioObject
{
public:
    // The log is borrowed and shared by several recorders, so it must outlive them; the tag tells
    // their entries apart.
    Recorder(std::vector<std::string>* log, std::string tag) : log(log), tag(std::move(tag)) {}
    void resume() override { log->push_back(tag + " resume"); }
    void process(float* in, float* out, uint64_t count) override
    {
        // One entry per call, so with a single channel each object in a chain logs exactly once.
        log->push_back(tag + " process");
        for (uint64_t i = 0; i < count; ++i)
            out[i] = in[i] + 1.0f;
    }
    std::vector<std::string>* log;
    std::string tag;
};
} // namespace

TEST(AudioObject, StartsAt44100WithBlocksOf256AndOneChannel)
{
    AudioObject object;
    EXPECT_EQ(object.getSampleRate(), 44100.0f);
    EXPECT_FLOAT_EQ(object.getSamplePeriod(), 1.0f / 44100.0f);
    EXPECT_EQ(object.getBlockSize(), 256u);
    EXPECT_EQ(object.getChannelCount(), 1u);
    EXPECT_EQ(object.getInput(), nullptr);
    EXPECT_EQ(object.getOutput(), nullptr);
    object.setName("Reverb");
    EXPECT_EQ(object.getName(), "Reverb");
    // The time info is static, one for all objects, so these values hold only while nothing
    // earlier in the same process has changed them.
    EXPECT_EQ(AudioObject::mTimeInfo.tempo, 120.0);
    EXPECT_EQ(AudioObject::mTimeInfo.sampleRate, 44100.0);
    EXPECT_EQ(AudioObject::mTimeInfo.timeSigNumerator, 4);
    EXPECT_EQ(AudioObject::mTimeInfo.timeSigDenominator, 4);
    EXPECT_EQ(AudioObject::mTimeInfo.flags, 0);
}

// Every way of linking and unlinking leaves no peer pointing at a destroyed object.
TEST(AudioObject, LinksAreKeptOnBothSides)
{
    enum Step
    {
        kLinkByOutput, // a->setOutput(b)
        kLinkByInput,  // b->setInput(a)
        kDestroyA,
        kDestroyB,
        kRelinkAToC,     // a->setOutput(c)
        kRelinkBToC,     // b->setInput(c)
        kUnlinkByOutput, // a->setOutput(null)
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        // Expected links after the steps, by object (a, b, c); -1 none or destroyed.
        int inputOf[3];
        int outputOf[3];
    };
    // In "relink output", a first points to b and then to c: a's output becomes 2, c's input
    // becomes 0, and b, left behind, must read -1 on both sides.
    const Case cases[] = {
        {"output then destroy upstream", {kLinkByOutput, kDestroyA}, {-1, -1, -1}, {-1, -1, -1}},
        {"output then destroy downstream", {kLinkByOutput, kDestroyB}, {-1, -1, -1}, {-1, -1, -1}},
        {"input then destroy upstream", {kLinkByInput, kDestroyA}, {-1, -1, -1}, {-1, -1, -1}},
        {"input then destroy downstream", {kLinkByInput, kDestroyB}, {-1, -1, -1}, {-1, -1, -1}},
        {"relink output", {kLinkByOutput, kRelinkAToC}, {-1, -1, 0}, {2, -1, -1}},
        {"relink input", {kLinkByInput, kRelinkBToC}, {-1, 2, -1}, {-1, -1, 1}},
        {"unlink", {kLinkByOutput, kUnlinkByOutput}, {-1, -1, -1}, {-1, -1, -1}},
        {"plain link", {kLinkByInput}, {-1, 0, -1}, {1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Held by pointer so that a step can destroy one object while its peer lives on to be
        // examined.
        std::unique_ptr<AudioObject> objects[3] = {std::make_unique<AudioObject>(),
                                                   std::make_unique<AudioObject>(),
                                                   std::make_unique<AudioObject>()};
        // The addresses are kept after a destruction, when the owning pointer is already null, to
        // recognise a link that was left behind.
        AudioObject* raw[3] = {objects[0].get(), objects[1].get(), objects[2].get()};
        for (Step step : c.steps)
        {
            switch (step)
            {
            case kLinkByOutput:
                EXPECT_TRUE(raw[0]->setOutput(raw[1], 0));
                break;
            case kLinkByInput:
                raw[1]->setInput(raw[0], 0);
                break;
            case kDestroyA:
                objects[0].reset();
                break;
            case kDestroyB:
                objects[1].reset();
                break;
            case kRelinkAToC:
                raw[0]->setOutput(raw[2], 0);
                break;
            case kRelinkBToC:
                raw[1]->setInput(raw[2], 0);
                break;
            case kUnlinkByOutput:
                raw[0]->setOutput(nullptr, 0);
                break;
            }
        }
        // Compares addresses without following them. A leftover link to a destroyed object
        // therefore still yields that object's index, not -1, and fails the expectation.
        auto indexOf = [&](AudioObject* p)
        {
            for (int i = 0; i < 3; ++i)
                if (p && p == raw[i])
                    return i;
            return -1;
        };
        for (int i = 0; i < 3; ++i)
        {
            // A destroyed object has no links to read; only the survivors are checked.
            if (!objects[i])
                continue;
            EXPECT_EQ(indexOf(objects[i]->getInput()), c.inputOf[i]) << "input of " << i;
            EXPECT_EQ(indexOf(objects[i]->getOutput()), c.outputOf[i]) << "output of " << i;
        }
    }
}

TEST(AudioObject, SettingsReachTheInputBeforeTheObjectResumes)
{
    std::vector<std::string> log;
    Recorder upstream(&log, "up");
    Recorder downstream(&log, "down");
    // Linked before any setting is made, since the settings below reach the upstream object
    // through this link.
    downstream.setInput(&upstream, 0);
    downstream.setSampleRate(48000.0f);
    EXPECT_EQ(upstream.getSampleRate(), 48000.0f);
    EXPECT_FLOAT_EQ(downstream.getSamplePeriod(), 1.0f / 48000.0f);
    downstream.setBlockSize(64);
    EXPECT_EQ(upstream.getBlockSize(), 64u);
    // The block period is the reciprocal of the sample count, 1/64 here, and not a time in
    // seconds.
    EXPECT_FLOAT_EQ(downstream.getBlockPeriod(), 1.0f / 64.0f);
    // Two settings, two rounds of resumes. The input comes first in each, so it is ready by the
    // time the object fed by it resumes.
    EXPECT_EQ(log, (std::vector<std::string>{"up resume", "down resume", "up resume", "down resume"}));

    // Sizes that would make a period infinite or NaN are ignored, without a resume.
    log.clear();
    downstream.setSampleRate(0.0f);
    downstream.setSampleRate(-44100.0f);
    // NaN makes every ordered comparison false, so a check for rates at or below zero alone would
    // let it through.
    downstream.setSampleRate(std::numeric_limits<float>::quiet_NaN());
    downstream.setBlockSize(0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(downstream.getSampleRate(), 48000.0f);
    EXPECT_EQ(downstream.getBlockSize(), 64u);

    // The chain runs upstream first, on the same buffers.
    log.clear();
    float samples[2] = {0.0f, 1.0f};
    float* channels[1] = {samples};
    // Input and output are the same array, so the downstream object reads what the upstream one
    // has just written: 0 becomes 1, then 2.
    downstream.chain(channels, channels, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"up process", "down process"}));
    EXPECT_EQ(samples[0], 2.0f);
    EXPECT_EQ(samples[1], 3.0f);
}

TEST(AudioObject, SetOutputTakesTheOutputsRateAndBlockSizeWithTheirPeriods)
{
    AudioObject upstream;
    AudioObject downstream;
    downstream.setSampleRate(96000.0f);
    downstream.setBlockSize(32);
    // Here the settings travel against the signal: the upstream object drops its defaults of 44100
    // and 256 for those of the object it now feeds.
    upstream.setOutput(&downstream, 0);
    EXPECT_EQ(upstream.getSampleRate(), 96000.0f);
    // The period is stored apart from the rate as far as a caller can tell, so copying the rate
    // alone could leave 1/44100 here.
    EXPECT_FLOAT_EQ(upstream.getSamplePeriod(), 1.0f / 96000.0f);
    EXPECT_EQ(upstream.getBlockSize(), 32u);
    EXPECT_FLOAT_EQ(upstream.getBlockPeriod(), 1.0f / 32.0f);
}

TEST(RandomSource, StaysInTheUnitIntervalAndIsDeterministic)
{
    // The register is global, and other code in the process draws from it too.
    const uint32_t saved = gRandomRegister.load();
    gRandomRegister = 333333333u;
    // The register steps by x <- 3x modulo 2^32; the answer is its top 24 bits.
    uint32_t x = 333333333u;
    for (int i = 0; i < 3; ++i)
    {
        x *= 3u;
        // The first step gives 999999999, whose top 24 bits are 3906249, so the answer is about
        // 0.2328. Twenty-four bits fit a float exactly, and the largest, 16777215, still divides
        // to less than 1.
        EXPECT_EQ(getUnipolarNormalizedRandomFloat(), float(x >> 8) / 16777216.0f);
    }
    EXPECT_EQ(gRandomRegister.load(), x);

    double sum = 0.0;
    const int n = 1000000;
    for (int i = 0; i < n; ++i)
    {
        const float value = getUnipolarNormalizedRandomFloat();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        sum += value;
    }
    // The seed is fixed, so the mean is the same on each run and the tolerance cannot fail by
    // chance.
    EXPECT_NEAR(sum / n, 0.5, 0.01);
    gRandomRegister = saved;
}

// Two instances randomizing at once each take steps of their own: none is lost or repeated.
TEST(RandomSource, ConcurrentDrawsEachTakeOneStep)
{
    const uint32_t saved = gRandomRegister.load();
    gRandomRegister = 333333333u;
    const int perThread = 100000;
    auto draw = []
    {
        for (int i = 0; i < perThread; ++i)
            getUnipolarNormalizedRandomFloat();
    };
    std::thread a(draw), b(draw);
    // Both threads must have finished before the register is read or restored.
    a.join();
    b.join();
    // The order in which the threads interleave does not matter: 200000 steps multiply the seed by
    // 3 that many times. An update lost between a separate load and store would leave the register
    // short of this value.
    uint32_t x = 333333333u;
    for (int i = 0; i < 2 * perThread; ++i)
        x *= 3u;
    EXPECT_EQ(gRandomRegister.load(), x);
    gRandomRegister = saved;
}
