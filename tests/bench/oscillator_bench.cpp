// Oscillator cost per sample for each kind of oscillator, and for the three oscillators and
// the noise of one voice rendered the way a voice renders them.

#include "cq7glb.h"
#include "cq7noise.h"
#include "cq7osc.h"

#include "benchgoals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
// Note 57 (220 Hz) with the default oscillator rows.
constexpr float kPitch = 49.0f / 128.0f;

// Seconds per sample, printed with its SI prefix (n for nanoseconds).
void perSample(benchmark::State& state, int samplesPerIteration)
{
    state.counters["per_sample"] = benchmark::Counter(
        double(samplesPerIteration), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct Source
{
    float buffer[16];

    Source()
    {
        for (int k = 0; k < 16; ++k)
            buffer[k] = 0.25f * std::sin(float(k) * 0.39f);
    }
};

// Arguments: shape, FM on.
void BM_Oscillator(benchmark::State& state)
{
    const auto glb = std::make_unique<cq7glb>();
    glb->setRate(48000.0f);
    const Source source;
    cq7osc osc(glb.get());
    osc.setshape(uint32_t(state.range(0)), false);
    osc.setBrilliance(0.2f);
    osc.fmSource = source.buffer;
    osc.fmStep = 1;
    const float params[3] = {kPitch, state.range(1) ? 0.5f : 0.0f, 0.3f};
    float out[16];
    for (auto _ : state)
    {
        osc.process16(out, params, nullptr);
        benchmark::DoNotOptimize(out);
    }
    perSample(state, 16);
}
BENCHMARK(BM_Oscillator)
    ->ArgNames({"shape", "fm"})
    ->ArgsProduct({{cq7osc::kPulse, cq7osc::kSaw, cq7osc::kTriangle, cq7osc::kSine, cq7osc::kFirstWavetable + 9},
                   {0, 1}});

// A low wavetable note through the brilliance path.
void BM_WavetableBrilliance(benchmark::State& state)
{
    const auto glb = std::make_unique<cq7glb>();
    glb->setRate(48000.0f);
    cq7osc osc(glb.get());
    osc.setshape(cq7osc::kFirstWavetable + 9, false);
    osc.setBrilliance(0.3f);
    const float params[3] = {20.0f / 128.0f, 0.0f, 0.3f};
    float out[16];
    for (auto _ : state)
    {
        osc.process16(out, params, nullptr);
        benchmark::DoNotOptimize(out);
    }
    perSample(state, 16);
}
BENCHMARK(BM_WavetableBrilliance);

void BM_Noise(benchmark::State& state)
{
    cq7noise noise;
    float out[16];
    for (auto _ : state)
    {
        noise.process16(out, 0.3f);
        benchmark::DoNotOptimize(out);
    }
    perSample(state, 16);
}
BENCHMARK(BM_Noise);

// Oscillator 1 a wavetable with its sub-oscillator and FM from oscillator 3's last chunk,
// oscillator 3 a pulse, oscillator 2 a saw synced to oscillator 3, and the noise; in the
// voice's order, with the mark count cleared before oscillators 1 and 3.
void BM_VoiceOscillators(benchmark::State& state)
{
    const auto glb = std::make_unique<cq7glb>();
    glb->setRate(48000.0f);
    cq7osc osc[3] = {cq7osc(glb.get()), cq7osc(glb.get()), cq7osc(glb.get())};
    cq7noise noise;
    float buffer[4][16] = {};
    osc[0].setshape(cq7osc::kFirstWavetable + 9, false);
    osc[1].setshape(cq7osc::kSaw, false);
    osc[1].sync = 1;
    osc[2].setshape(cq7osc::kPulse, false);
    osc[0].fmSource = buffer[2];
    osc[0].fmStep = 1;
    const float params[3][3] = {{kPitch, 0.2f, 0.1f}, {kPitch + 0.05f, 0.0f, 0.0f}, {kPitch - 0.0078125f, 0.0f, 0.7f}};
    const float sub[2] = {0.25f, 0.5f};
    for (auto _ : state)
    {
        glb->syncMarkCount = 0;
        osc[0].process16(buffer[0], params[0], sub);
        glb->syncMarkCount = 0;
        osc[2].process16(buffer[2], params[2], nullptr);
        osc[1].process16(buffer[1], params[1], sub);
        noise.process16(buffer[3], 0.5f);
        benchmark::DoNotOptimize(buffer);
    }
    perSample(state, 16);
}
BENCHMARK(BM_VoiceOscillators);
} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithGoals(argc, argv);
}
