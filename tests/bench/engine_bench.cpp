// Engine cost: real-time factor and time per voice-sample of held notes of the initial sound,
// spread over the four parts, by voice count, sample rate and block size.

#include "cq7engine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Arguments: voices, sample rate, block size.
void BM_Engine(benchmark::State& state)
{
    const int voices = int(state.range(0));
    const float rate = float(state.range(1));
    const int block = int(state.range(2));
    auto e = std::make_unique<cq7engine>();
    e->setRate(rate);
    e->update(4, kMultiNumberOfVoices, 1.0f); // 256 voices
    for (int p = 0; p < 4; ++p)
        e->update(p, kRowPartActive, 1.0f / 128.0f);

    std::vector<float> buffer(size_t(8 * block));
    float* out[8];
    for (int c = 0; c < 8; ++c)
        out[c] = buffer.data() + c * block;
    for (int v = 0; v < voices; ++v)
    {
        const uint8_t on[4] = {uint8_t(0x90 | (v & 3)), uint8_t(24 + (v / 4) % 96), 100, 0};
        e->sendmsg(0, on);
    }
    for (int i = 0; i < 8; ++i)
        e->process(out, nullptr, block, nullptr);
    if (e->activeVoices != voices)
    {
        state.SkipWithError("notes did not all sound");
        return;
    }

    for (auto _ : state)
    {
        e->process(out, nullptr, block, nullptr);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["realtime_x"] =
        benchmark::Counter(double(block) / double(rate), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["per_voice_sample"] =
        benchmark::Counter(double(block) * double(voices),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 1, 16, 64 and 256 voices at 44.1, 48 and 96 kHz at block 256, then the block-size cases.
void EngineGrid(benchmark::internal::Benchmark* b)
{
    for (int rate : {44100, 48000, 96000})
        for (int voices : {1, 16, 64, 256})
            b->Args({voices, rate, 256});
    b->Args({16, 44100, 32});
    b->Args({16, 44100, 1024});
    b->Args({64, 48000, 32});
    b->Args({64, 48000, 1024});
    b->Args({256, 96000, 1024});
}

BENCHMARK(BM_Engine)->ArgNames({"voices", "rate", "block"})->Apply(EngineGrid);
// Both effect slots on in all four parts. Arguments: voices, block size, slot 1's type, slot
// 2's type; realtime_x is the whole engine's.
void BM_EngineEffects(benchmark::State& state)
{
    const int voices = int(state.range(0));
    const int block = int(state.range(1));
    auto e = std::make_unique<cq7engine>();
    e->update(4, kMultiNumberOfVoices, 1.0f);
    for (int p = 0; p < 4; ++p)
    {
        e->update(p, kRowPartActive, 1.0f / 128.0f);
        for (int s = 0; s < 2; ++s)
        {
            e->update(p, 142 + 17 * s, 1.0f / 128.0f);
            e->update(p, 143 + 17 * s, float(state.range(2 + s)) / 128.0f);
        }
    }
    std::vector<float> buffer(size_t(8 * block));
    float* out[8];
    for (int c = 0; c < 8; ++c)
        out[c] = buffer.data() + c * block;
    for (int v = 0; v < voices; ++v)
    {
        const uint8_t on[4] = {uint8_t(0x90 | (v & 3)), uint8_t(24 + (v / 4) % 96), 100, 0};
        e->sendmsg(0, on);
    }
    for (int i = 0; i < 8; ++i)
        e->process(out, nullptr, block, nullptr);
    for (auto _ : state)
    {
        e->process(out, nullptr, block, nullptr);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["realtime_x"] =
        benchmark::Counter(double(block) / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_EngineEffects)
    ->ArgNames({"voices", "block", "fx1", "fx2"})
    ->Args({16, 256, 0, 4})
    ->Args({16, 256, 1, 2})
    ->Args({16, 256, 3, 5})
    ->Args({16, 256, 5, 5})
    ->Args({64, 256, 0, 5})
    ->Args({64, 1024, 4, 5});
} // namespace

BENCHMARK_MAIN();
