#include "asyncblockprocessor.h"
#include "bufferlist.h"
#include "parametertype.h"
#include "testsynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A generator whose every block differs by where it starts: sample k of block b holds a
// value that depends on both, so a block rendered short, twice or out of turn shows.
class BlockStamp : public AudioObject
{
public:
    explicit BlockStamp(uint64_t channels) { channelCount = channels; }
    void process(float**, float** out, uint64_t count) override
    {
        for (uint64_t c = 0; c < channelCount; ++c)
            for (uint64_t i = 0; i < count; ++i)
                out[c][i] = float(std::sin(0.01 * double(produced + i) + double(c))) + 0.001f * float(blocks);
        produced += count;
        ++blocks;
        lastCount = count;
    }
    uint64_t produced = 0;
    uint64_t blocks = 0;
    uint64_t lastCount = 0;
};

// The generator asked for whole blocks directly.
std::vector<std::vector<float>> unblocked(uint64_t channels, uint64_t block, size_t n)
{
    BlockStamp source(channels);
    std::vector<std::vector<float>> out(channels, std::vector<float>(n + block));
    for (size_t done = 0; done < n; done += block)
    {
        std::vector<float*> at(channels);
        for (uint64_t c = 0; c < channels; ++c)
            at[c] = out[c].data() + done;
        source.process(at.data(), at.data(), block);
    }
    for (auto& v : out)
        v.resize(n);
    return out;
}
} // namespace

TEST(BufferList, SizesAndPointers)
{
    BufferList list;
    EXPECT_EQ(list.getSize(), 0u);
    list.setChannelCountAndSize(3, 64);
    EXPECT_EQ(list.getChannelCount(), 3u);
    EXPECT_EQ(list.getSize(), 64u);
    for (uint64_t c = 0; c < 3; ++c)
    {
        EXPECT_EQ(list.getData(c), list.getBuffer(c)->getData());
        EXPECT_EQ(list.getAllData()[c], list.getData(c));
    }
    list.getData(1)[5] = 2.0f;
    list.setChannelCountAndSize(3, 64);
    EXPECT_EQ(list.getData(1)[5], 2.0f);
    list.clear();
    EXPECT_EQ(list.getData(1)[5], 0.0f);
    list.setChannelCountAndSize(1, 16);
    EXPECT_EQ(list.getData(1), nullptr);
    EXPECT_EQ(list.getSize(), 16u);
    list.setChannelCountAndSize(100000, 4);
    EXPECT_EQ(list.getChannelCount(), BufferList::kMaxChannels);
    list.setChannelCountAndSize(1, uint64_t(1) << 40);
    EXPECT_EQ(list.getSize(), BufferList::kMaxSize);
    list.setChannelCountAndSize(0, 0);
    EXPECT_EQ(list.getAllData(), nullptr);
}

TEST(AsyncBlockProcessor, FortyFromBlocksOfThirtyTwo)
{
    BlockStamp source(1);
    AsyncBlockProcessor blocker;
    blocker.setChannelCountAndAsyncBlockSize(1, 32);
    blocker.setInput(&source, 0);
    std::vector<float> out(40);
    float* io[1] = {out.data()};
    blocker.process(io, nullptr, 40);
    EXPECT_EQ(source.blocks, 2u);
    EXPECT_EQ(blocker.getPending(), 24u);
    blocker.process(io, nullptr, 24);
    EXPECT_EQ(source.blocks, 2u);
    EXPECT_EQ(blocker.getPending(), 0u);
    blocker.setInput(nullptr, 0);
}

// Every host block size from 1 to 1024 gives the samples the generator renders in its own
// blocks, bit for bit; so do sizes changing from call to call, up to 8192.
TEST(AsyncBlockProcessor, BitExactForEveryHostBlockSize)
{
    const uint64_t block = 64;
    const size_t n = 3000;
    const auto expected = unblocked(2, block, n);
    std::vector<float> l(n), r(n);
    for (uint64_t host = 1; host <= 1024; ++host)
    {
        BlockStamp source(2);
        AsyncBlockProcessor blocker;
        blocker.setChannelCountAndAsyncBlockSize(2, block);
        blocker.setInput(&source, 0);
        for (size_t done = 0; done < n; done += host)
        {
            float* io[2] = {l.data() + done, r.data() + done};
            blocker.process(io, nullptr, std::min<size_t>(host, n - done));
        }
        ASSERT_EQ(l, expected[0]) << host;
        ASSERT_EQ(r, expected[1]) << host;
        EXPECT_EQ(source.lastCount, block);
        blocker.setInput(nullptr, 0);
    }

    const size_t m = 40000;
    const auto longer = unblocked(1, block, m);
    BlockStamp source(1);
    AsyncBlockProcessor blocker;
    blocker.setChannelCountAndAsyncBlockSize(1, block);
    blocker.setInput(&source, 0);
    std::vector<float> out(m);
    const size_t sizes[] = {1, 8192, 7, 63, 64, 65, 8191, 1000, 3};
    size_t done = 0;
    for (size_t k = 0; done < m; ++k)
    {
        const size_t ask = std::min(sizes[k % 9], m - done);
        float* io[1] = {out.data() + done};
        blocker.process(io, nullptr, ask);
        done += ask;
    }
    EXPECT_EQ(out, longer[0]);
    blocker.setInput(nullptr, 0);
}

TEST(AsyncBlockProcessor, WithoutInputOrBlockSize)
{
    AsyncBlockProcessor blocker;
    std::vector<float> out(100, 1.0f);
    float* io[1] = {out.data()};
    // Nothing set up yet: nothing written.
    blocker.process(io, nullptr, 100);
    EXPECT_EQ(out[0], 1.0f);
    blocker.setChannelCountAndAsyncBlockSize(1, 0);
    EXPECT_EQ(blocker.getAsyncBlockSize(), 0u);
    blocker.setChannelCountAndAsyncBlockSize(1, 16);
    blocker.process(io, nullptr, 100);
    EXPECT_EQ(out, std::vector<float>(100, 0.0f));
    blocker.process(io, nullptr, 0);
}

// Thirty-two voices; one whose value 0 reads 0 is skipped, and without an input a voice adds
// silence. Any count is served in pieces of
// the mixing buffers' 32 samples.
TEST(TestSynth, SoundingVoicesAdd)
{
    TestSynth synth;
    BlockStamp a(2), b(2);
    // Counted: the voices' parameters let it go.
    auto* gate = new ParameterType();
    synth.voices[3].addParameter(gate);
    synth.voices[3].setValueReal(0, 1.0f);
    synth.voices[9].addParameter(gate);
    gate->forget();
    synth.voices[9].setValueReal(0, 0.0f);
    synth.voices[3].setInput(&a, 0);
    synth.voices[9].setInput(&b, 0);
    const size_t n = 1000;
    std::vector<float> l(n, 0.5f), r(n, 0.5f);
    float* io[2] = {l.data(), r.data()};
    synth.process(io, nullptr, n);
    const auto expected = unblocked(2, 32, n);
    for (size_t i = 0; i < n; ++i)
    {
        ASSERT_EQ(l[i], 0.5f + expected[0][i]) << i;
        ASSERT_EQ(r[i], 0.5f + expected[1][i]) << i;
    }
    EXPECT_EQ(b.blocks, 0u);
    synth.voices[3].setInput(nullptr, 0);
    synth.voices[9].setInput(nullptr, 0);
}
