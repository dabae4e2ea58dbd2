// The engine's effect slots: which object a slot runs, and what reaches it.

#include "allocationcounter.h"
#include "cq7engine.h"
#include "hosttime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace
{

float row(int value)
{
    return float(value) / 128.0f;
}

std::unique_ptr<cq7engine> makeEngine()
{
    auto e = std::make_unique<cq7engine>();
    for (int p = 0; p < 4; ++p)
        e->update(p, kRowPartActive, row(1));
    return e;
}

// Slot s of a part set active with a type; k = 1 is Mix, 2 the first parameter.
void setSlot(cq7engine& e, int part, int slot, int type)
{
    e.update(part, kRowFX1Active + slot * kFXRows, row(1));
    e.update(part, kRowFX1Type + slot * kFXRows, row(type));
}
void setParam(cq7engine& e, int part, int slot, int k, int value)
{
    e.update(part, kRowFX1Type + slot * kFXRows + k, row(value));
}

struct Output
{
    std::vector<std::vector<float>> channel = std::vector<std::vector<float>>(8);
    float* ptr[8];
    explicit Output(int n)
    {
        for (int c = 0; c < 8; ++c)
        {
            channel[size_t(c)].assign(size_t(n), 0.0f);
            ptr[c] = channel[size_t(c)].data();
        }
    }
};

void note(cq7engine& e, int part, int key, bool on = true, int producer = 0)
{
    const uint8_t m[4] = {uint8_t((on ? 0x90 : 0x80) | part), uint8_t(key), 100, 0};
    e.sendmsg(0, m, producer);
}
} // namespace

TEST(EngineEffects, ParameterChangesKeepTheObjectAndItsLinesWhileTypeSwitchesObjects)
{
    auto e = makeEngine();
    setSlot(*e, 0, 0, cq7fx::kChorus);
    ASSERT_EQ(e->fx[0][0], &e->chorus[0][0]);
    note(*e, 0, 60);
    Output out(4096);
    e->process(out.ptr, nullptr, 4096, nullptr);
    std::vector<float> line(&e->chorus[0][0].line[0][0], &e->chorus[0][0].line[0][0] + cq7chorus::kLine);
    const float before = e->chorus[0][0].increment[0];

    setParam(*e, 0, 0, 2, 100); // Speed
    EXPECT_EQ(e->fx[0][0], &e->chorus[0][0]);
    EXPECT_NE(e->chorus[0][0].increment[0], before);
    EXPECT_EQ(0, std::memcmp(line.data(), e->chorus[0][0].line[0], sizeof(float) * line.size()));

    const struct
    {
        int slot, activeRow, active, type;
        cq7fx* expected;
    } steps[] = {
        {0, kRowFX1Active, 1, cq7fx::kDelay, &e->delay[0][0]},
        {1, kRowFX1Active + kFXRows, 1, cq7fx::kReverb, &e->reverb[0][1]},
        {1, kRowFX1Active + kFXRows, 1, cq7fx::kFlanger, &e->flanger[0][1]},
        {0, kRowFX1Active, 1, cq7fx::kOverdrive, &e->drive[0][0]},
        {0, kRowFX1Active, 1, cq7fx::kPhaser, &e->phaser[0][0]},
        {0, kRowFX1Active, 1, 9, &e->bypass[0][0]},
        {0, kRowFX1Active, 0, cq7fx::kChorus, &e->bypass[0][0]},
        {1, kRowFX1Active + kFXRows, 0, cq7fx::kFlanger, &e->bypass[0][1]},
    };
    for (const auto& s : steps)
    {
        e->update(0, s.activeRow, row(s.active));
        e->update(0, s.activeRow + 1, row(s.type));
        EXPECT_EQ(e->fx[0][s.slot], s.expected) << "type " << s.type << " active " << s.active;
        EXPECT_EQ(e->fx[0][s.slot]->bytes, e->soundBytes[0] + kRowFX1Type + s.slot * kFXRows);
    }
    EXPECT_EQ(e->fx[1][0], &e->bypass[1][0]) << "other parts keep their slots";
}

TEST(EngineEffects, SilencingAPartClearsItsEffectTails)
{
    auto e = makeEngine();
    setSlot(*e, 0, 0, cq7fx::kReverb);
    setParam(*e, 0, 0, 5, 127); // the longest predelay
    setSlot(*e, 0, 1, cq7fx::kDelay);
    setParam(*e, 0, 1, 5, 20); // a delay shorter than the block below
    note(*e, 0, 60);
    Output out(8192);
    e->process(out.ptr, nullptr, 8192, nullptr);
    const cq7delay& d = e->delay[0][1];
    ASSERT_NE(d.write, 0u);
    e->chpanic(0);
    EXPECT_EQ(e->fx[0][1], &d);
    EXPECT_EQ(d.write, 0u);
    // Only the dither floor goes in now, so only a trace of it may come out.
    Output after(16384);
    e->process(after.ptr, nullptr, 16384, nullptr);
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (float x : after.channel[size_t(c)])
            peak = std::max(peak, std::fabs(x));
    EXPECT_LT(peak, 1e-9f);
}

// A held chord through a reverb at Mix 96: after a new Size, or a re-initialisation with the
// part's sound, the part renders what it renders with a reverb that never sounded, from the
// very next block on, at small and large host blocks.
TEST(EngineEffects, AReverbChangedMidSoundKeepsThePartSounding)
{
    for (bool reinit : {false, true})
        for (int block : {64, 4096})
        {
            // `used` reverberates from the start; `unused` switches its reverb on at the change.
            auto used = makeEngine();
            auto unused = makeEngine();
            for (cq7engine* e : {used.get(), unused.get()})
            {
                setSlot(*e, 0, 0, cq7fx::kReverb);
                setParam(*e, 0, 0, 1, 96);
                // A new size keeps what waits in the predelay line, which a reverb that never
                // sounded has not got.
                setParam(*e, 0, 0, 5, 0);
                for (int key : {48, 55, 60})
                    note(*e, 0, key);
            }
            setParam(*unused, 0, 0, 2, 60);
            unused->update(0, kRowFX1Active, row(0));
            Output out(block);
            for (int at = 0; at < 44100; at += block)
            {
                used->process(out.ptr, nullptr, block, nullptr);
                unused->process(out.ptr, nullptr, block, nullptr);
            }
            setParam(*used, 0, 0, 2, 60);
            unused->update(0, kRowFX1Active, row(1));
            if (reinit)
                for (cq7engine* e : {used.get(), unused.get()})
                {
                    e->setsound(0, e->sound[0]);
                    for (int key : {50, 57})
                        note(*e, 0, key);
                }
            ASSERT_EQ(used->fx[0][0], &used->reverb[0][0]);
            ASSERT_EQ(unused->fx[0][0], &unused->reverb[0][0]);
            Output a(block), b(block);
            for (int at = 0; at < 16384; at += block)
            {
                used->process(a.ptr, nullptr, block, nullptr);
                unused->process(b.ptr, nullptr, block, nullptr);
                double ra = 0.0, rb = 0.0;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < block; ++i)
                    {
                        ra += double(a.channel[size_t(c)][size_t(i)]) * a.channel[size_t(c)][size_t(i)];
                        rb += double(b.channel[size_t(c)][size_t(i)]) * b.channel[size_t(c)][size_t(i)];
                    }
                ra = std::sqrt(ra / (2.0 * block));
                rb = std::sqrt(rb / (2.0 * block));
                ASSERT_GT(rb, 1e-3) << "the part sounds";
                ASSERT_NEAR(ra, rb, 1e-6 + rb * 1e-4) << (reinit ? "re-initialised" : "new size") << ", block "
                                                      << block << " at " << at;
            }
        }
}

TEST(EngineEffects, MixZeroLeavesThePartAsWithoutTheSlot)
{
    auto plain = makeEngine();
    auto zero = makeEngine();
    auto full = makeEngine();
    setSlot(*zero, 0, 0, cq7fx::kFlanger);
    setParam(*zero, 0, 0, 1, 0);
    setSlot(*full, 0, 0, cq7fx::kFlanger);
    setParam(*full, 0, 0, 1, 127);
    Output a(3000), b(3000), c(3000);
    for (cq7engine* e : {plain.get(), zero.get(), full.get()})
        note(*e, 0, 57);
    plain->process(a.ptr, nullptr, 3000, nullptr);
    zero->process(b.ptr, nullptr, 3000, nullptr);
    full->process(c.ptr, nullptr, 3000, nullptr);
    EXPECT_EQ(a.channel, b.channel);
    EXPECT_NE(a.channel[0], c.channel[0]);
}

// A part's processors at rest skip reading a signal that nothing sounded into: the first
// block its input or a voice sounds in wakes every one of them, EQ and bass boost included.
TEST(EngineEffects, RestingProcessorsWakeAtThePartsFirstLoudBlock)
{
    auto e = makeEngine();
    e->update(0, kRowInput, row(1));
    for (int p : {0, 1})
    {
        setSlot(*e, p, 0, cq7fx::kChorus);
        setSlot(*e, p, 1, cq7fx::kReverb);
        setParam(*e, p, 1, 2, 48); // a room, quick to fall to rest
        setParam(*e, p, 1, 4, 8);
        e->update(p, kRowEQActive, row(1));
        e->update(p, kRowBassBoost, row(1));
    }
    constexpr int kBlock = 512;
    Output out(kBlock);
    std::vector<float> silence(kBlock, 0.0f), loud(kBlock);
    for (int i = 0; i < kBlock; ++i)
        loud[size_t(i)] = 0.3f * std::sin(0.05f * float(i));
    float* quiet[2] = {silence.data(), silence.data()};
    for (int b = 0; b < 5 * 44100 / kBlock; ++b)
        e->process(out.ptr, quiet, kBlock, nullptr);
    const auto resting = [&](int p)
    {
        return std::vector<int>{e->fx[p][0]->restState.resting, e->fx[p][1]->restState.resting,
                                e->eqRest[p].resting, e->bassRest[p].resting};
    };
    for (int p : {0, 1})
        ASSERT_EQ(resting(p), std::vector<int>(4, 1)) << "part " << p;
    note(*e, 1, 60);
    float* sounding[2] = {loud.data(), loud.data()};
    e->process(out.ptr, sounding, kBlock, nullptr);
    EXPECT_EQ(resting(0), std::vector<int>(4, 0)) << "woken by the input";
    EXPECT_EQ(resting(1), std::vector<int>(4, 0)) << "woken by a voice";
    // Blocks that keep the voices as they were still count the held note's part as sounding.
    for (int b = 0; b < 4; ++b)
    {
        e->process(out.ptr, quiet, kBlock, nullptr);
        EXPECT_EQ(e->quietParts & 0x3u, 0x1u) << "block " << b;
    }
}

TEST(EngineEffects, BlocksLongerThanTheWetBuffersRunInPieces)
{
    auto e = makeEngine();
    setSlot(*e, 0, 0, cq7fx::kDelay);
    setSlot(*e, 0, 1, cq7fx::kChorus);
    setParam(*e, 0, 0, 5, 1); // a short delay, so the echo shows inside the block
    note(*e, 0, 60);
    const int n = 40000;
    Output out(n);
    e->process(out.ptr, nullptr, n, nullptr);
    EXPECT_EQ(e->delay[0][0].write, uint32_t(n));
    bool finite = true;
    for (float x : out.channel[0])
        finite = finite && std::isfinite(x);
    EXPECT_TRUE(finite);
    EXPECT_GT(std::fabs(out.channel[0][size_t(n - 1)]), 1e-6f) << "the last piece is mixed too";
}

TEST(EngineEffects, ARateChangeReachesEveryEffect)
{
    auto e = makeEngine();
    setSlot(*e, 0, 0, cq7fx::kChorus);
    setSlot(*e, 0, 1, cq7fx::kPhaser);
    const float at44 = e->chorus[0][0].increment[0];
    e->setRate(96000.0f);
    EXPECT_FLOAT_EQ(e->chorus[0][0].increment[0], at44 * 44100.0f / 96000.0f);
    EXPECT_EQ(e->phaser[0][1].phaser[0].sampleRate, 96000.0f);
    EXPECT_EQ(e->phaser[0][1].phaser[1].sampleRate, 96000.0f);
    setSlot(*e, 0, 1, cq7fx::kReverb);
    EXPECT_EQ(e->reverb[0][1].reverb.getSampleRate(), 96000.0f);
    e->setRate(48000.0f);
    EXPECT_EQ(e->reverb[0][1].reverb.getSampleRate(), 48000.0f);
}

TEST(EngineEffects, ClockedDelayFollowsTheHostTempoAtTheNextBlock)
{
    auto e = makeEngine();
    setSlot(*e, 2, 0, cq7fx::kDelay);
    setParam(*e, 2, 0, 9, 1);  // Clock
    setParam(*e, 2, 0, 5, 31); // an eighth
    HostTime time = HostTime::make(false, 120.0, 0.0, 0.0);
    Output out(256);
    e->process(out.ptr, nullptr, 256, &time);
    EXPECT_NEAR(e->delay[2][0].longDelay, 11025.0f, 0.01f);
    time = HostTime::make(false, 60.0, 0.0, 0.0);
    e->process(out.ptr, nullptr, 256, &time);
    EXPECT_NEAR(e->delay[2][0].longDelay, 22050.0f, 0.01f);
}

// The host automates effect types every block while notes come from another thread: the
// audio thread allocates nothing, and neither sanitizer finds a race or a stale object.
TEST(EngineEffects, TypeAutomationEveryBlockWhileNotesPlayAllocatesNothing)
{
    auto e = makeEngine();
    for (int p = 0; p < 4; ++p)
        for (int s = 0; s < 2; ++s)
            setSlot(*e, p, s, (p + 3 * s) % cq7fx::kNumTypes);
    std::atomic<bool> running{true};
    size_t allocations = 0;
    bool finite = true;
    std::thread audio(
        [&]
        {
            Output out(256);
            const AllocationScope scope;
            for (int block = 0; block < 240; ++block)
            {
                const int part = block % 4;
                const int slot = (block / 4) % 2;
                // Type 6 lies outside the kinds: the slot bypasses.
                e->update(part, kRowFX1Type + slot * kFXRows, row((block / 8) % 7));
                setParam(*e, part, 1 - slot, 2, block % 128);
                if (block % 29 == 0)
                    e->update(part, kRowFX1Active + slot * kFXRows, row((block / 29) % 2));
                if (block % 60 == 30)
                    e->setsound(part, e->sound[part]);
                note(*e, part, 40 + block % 40);
                note(*e, part, 40 + (block + 20) % 40, false);
                e->process(out.ptr, nullptr, 256, nullptr);
                for (float x : out.channel[0])
                    finite = finite && std::isfinite(x);
            }
            allocations = scope.count();
            running = false;
        });
    for (int i = 0; running.load(); ++i)
    {
        note(*e, (i / 2) % 4, 60 + (i / 2) % 12, i % 2 == 0, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    audio.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(finite);
}

// The effects leave their memory as they find it until a slot first uses them, so an engine
// made in memory that held anything must sound exactly as one made in fresh, zeroed pages.
TEST(EngineEffects, AnEngineInUsedMemorySoundsAsOneInFreshMemory)
{
    struct Placed
    {
        explicit Placed(unsigned char fill)
            : storage(static_cast<unsigned char*>(::operator new(sizeof(cq7engine), std::align_val_t(64))))
        {
            std::memset(storage, fill, sizeof(cq7engine));
            engine = new (storage) cq7engine();
        }
        ~Placed()
        {
            engine->~cq7engine();
            ::operator delete(storage, std::align_val_t(64));
        }
        unsigned char* storage;
        cq7engine* engine;
    };
    // 0xFF bytes read as NaN: any read of memory nobody wrote spoils the output for good.
    Placed fresh(0x00), used(0xFF);
    const int kinds[] = {cq7fx::kChorus, cq7fx::kFlanger, cq7fx::kPhaser, cq7fx::kOverdrive, cq7fx::kDelay,
                         cq7fx::kReverb};
    for (cq7engine* e : {fresh.engine, used.engine})
        for (int p = 0; p < 4; ++p)
        {
            e->update(p, kRowPartActive, row(1));
            setSlot(*e, p, 0, kinds[p]);
            setSlot(*e, p, 1, kinds[p + 2]);
            setParam(*e, p, 0, 1, 100); // Mix
            setParam(*e, p, 1, 1, 100);
            note(*e, p, 48 + 7 * p);
        }
    Output a(512), b(512);
    for (int block = 0; block < 64; ++block)
    {
        if (block == 32)
            for (cq7engine* e : {fresh.engine, used.engine})
            {
                for (int p = 0; p < 4; ++p)
                    setSlot(*e, p, 0, kinds[(p + 3) % 6]); // kinds met for the first time mid-sound
                // An active slot of no kind bypasses: its Mix moves the part toward silence.
                setSlot(*e, 3, 1, cq7fx::kNumTypes);
            }
        fresh.engine->process(a.ptr, nullptr, 512, nullptr);
        used.engine->process(b.ptr, nullptr, 512, nullptr);
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ(0, std::memcmp(a.ptr[c], b.ptr[c], 512 * sizeof(float))) << "block " << block << " output " << c;
    }
    float peak = 0.0f;
    for (int c = 0; c < 8; ++c)
        for (float v : a.channel[size_t(c)])
            peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01f);
}
