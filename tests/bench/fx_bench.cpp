// Effect cost: time per stereo sample of each effect type at two rates and block sizes, and
// the memory each object and a whole engine take.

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
} // namespace

BENCHMARK_MAIN();
