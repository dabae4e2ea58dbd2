// Cost per sample of the phaser core and of the reverb, the reverb's size change and
// construction, and its tail with and without flush-to-zero. Prints the reverb's memory
// per object.

#include "cphaser.h"
#include "gardnerreverb.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>
#include <xmmintrin.h>

namespace
{
// Seconds per sample, printed with its SI prefix (n for nanoseconds).
void perSample(benchmark::State& state, int samplesPerIteration)
{
    state.counters["per_sample"] =
        benchmark::Counter(double(samplesPerIteration),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::vector<float> noise(size_t n, float level)
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> d(-level, level);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(random);
    return v;
}

// Flush-to-zero and denormals-are-zero for the guard's lifetime, as the plug-in renders.
struct FlushToZero
{
    unsigned int saved = _mm_getcsr();
    explicit FlushToZero(bool on)
    {
        if (on)
            _mm_setcsr(saved | 0x8040u);
    }
    ~FlushToZero() { _mm_setcsr(saved); }
};

std::unique_ptr<GardnerReverb> makeReverb()
{
    auto reverb = std::make_unique<GardnerReverb>();
    const float values[GardnerReverb::kNumParameters] = {0.6f,  0.7f, 0.85f, 0.1f, 0.8f,
                                                         0.05f, 0.8f, 0.02f, 1.0f, 0.7f};
    for (int64_t id = 0; id < GardnerReverb::kNumParameters; ++id)
        reverb->setValueReal(id, values[id]);
    return reverb;
}

// Arguments: stage count, block size.
void BM_Phaser(benchmark::State& state)
{
    const size_t block = size_t(state.range(1));
    CPhaser phaser;
    phaser.setNumStages(int(state.range(0)));
    phaser.setLFODepth(0.5f);
    phaser.setLFORate(0.5f);
    phaser.setFeedback(0.6f);
    phaser.setGain(0.5f);
    const std::vector<float> in = noise(block, 0.5f);
    std::vector<float> out(block), lfo(block);
    const FlushToZero ftz(true);
    for (auto _ : state)
    {
        phaser.process(const_cast<float*>(in.data()), out.data(), lfo.data(), int(block));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    perSample(state, int(block));
}
BENCHMARK(BM_Phaser)->ArgNames({"stages", "block"})->ArgsProduct({{2, 6, 12}, {64, 512}});

// Arguments: block size.
void BM_Reverb(benchmark::State& state)
{
    const size_t block = size_t(state.range(0));
    auto reverb = makeReverb();
    const std::vector<float> left = noise(block, 0.5f), right = noise(block, 0.5f);
    std::vector<float> outL(block), outR(block);
    float* in[2] = {const_cast<float*>(left.data()), const_cast<float*>(right.data())};
    float* out[2] = {outL.data(), outR.data()};
    const FlushToZero ftz(true);
    for (auto _ : state)
    {
        reverb->process(in, out, block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    perSample(state, int(block));
    state.counters["bytes_per_object"] = double(sizeof(GardnerReverb));
}
BENCHMARK(BM_Reverb)->ArgName("block")->Arg(32)->Arg(256)->Arg(1024);

// A silent input after the tail has decayed far into subnormal numbers. Argument: FTZ on.
void BM_ReverbSilentTail(benchmark::State& state)
{
    const size_t block = 256;
    auto reverb = makeReverb();
    std::vector<float> left = noise(block, 0.5f), right = noise(block, 0.5f);
    float* io[2] = {left.data(), right.data()};
    reverb->process(io, io, block);
    std::vector<float> zeroL(block), zeroR(block);
    float* silent[2] = {zeroL.data(), zeroR.data()};
    const FlushToZero ftz(state.range(0) != 0);
    // About 60 s of silence, far past the tail's -140 dB point.
    for (int i = 0; i < 10000; ++i)
    {
        std::fill(zeroL.begin(), zeroL.end(), 0.0f);
        std::fill(zeroR.begin(), zeroR.end(), 0.0f);
        reverb->process(silent, silent, block);
    }
    for (auto _ : state)
    {
        std::fill(zeroL.begin(), zeroL.end(), 0.0f);
        std::fill(zeroR.begin(), zeroR.end(), 0.0f);
        reverb->process(silent, silent, block);
        benchmark::DoNotOptimize(zeroL.data());
    }
    perSample(state, int(block));
}
BENCHMARK(BM_ReverbSilentTail)->ArgName("ftz")->Arg(0)->Arg(1);

// A size change re-places every section and clears the tails.
void BM_ReverbSizeChange(benchmark::State& state)
{
    auto reverb = makeReverb();
    float size = 0.0f;
    for (auto _ : state)
    {
        reverb->setValueReal(GardnerReverb::kSize, size);
        size = size < 0.9f ? size + 0.1f : 0.0f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReverbSizeChange)->Unit(benchmark::kMicrosecond);

void BM_ReverbConstruction(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto reverb = std::make_unique<GardnerReverb>();
        benchmark::DoNotOptimize(reverb.get());
    }
}
BENCHMARK(BM_ReverbConstruction)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    std::printf("GardnerReverb: %zu bytes per object (%.2f MiB)\n", sizeof(GardnerReverb),
                double(sizeof(GardnerReverb)) / (1024.0 * 1024.0));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
