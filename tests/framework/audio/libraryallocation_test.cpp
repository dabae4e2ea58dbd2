/*
 * Runs audio objects through parameter changes, tempo changes, blocks and resumes while a counter
 * watches for allocations, and expects none. Setup may allocate, so the counter starts only when
 * objects, buffers and inputs are in place. The effects work in place on one pair of buffers, each
 * on what the one before left there. The tempo is shared by all audio objects, so it is saved
 * first and put back at the end.
 */
#include "allocationcounter.h"
#include "amp.h"
#include "asyncblockprocessor.h"
#include "audiotime.h"
#include "chorus.h"
#include "eq4band.h"
#include "phaser.h"
#include "scope.h"
#include "stereodelay.h"
#include "stereoeq4band.h"
#include "stereophaser.h"
#include "testsynth.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A constant source that ignores its input. It writes 0.1 to two channels, so it needs two output
// buffers.
class Silence : public AudioObject
{
public:
    void process(float**, float** out, uint64_t count) override
    {
        for (uint64_t i = 0; i < count; ++i)
            out[0][i] = out[1][i] = 0.1f;
    }
};

class Sink : public ScopeTarget
{
public:
    void copyBuffer(Buffer& source) override { last = source.getData()[0]; }
    bool isDirty() override { return false; }
    float last = 0.0f;
};
} // namespace

// What an owner does on the audio thread once the objects are set up: blocks of any length,
// every parameter, a tempo change under sync.
TEST(AudioLibrary, ProcessingAllocatesNothing)
{
    auto delay = std::make_unique<StereoDelay>();
    auto chorus = std::make_unique<Chorus>();
    auto phaser = std::make_unique<StereoPhaser>();
    auto eq = std::make_unique<StereoEQ4Band>();
    auto amp = std::make_unique<Amp>();
    auto synth = std::make_unique<TestSynth>();
    auto blocker = std::make_unique<AsyncBlockProcessor>();
    auto scope = std::make_unique<Scope>();
    Silence source;
    Sink sink;
    blocker->setChannelCountAndAsyncBlockSize(2, 64);
    blocker->setInput(&source, 0);
    synth->voices[0].setInput(&source, 0);
    scope->setView(&sink);
    amp->setChannelCount(2);
    std::vector<float> left(5000, 0.25f), right(5000, -0.25f);
    float* io[2] = {left.data(), right.data()};
    const VstTimeInfo saved = AudioObject::mTimeInfo;

    const AllocationScope counted;
    for (int round = 0; round < 3; ++round)
    {
        const float v = 0.2f + 0.3f * float(round);
        for (int64_t id = 0; id < StereoDelay::kNumParameters; ++id)
            delay->setValueReal(id, v);
        // Every id gets v except kBufferLength, which is held at its default.
        for (int64_t id = 0; id < Chorus::kNumParameters; ++id)
            chorus->setValueReal(id, id == Chorus::kBufferLength ? Chorus::kDefaultLength : v);
        for (int64_t id = 0; id < Phaser::kNumParameters; ++id)
            phaser->setValueReal(id, v);
        for (int64_t id = 0; id < EQ4Band::kNumParameters; ++id)
            eq->setValueReal(id, v);
        amp->setValueNormalized(Amp::kGain, v);
        AudioObject::mTimeInfo.tempo = 90.0 + 30.0 * round;
        // A single sample, an odd length and the full buffers. With the async block size of 64,
        // 333 leaves 13 samples over and 5000 leaves 8.
        for (uint64_t n : {1u, 333u, 5000u})
        {
            delay->process(io, io, n);
            chorus->process(io, io, n);
            phaser->process(io, io, n);
            eq->process(io, io, n);
            amp->process(io, io, n);
            synth->process(io, io, n);
            blocker->process(io, nullptr, n);
            scope->process(io, n);
        }
        // The casts give the list one element type, which cannot be deduced from four different
        // pointer types.
        for (AudioObject* o :
             {static_cast<AudioObject*>(delay.get()), static_cast<AudioObject*>(chorus.get()),
              static_cast<AudioObject*>(phaser.get()), static_cast<AudioObject*>(eq.get())})
            o->resume();
    }
    // Read before the assertion, so that nothing the test framework does is counted.
    const size_t allocations = counted.count();
    AudioObject::mTimeInfo = saved;
    EXPECT_EQ(allocations, 0u);
    // source is declared after blocker and synth and so destroyed before them; both let go of it
    // first.
    blocker->setInput(nullptr, 0);
    synth->voices[0].setInput(nullptr, 0);
}
