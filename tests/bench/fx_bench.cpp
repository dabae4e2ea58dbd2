// Effect cost: time per stereo sample of each effect type at two rates and block sizes, and
// the memory each object and a whole engine take, and what an engine costs once its effects
// rest.

#include "cq7engine.h"
#include "cq7fx.h"
#include "cq7fxchorus.h"
#include "cq7fxdelay.h"
#include "cq7fxdrive.h"
#include "cq7fxflanger.h"
#include "cq7fxphaser.h"
#include "cq7fxreverb.h"
#include "cq7glb.h"
#include "morvavocabulary.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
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
    default:
        return std::make_unique<MorvaReverb>();
    }
}

size_t sizeOf(int type)
{
    const size_t sizes[] = {sizeof(cq7chorus), sizeof(cq7flanger), sizeof(CNewPhaser),
                            sizeof(cq7drive),  sizeof(cq7delay),   sizeof(MorvaReverb)};
    return sizes[type];
}

// Arguments: type, sample rate, block size. Chorus at six stages, the delay modulated.
void BM_Effect(benchmark::State& state)
{
    const int type = int(state.range(0));
    const float rate = float(state.range(1));
    const int block = int(state.range(2));
    uint8_t bytes[17] = {1};
    float values[17] = {};
    auto set = [&](int k, int v)
    {
        bytes[1 + k] = uint8_t(v);
        values[1 + k] = float(v) / 128.0f;
    };
    set(0, type);
    for (int k = 1; k < 16; ++k)
        set(k, kFX2List[type].table->entries[k].defaultValue);
    set(11, 2);
    set(3, 64);
    auto glb = std::make_unique<cq7glb>();
    glb->setRate(rate);
    glb->samplesPerTick = rate / 48.0f;
    auto fx = make(type);
    fx->glb = glb.get();
    fx->init(bytes + 1, values + 1);

    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    for (int i = 0; i < block; ++i)
    {
        left[size_t(i)] = 0.3f * std::sin(0.05f * float(i));
        right[size_t(i)] = 0.3f * std::cos(0.031f * float(i));
    }
    for (auto _ : state)
    {
        fx->process(left.data(), right.data(), block);
        benchmark::DoNotOptimize(fx->wet[0][block - 1]);
    }
    state.SetLabel(kFX2List[type].name);
    state.counters["per_sample"] = benchmark::Counter(
        double(block), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["object_KiB"] = double(sizeOf(type)) / 1024.0;
}

void BM_EngineMemory(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sizeof(cq7engine));
    state.counters["engine_MiB"] = double(sizeof(cq7engine)) / (1024.0 * 1024.0);
    state.counters["slot_MiB"] =
        double(sizeof(cq7fx) + sizeof(cq7chorus) + sizeof(cq7flanger) + sizeof(CNewPhaser) +
               sizeof(cq7drive) + sizeof(cq7delay) + sizeof(MorvaReverb)) /
        (1024.0 * 1024.0);
}

// A whole engine, four parts each with a chorus and a room reverb (and with the equalizer
// and bass boost too when the argument says so), 48 kHz in blocks of 512: the cost of a
// block while a note plays in every part, and the next 100 blocks from 2 s or 4 s after the
// last note ended, beside the same engine with the effect slots off after the same notes.
// Goal: at rest at most twice the cost with the effects off. A tail above -120 dBFS is
// still rendered: this room's falls below it about 2.2 s after the note, the reverb rests
// once it has stayed there for its length (0.4 s), and a hall's takes about 7 s.
struct RestRig
{
    static constexpr int kBlock = 512;
    std::unique_ptr<cq7engine> engine = std::make_unique<cq7engine>();
    std::vector<std::vector<float>> channels = std::vector<std::vector<float>>(8, std::vector<float>(kBlock));
    float* out[8];

    RestRig(bool effects, bool filters)
    {
        for (int c = 0; c < 8; ++c)
            out[c] = channels[size_t(c)].data();
        cq7engine& e = *engine;
        e.setRate(48000.0f);
        auto set = [&](int part, int row, int value) { e.update(part, row, float(value) / 128.0f); };
        for (int p = 0; p < cq7engine::kParts; ++p)
        {
            set(p, kRowPartActive, 1);
            set(p, kRowEQActive, filters ? 1 : 0);
            set(p, kRowBassBoost, filters ? 1 : 0);
            const int kinds[2] = {cq7fx::kChorus, cq7fx::kReverb};
            for (int slot = 0; slot < cq7engine::kSlots; ++slot)
            {
                const int type = kRowFX1Type + slot * kFXRows;
                set(p, type - 1, effects ? 1 : 0);
                set(p, type, kinds[slot]);
                for (int k = 1; k < 16; ++k)
                    set(p, type + k, kFX2List[kinds[slot]].table->entries[k].defaultValue);
                set(p, type + 1, 64);
                if (kinds[slot] == cq7fx::kReverb)
                {
                    set(p, type + 2, 48); // Size: a room
                    set(p, type + 4, 8); // Decay
                }
            }
        }
    }
    void note(bool on)
    {
        for (int p = 0; p < cq7engine::kParts; ++p)
        {
            const uint8_t m[4] = {uint8_t((on ? 0x90 : 0x80) | p), uint8_t(48 + 7 * p), 100, 0};
            engine->sendmsg(0, m);
        }
    }
    void render(double seconds)
    {
        for (int n = int(seconds * 48000.0 / kBlock); n > 0; --n)
            engine->process(out, nullptr, kBlock, nullptr);
    }
    // Microseconds of this thread's processor time for one block, which a loaded machine's
    // other work does not lengthen.
    double block()
    {
        const double start = threadMicroseconds();
        engine->process(out, nullptr, kBlock, nullptr);
        benchmark::DoNotOptimize(out[0][kBlock - 1]);
        return threadMicroseconds() - start;
    }
    static double threadMicroseconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
    }
};

void BM_EngineAtRest(benchmark::State& state)
{
    const bool filters = state.range(0) != 0;
    const double after = double(state.range(1));
    RestRig playing(true, filters), resting(true, filters), off(true, filters);
    // The same notes everywhere; the last has its slots switched off once they have ended.
    for (RestRig* r : {&playing, &resting, &off})
        r->note(true);
    for (RestRig* r : {&playing, &resting, &off})
        r->render(0.25);
    resting.note(false);
    off.note(false);
    for (int p = 0; p < cq7engine::kParts; ++p)
        for (int slot = 0; slot < cq7engine::kSlots; ++slot)
            off.engine->update(p, kRowFX1Active + slot * kFXRows, 0.0f);
    resting.render(after);
    off.render(after);
    double sums[3] = {};
    int64_t blocks = 0;
    for (auto _ : state)
    {
        sums[0] += playing.block();
        // The block run right after the playing one finds its lines gone from the caches: the
        // resting and the switched-off engine take turns at it.
        if (blocks % 2 == 0)
        {
            sums[1] += resting.block();
            sums[2] += off.block();
        }
        else
        {
            sums[2] += off.block();
            sums[1] += resting.block();
        }
        ++blocks;
    }
    const double n = double(blocks > 0 ? blocks : 1);
    state.counters["playing_us"] = sums[0] / n;
    state.counters["rest_us"] = sums[1] / n;
    state.counters["fx_off_us"] = sums[2] / n;
    state.counters["rest_over_off"] = sums[1] / (sums[2] > 0.0 ? sums[2] : 1.0);
    state.counters["goal_rest_over_off"] = 2.0;
    state.SetLabel(filters ? "chorus+reverb, EQ and bass boost, 4 parts" : "chorus+reverb, 4 parts");
}

void effectArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"type", "rate", "block"});
    for (int type = 0; type < cq7fx::kNumTypes; ++type)
    {
        b->Args({type, 44100, 256});
        b->Args({type, 96000, 1024});
    }
}

BENCHMARK(BM_Effect)->Apply(effectArgs);
BENCHMARK(BM_EngineMemory);
BENCHMARK(BM_EngineAtRest)
    ->ArgNames({"filters", "seconds_after"})
    ->Args({0, 2})
    ->Args({0, 4})
    ->Args({1, 2})
    ->Args({1, 4})
    ->Iterations(100);
} // namespace

BENCHMARK_MAIN();
