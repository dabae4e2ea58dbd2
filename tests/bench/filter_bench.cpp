// Filter cost per sample: each voice filter type (with and without frequency modulation, and
// with a cutoff that moves every chunk as modulation makes it), and the equalizer, one band
// and a part's eight.

#include "cq7filter.h"
#include "cq7glb.h"
#include "cq7tables.h"
#include "cresonator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
// Seconds per sample, printed with its SI prefix (n for nanoseconds).
void perSample(benchmark::State& state, int samplesPerIteration)
{
    state.counters["per_sample"] =
        benchmark::Counter(double(samplesPerIteration),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct Input
{
    float buffer[16];

    Input()
    {
        for (int k = 0; k < 16; ++k)
            buffer[k] = 0.25f * std::sin(float(k) * 0.39f);
    }
};

// Arguments: type (0..9), FM on, moving cutoff.
void BM_Filter(benchmark::State& state)
{
    const auto glb = std::make_unique<cq7glb>();
    glb->setRate(48000.0f);
    const auto filter = std::make_unique<cq7filter>();
    filter->setglb(glb.get());
    uint8_t bytes[2] = {1, uint8_t(state.range(0))};
    filter->init(bytes + 1);
    const Input input;
    const float source = 0.01f;
    filter->fmSource = &source;
    filter->fmOn = state.range(1) != 0;
    const bool moving = state.range(2) != 0;
    const float resonance = getTables().Qtable[90];
    float out[16];
    float cutoff = 0.1f;
    for (auto _ : state)
    {
        if (moving)
            cutoff = cutoff > 0.5f ? 0.1f : cutoff + 0.001f;
        float params[3] = {cutoff, resonance, 0.3f};
        filter->process16(input.buffer, out, params);
        benchmark::DoNotOptimize(out);
    }
    perSample(state, 16);
}
BENCHMARK(BM_Filter)
    ->ArgNames({"type", "fm", "moving"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0}, {0, 1}})
    ->ArgsProduct({{0, 1, 3, 5, 7}, {1}, {0}});

// One equalizer band per sample. Arguments: type (9 low shelf, 10 high shelf, 11 peak), block.
void BM_EqBand(benchmark::State& state)
{
    CResonator band;
    band.setSampleRate(48000.0f);
    band.setType(int(state.range(0)));
    band.setCutoffNormals(20.0f, 20000.0f);
    band.setValueNormalized(CResonator::kGain, 0.7f);
    band.setCoeff(0.5f, 0.4f);
    const int block = int(state.range(1));
    float buffer[1024];
    for (int i = 0; i < block; ++i)
        buffer[i] = 0.25f * std::sin(float(i) * 0.39f);
    for (auto _ : state)
    {
        band.processReplacing(buffer, buffer, block);
        benchmark::DoNotOptimize(buffer);
    }
    perSample(state, block);
}
BENCHMARK(BM_EqBand)->ArgNames({"type", "block"})->ArgsProduct({{9, 10, 11}, {16, 64, 512}});

// A part's equalizer as the engine runs it: four bands on each of two channels.
void BM_EqPart(benchmark::State& state)
{
    CResonator bands[2][4];
    const int types[4] = {9, 11, 11, 10};
    for (auto& channel : bands)
        for (int b = 0; b < 4; ++b)
        {
            channel[b].setSampleRate(48000.0f);
            channel[b].setType(types[b]);
            channel[b].setValueNormalized(CResonator::kGain, 0.6f + 0.05f * float(b));
            channel[b].setCoeff(0.2f * float(b + 1), 0.3f);
        }
    const int block = int(state.range(0));
    float left[1024], right[1024];
    for (int i = 0; i < block; ++i)
        left[i] = right[i] = 0.25f * std::sin(float(i) * 0.39f);
    for (auto _ : state)
    {
        for (CResonator& band : bands[0])
            band.processReplacing(left, left, block);
        for (CResonator& band : bands[1])
            band.processReplacing(right, right, block);
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }
    perSample(state, block);
}
BENCHMARK(BM_EqPart)->ArgName("block")->Arg(64)->Arg(512);

// Coefficient computation, as automation of a band's rows runs it.
void BM_EqCoefficients(benchmark::State& state)
{
    CResonator band;
    band.setSampleRate(48000.0f);
    band.setType(int(state.range(0)));
    float v = 0.0f;
    for (auto _ : state)
    {
        v = v > 0.99f ? 0.0f : v + 0.001f;
        band.setCoeff(v, 0.3f);
        benchmark::DoNotOptimize(band.b0);
    }
}
BENCHMARK(BM_EqCoefficients)->ArgName("type")->Arg(1)->Arg(9)->Arg(10)->Arg(11);
} // namespace

BENCHMARK_MAIN();
