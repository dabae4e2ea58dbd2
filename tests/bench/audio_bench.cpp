// Cost per sample of the phaser core and of the reverb, the reverb's size change and
// construction, and its tail with and without flush-to-zero; cost per sample of the delay,
// chorus, phasers, equalizers, gain stage, re-blocker, test synthesizer, scope capture and
// sinc interpolation of the audio library, and of the engine's standalone reverb. Prints the reverb's memory
// per object.

#include "amp.h"
#include "asyncblockprocessor.h"
#include "chorus.h"
#include "cphaser.h"
#include "eq4band.h"
#include "gardnerreverb.h"
#include "phaser.h"
#include "rev3.h"
#include "scope.h"
#include "sincfir.h"
#include "stereodelay.h"
#include "stereoeq4band.h"
#include "stereophaser.h"
#include "testsynth.h"

#include "benchgoals.h"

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
    // The rate is samples times iterations over elapsed time, and kInvert turns it into time per
    // sample. A million iterations of 64 samples in 0.64 s are 100 million samples per second,
    // shown as 10 ns.
    state.counters["per_sample"] =
        benchmark::Counter(double(samplesPerIteration),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::vector<float> noise(size_t n, float level)
{
    // The fixed seed makes runs comparable. It also restarts on each call, so two buffers of equal
    // size and level, such as left and right below, hold the same samples.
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
    // Initialised before the constructor body runs, so it holds the mode that was in force before
    // the guard changed it.
    unsigned int saved = _mm_getcsr();
    explicit FlushToZero(bool on)
    {
        // 0x8000 is flush-to-zero and 0x0040 denormals-are-zero in the MXCSR register, which
        // belongs to the calling thread. With `on` false nothing is cleared: the mode already in
        // force stays.
        if (on)
            _mm_setcsr(saved | 0x8040u);
    }
    ~FlushToZero() { _mm_setcsr(saved); }
};

std::unique_ptr<GardnerReverb> makeReverb()
{
    auto reverb = std::make_unique<GardnerReverb>();
    // The position in the list is the parameter id, so the order must follow the ids. More than
    // kNumParameters values would not compile; missing ones would be 0.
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
    // Output goes to its own buffer, so the same input serves each iteration and needs no refill
    // inside the timed loop.
    std::vector<float> out(block), lfo(block);
    const FlushToZero ftz(true);
    for (auto _ : state)
    {
        phaser.process(const_cast<float*>(in.data()), out.data(), lfo.data(), int(block));
        // DoNotOptimize and ClobberMemory make the output count as used, so the compiler cannot
        // drop the rendering whose time is taken.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    perSample(state, int(block));
}
// The product of both lists gives six runs: 2, 6 and 12 stages, each at 64 and 512 samples.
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
    // The block counts once although two channels are rendered, so the figure is the cost of a
    // stereo frame.
    perSample(state, int(block));
    // sizeof covers the object itself, not memory it may allocate elsewhere.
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
    // One block of noise charges the reverb, and the tail it leaves is what the rest of this
    // benchmark renders.
    reverb->process(io, io, block);
    std::vector<float> zeroL(block), zeroR(block);
    float* silent[2] = {zeroL.data(), zeroR.data()};
    // The guard must be in place before the long decay, not just for the timed loop: the mode
    // decides whether the tail may sink into subnormal values or is cut to zero on the way.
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
        // Rendering in place leaves the tail in these buffers, so they are cleared each time or it
        // would be fed back as input. The two fills are part of the measured time for both
        // arguments, so the comparison between them holds.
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
        // The size climbs by 0.1 and returns to 0 once it reaches 0.9, so no iteration repeats the
        // size before it. Even a setter that ignores unchanged values would have to do the work.
        size = size < 0.9f ? size + 0.1f : 0.0f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReverbSizeChange)->Unit(benchmark::kMicrosecond);

void BM_ReverbConstruction(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The object dies at the end of the iteration, so the time covers allocation, constructor,
        // destructor and release together.
        auto reverb = std::make_unique<GardnerReverb>();
        benchmark::DoNotOptimize(reverb.get());
    }
}
BENCHMARK(BM_ReverbConstruction)->Unit(benchmark::kMicrosecond);

// Renders stereo noise blocks through a library processor. Arguments: block size.
template <class Object> void runStereo(benchmark::State& state, Object& object)
{
    const size_t block = size_t(state.range(0));
    const std::vector<float> left = noise(block, 0.5f), right = noise(block, 0.5f);
    std::vector<float> outL(block), outR(block);
    const FlushToZero ftz(true);
    for (auto _ : state)
    {
        // The processor overwrites its input, so fresh noise is copied in each time; otherwise it
        // would process its own output again and the signal would drift with the iteration count.
        // The copies are part of the measured time.
        std::copy(left.begin(), left.end(), outL.begin());
        std::copy(right.begin(), right.end(), outR.begin());
        float* io[2] = {outL.data(), outR.data()};
        object.process(io, io, block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    // As in BM_Reverb, a sample here means one stereo frame, both channels together.
    perSample(state, int(block));
}

void BM_StereoDelay(benchmark::State& state)
{
    auto delay = std::make_unique<StereoDelay>();
    // Values by parameter id, as in makeReverb.
    const float values[StereoDelay::kNumParameters] = {0.3f, 0.5f,  0.3f, 0.4f, 0.8f, 0.1f,
                                                       0.8f, 0.05f, 0.9f, 0.0f, 0.0f, 0.0f};
    for (int64_t id = 0; id < StereoDelay::kNumParameters; ++id)
        delay->setValueReal(id, values[id]);
    runStereo(state, *delay);
}
BENCHMARK(BM_StereoDelay)->ArgName("block")->Arg(64)->Arg(512);

// Arguments: voice mode (0, 1, 2: two, four, six voices), block size.
void BM_Chorus(benchmark::State& state)
{
    auto chorus = std::make_unique<Chorus>();
    chorus->setValueReal(Chorus::kVoices, float(state.range(0)));
    chorus->setValueReal(Chorus::kRate, 0.3f);
    chorus->setValueReal(Chorus::kDepth, 0.6f);
    chorus->setValueReal(Chorus::kSpread, 0.5f);
    chorus->setValueReal(Chorus::kDelay, 0.4f);
    chorus->setValueReal(Chorus::kFeedback, 0.7f);
    const size_t block = size_t(state.range(1));
    const std::vector<float> left = noise(block, 0.5f), right = noise(block, 0.5f);
    std::vector<float> outL(block), outR(block);
    // Input and output are separate here, so unlike runStereo this loop needs no copying and its
    // figure contains none.
    float* in[2] = {const_cast<float*>(left.data()), const_cast<float*>(right.data())};
    float* out[2] = {outL.data(), outR.data()};
    const FlushToZero ftz(true);
    for (auto _ : state)
    {
        chorus->process(in, out, block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    perSample(state, int(block));
}
BENCHMARK(BM_Chorus)->ArgNames({"mode", "block"})->ArgsProduct({{0, 1, 2}, {64, 512}});

// Arguments: stage value (stages 2 v + 2).
void BM_FrameworkPhaser(benchmark::State& state)
{
    Phaser phaser;
    // Values 0, 2 and 5 give 2, 6 and 12 stages, the same counts as in BM_Phaser, whose 512-sample
    // runs can be set beside these.
    phaser.setValueReal(Phaser::kStages, float(state.range(0)));
    phaser.setValueReal(Phaser::kLFODepth, 0.5f);
    phaser.setValueReal(Phaser::kLFORate, 0.3f);
    phaser.setValueReal(Phaser::kFeedback, 0.8f);
    phaser.setValueReal(Phaser::kMix, 0.5f);
    const size_t block = 512;
    const std::vector<float> in = noise(block, 0.5f);
    std::vector<float> out(block);
    // This phaser is run with one channel, so the pointer arrays have a single entry.
    float* i[1] = {const_cast<float*>(in.data())};
    float* o[1] = {out.data()};
    const FlushToZero ftz(true);
    for (auto _ : state)
    {
        phaser.process(i, o, block);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    perSample(state, int(block));
}
BENCHMARK(BM_FrameworkPhaser)->ArgName("stagevalue")->Arg(0)->Arg(2)->Arg(5);

void BM_StereoPhaser(benchmark::State& state)
{
    StereoPhaser phaser;
    // Stage value 2 means 2 * 2 + 2 = 6 stages, as in the middle run of BM_FrameworkPhaser.
    phaser.setValueReal(Phaser::kStages, 2.0f);
    phaser.setValueReal(Phaser::kLFODepth, 0.5f);
    phaser.setValueReal(Phaser::kLFORate, 0.3f);
    runStereo(state, phaser);
}
BENCHMARK(BM_StereoPhaser)->ArgName("block")->Arg(512);

void BM_StereoEQ4Band(benchmark::State& state)
{
    StereoEQ4Band eq;
    // The band types are left as constructed. The other values rise with the id, so they differ
    // from one another: id 10 gets 0.3 + 0.3 = 0.6.
    for (int64_t id = 0; id < EQ4Band::kNumParameters; ++id)
        if (id % EQ4Band::kValuesPerBand != EQ4Band::kBandType)
            eq.setValueReal(id, 0.3f + 0.03f * float(id));
    runStereo(state, eq);
}
BENCHMARK(BM_StereoEQ4Band)->ArgName("block")->Arg(64)->Arg(512);

void BM_Amp(benchmark::State& state)
{
    Amp amp;
    // runStereo passes two channel pointers, so the channel count is set to match before it
    // renders.
    amp.setChannelCount(2);
    amp.setValueNormalized(Amp::kGain, 0.7f);
    runStereo(state, amp);
}
BENCHMARK(BM_Amp)->ArgName("block")->Arg(512);

// A generator of constant blocks behind the re-blocker. Arguments: host block size.
class ConstantSource : public AudioObject
{
public:
    // Ignores its input and needs two output channels. The constant fill is cheap, so the time
    // measured is mostly that of the processor around it, and without state one source can serve
    // several voices.
    void process(float**, float** out, uint64_t count) override
    {
        std::fill(out[0], out[0] + count, 0.1f);
        std::fill(out[1], out[1] + count, -0.1f);
    }
};

void BM_AsyncBlockProcessor(benchmark::State& state)
{
    ConstantSource source;
    AsyncBlockProcessor blocker;
    // The inner block is 64 samples. The host sizes below cover single samples, 37, which neither
    // divides 64 nor is a multiple of it, and 512, which is exactly eight inner blocks.
    blocker.setChannelCountAndAsyncBlockSize(2, 64);
    blocker.setInput(&source, 0);
    runStereo(state, blocker);
    // Unhooked while both locals are alive, so the processor is not left pointing at a source that
    // is gone.
    blocker.setInput(nullptr, 0);
}
BENCHMARK(BM_AsyncBlockProcessor)->ArgName("host")->Arg(1)->Arg(37)->Arg(512);

// Eight of the 32 voices sounding.
void BM_TestSynth(benchmark::State& state)
{
    ConstantSource source;
    auto synth = std::make_unique<TestSynth>();
    // The eight voices share one source; the loop after the run detaches them again before the
    // locals are destroyed.
    for (int v = 0; v < 8; ++v)
        synth->voices[v].setInput(&source, 0);
    runStereo(state, *synth);
    for (int v = 0; v < 8; ++v)
        synth->voices[v].setInput(nullptr, 0);
}
BENCHMARK(BM_TestSynth)->ArgName("block")->Arg(512);

void BM_ScopeCapture(benchmark::State& state)
{
    Scope scope;
    runStereo(state, scope);
}
BENCHMARK(BM_ScopeCapture)->ArgName("block")->Arg(512);

// One interpolated sample per fractional position, 16 taps each.
void BM_SincFIR(benchmark::State& state)
{
    const SincFIR fir(1.0f, 1.0f);
    const size_t block = 512;
    // The 16 extra samples cover the taps of the last position: n = 511 with tap 15 reads sample
    // 526 of 528.
    const std::vector<float> in = noise(block + 16, 0.5f);
    std::vector<float> out(block);
    for (auto _ : state)
    {
        for (size_t n = 0; n < block; ++n)
        {
            // 37 is odd, so the index visits all 256 phases before it repeats, twice in a block of
            // 512. It jumps through the table instead of reading it in order: 0, 37, 74 and so on,
            // with n = 7 giving 259 & 255 = 3.
            const float* phase = fir.table[(n * 37) & 255];
            float sum = 0.0f;
            for (int t = 0; t < SincFIR::kTaps; ++t)
                sum += phase[t] * in[n + size_t(t)];
            out[n] = sum;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    perSample(state, int(block));
}
BENCHMARK(BM_SincFIR);

// The standalone comb-and-allpass reverb of the sound engine's library.
void BM_Rev3(benchmark::State& state)
{
    auto reverb = std::make_unique<rev3>();
    const uint8_t bytes[rev3::kNumBytes] = {0, 0, 80, 64, 100, 10, 0, 20, 30, 80, 60};
    // The settings go in as one block of kNumBytes bytes before the timed loop, so their cost is
    // not part of the figure.
    reverb->send(bytes);
    const size_t block = size_t(state.range(0));
    const std::vector<float> left = noise(block, 0.5f), right = noise(block, 0.5f);
    std::vector<float> outL(block), outR(block);
    const FlushToZero ftz(true);
    for (auto _ : state)
    {
        reverb->process(left.data(), right.data(), outL.data(), outR.data(), int(block));
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    perSample(state, int(block));
}
BENCHMARK(BM_Rev3)->ArgName("block")->Arg(64)->Arg(512);
} // namespace

int main(int argc, char** argv)
{
    // Printed before the benchmarks start, so the size appears even when a filter leaves BM_Reverb
    // out.
    std::printf("GardnerReverb: %zu bytes per object (%.2f MiB)\n", sizeof(GardnerReverb),
                double(sizeof(GardnerReverb)) / (1024.0 * 1024.0));
    // The return value becomes the exit status of the program.
    return runBenchmarksWithGoals(argc, argv);
}
