// Engine cost: real-time factor, share of a core and time per voice-sample of held notes of
// the initial sound, spread over the four parts, by voice count, sample rate and block size.
// After the benchmarks: 256 voices at 48 kHz on every instruction-set path the processor runs,
// the initial sound's cost at blocks 32, 64, 128 and 512 and the full voice's (three
// oscillators and two 24 dB filters), each beside its goal, and where a voice's time goes.

#include "benchgoals.h"
#include "cq7engine.h"
#include "cq7filterlanes.h"
#include "cq7isa.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>
#include <x86intrin.h>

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
    state.counters["core"] =
        benchmark::Counter(double(block) / double(rate),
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
            e->update(p, s == 0 ? kRowFX1Active : kRowFX2Active, 1.0f / 128.0f);
            e->update(p, s == 0 ? kRowFX1Type : kRowFX2Type, float(state.range(2 + s)) / 128.0f);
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
// ---- The goals and the breakdown.

constexpr int kGoalVoices = 256;
constexpr float kGoalRate = 48000.0f;
constexpr int kGoalBlock = 512;
constexpr int kBlocks[] = {32, 64, 128, 512};
// Per path: the share of a core 256 voices of the initial sound may take at block 512, and
// thousandths of a core a full voice may take (none set for the baseline).
struct PathGoal
{
    double core;
    double fullPerVoice;
};
constexpr PathGoal kPathGoals[kIsaCount] = {{0.0, 0.0}, {0.055, 0.36}, {0.045, 0.30}};
// What 256 voices may cost at a small block, as a multiple of their cost at block 512.
constexpr double kGoalSmallBlock = 1.1;

// 256 held notes over the four parts, settled: of the initial sound, or (full) of the full
// voice, oscillators 2 and 3 and filter 2 on, the oscillators feeding both filters.
std::unique_ptr<cq7engine> goalEngine(std::vector<float>& buffer, float** out, int block, bool full = false)
{
    auto e = std::make_unique<cq7engine>();
    e->setRate(kGoalRate);
    e->update(4, kMultiNumberOfVoices, 1.0f);
    for (int p = 0; p < 4; ++p)
    {
        e->update(p, kRowPartActive, 1.0f / 128.0f);
        if (full)
            for (int row : {kRowOsc2Active, kRowOsc3Active, kRowF2Active})
                e->update(p, row, 1.0f / 128.0f);
        if (full)
            for (int row : {kRowOsc1Balance, kRowOsc2Balance, kRowOsc3Balance})
                e->update(p, row, 64.0f / 128.0f);
    }
    buffer.assign(size_t(8 * block), 0.0f);
    for (int c = 0; c < 8; ++c)
        out[c] = buffer.data() + c * block;
    for (int v = 0; v < kGoalVoices; ++v)
    {
        const uint8_t on[4] = {uint8_t(0x90 | (v & 3)), uint8_t(24 + (v / 4) % 96), 100, 0};
        e->sendmsg(0, on);
    }
    for (int i = 0; i < 8 * kGoalBlock / block; ++i)
        e->process(out, nullptr, block, nullptr);
    return e;
}

// The thread's own processor time, in nanoseconds: on a machine shared with other work, the
// time the thread was not running is no part of its share of a core.
double threadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Nanoseconds of processor time per call of work, the best of several runs of `calls` calls.
double bestNs(const std::function<void()>& work, int calls)
{
    double best = 1e30;
    for (int run = 0; run < 3; ++run)
    {
        const double t0 = threadNs();
        for (int i = 0; i < calls; ++i)
            work();
        best = std::min(best, (threadNs() - t0) / calls);
    }
    return best;
}

// A figure beside its goal, a miss marked.
const char* verdict(double figure, double goal)
{
    return goal <= 0.0 ? "" : figure <= goal ? "  met" : "  MISSED";
}

// 256 voices on every path the processor runs: the initial sound at each block size and the
// full voice at block 512, each beside its goal. Returns the engine of the initial sound at
// block 512 for the breakdown.
std::unique_ptr<cq7engine> reportPaths(std::vector<float>& buffer, float** out)
{
    constexpr int kSizes = int(std::size(kBlocks));
    std::vector<float> buffers[kSizes];
    float* outs[kSizes][8];
    std::unique_ptr<cq7engine> engines[kSizes];
    for (int b = 0; b < kSizes; ++b)
        engines[b] = goalEngine(buffers[b], outs[b], kBlocks[b]);
    std::vector<float> fullBuffer;
    float* fullOut[8];
    auto full = goalEngine(fullBuffer, fullOut, kGoalBlock, true);

    const cq7isa widest = cq7isaSupported();
    const cq7isa before = cq7isaPath();
    // Nanoseconds per 512 samples, each its best over turns of every path and size: the
    // machine's other load comes and goes. The first turn warms up and is not counted. A small
    // block's cost against block 512's is the median over the turns of the two measured in the
    // same turn, which a slow change of the machine's load moves least.
    constexpr int kTurns = 9;
    double initial[kIsaCount][kSizes];
    double turnNs[kIsaCount][kSizes][kTurns];
    double fullVoice[kIsaCount];
    double alone[kIsaCount];
    std::fill(&initial[0][0], &initial[0][0] + kIsaCount * kSizes, 1e30);
    std::fill(fullVoice, fullVoice + kIsaCount, 1e30);
    std::fill(alone, alone + kIsaCount, 1e30);
    for (int turn = 0; turn < kTurns; ++turn)
        for (int p = 0; p <= widest; ++p)
        {
            cq7isaChoose(cq7isa(p));
            const auto keep = [&](double& best, double t) { best = turn == 0 ? best : std::min(best, t); };
            for (int b = 0; b < kSizes; ++b)
            {
                cq7engine& e = *engines[b];
                float** o = outs[b];
                const int block = kBlocks[b];
                turnNs[p][b][turn] = bestNs([&] { for (int k = 0; k < kGoalBlock / block; ++k) e.process(o, nullptr, block, nullptr); }, 10);
                keep(initial[p][b], turnNs[p][b][turn]);
            }
            keep(fullVoice[p], bestNs([&] { full->process(fullOut, nullptr, kGoalBlock, nullptr); }, 10));
            cq7engine& e = *engines[kSizes - 1];
            e.voicesAlone = 1;
            keep(alone[p], bestNs([&] { e.process(outs[kSizes - 1], nullptr, kGoalBlock, nullptr); }, 10));
            e.voicesAlone = 0;
        }
    cq7isaChoose(before);

    const double blockNs = double(kGoalBlock) / double(kGoalRate) * 1e9;
    std::printf("\n%d voices at %.0f kHz on every path this processor runs (the widest: %s), shares of a core"
                " (the best turn's); a small block against block 512 is the median over the turns of the"
                " two timed in the same turn:\n",
                kGoalVoices, double(kGoalRate) / 1000.0, cq7isaName(widest));
    for (int p = 0; p <= widest; ++p)
    {
        const PathGoal& goal = kPathGoals[p];
        const double core = initial[p][kSizes - 1] / blockNs;
        const double perVoice = 1000.0 * fullVoice[p] / blockNs / kGoalVoices;
        std::printf("  %s:\n", cq7isaName(cq7isa(p)));
        if (goal.core > 0.0)
            std::printf("    initial sound, block 512: %.4f of a core (goal %.3f)%s\n", core, goal.core,
                        verdict(core, goal.core));
        else
            std::printf("    initial sound, block 512: %.4f of a core (no goal)\n", core);
        if (goal.fullPerVoice > 0.0)
            std::printf("    full voice, block 512:    %.3f thousandths of a core per voice (goal %.2f)%s\n",
                        perVoice, goal.fullPerVoice, verdict(perVoice, goal.fullPerVoice));
        else
            std::printf("    full voice, block 512:    %.3f thousandths of a core per voice (no goal)\n", perVoice);
        for (int b = 0; b < kSizes - 1; ++b)
        {
            double ratios[kTurns - 1];
            for (int turn = 1; turn < kTurns; ++turn)
                ratios[turn - 1] = turnNs[p][b][turn] / turnNs[p][kSizes - 1][turn];
            std::sort(std::begin(ratios), std::end(ratios));
            const double ratio = 0.5 * (ratios[(kTurns - 1) / 2 - 1] + ratios[(kTurns - 1) / 2]);
            std::printf("    initial sound, block %3d: %.4f of a core, %.2f times block 512 (goal %.1f)%s\n",
                        kBlocks[b], initial[p][b] / blockNs, ratio, kGoalSmallBlock,
                        kBlocks[b] <= 64 ? verdict(ratio, kGoalSmallBlock) : "");
        }
        std::printf("    each voice on its own (the reference the groups match), block 512: %.4f of a core\n",
                    alone[p] / blockNs);
    }
    buffer = std::move(buffers[kSizes - 1]);
    for (int c = 0; c < 8; ++c)
        out[c] = buffer.data() + c * kGoalBlock;
    return std::move(engines[kSizes - 1]);
}

void reportGoal()
{
    std::vector<float> buffer;
    float* out[8];
    auto e = reportPaths(buffer, out);

    // The voice's steps as the engine runs them (a group of voices through the block's chunks,
    // then the next group), each timed apart; then the oscillators and the noise once more in
    // the same place, to tell their share of the first step.
    // The steps run the voices' filters here: the groups' lanes give their states back first.
    e->voiceLanes.release();
    std::vector<cq7voice*> voices;
    for (cq7voice& v : e->voices)
        if (e->voiceActive(v))
            voices.push_back(&v);
    constexpr int kGroup = cq7filterlanes::kLanes;
    constexpr int kRounds = kGoalBlock / cq7voice::kChunk;
    enum Step
    {
        kBegin,
        kFilters,
        kAfter,
        kOscillators,
        kNoise,
        kSteps
    };
    // Each step's ticks in the quickest block, the one least disturbed by the machine's other
    // load.
    double ticks[kSteps] = {};
    double quickest = 1e300;
    auto filterStep = [](cq7voice* const* g, int n, int k)
    {
        cq7filter* group[kGroup];
        float* buffers[kGroup];
        int taken = 0;
        for (int i = 0; i < n; ++i)
        {
            cq7voice* v = g[i];
            if (v->filtersOff & (1u << k))
                continue;
            if (v->filter[k].prepare16(v->filterIn[k], &v->work[k == 0 ? kDstF1Cutoff : kDstF2Cutoff]))
            {
                group[taken] = &v->filter[k];
                buffers[taken++] = v->filterIn[k];
            }
        }
        cq7filterlanes::run16(group, buffers, taken);
    };
    // Flush-to-zero and denormals-are-zero, as the engine renders.
    const unsigned int mxcsr = _mm_getcsr();
    _mm_setcsr(mxcsr | 0x8040u);
    constexpr int kBlocks = 40;
    const auto c0 = std::chrono::steady_clock::now();
    const uint64_t r0 = __rdtsc();
    for (int block = 0; block < kBlocks; ++block)
    {
        double blockTicks[kSteps] = {};
        for (size_t first = 0; first < voices.size(); first += kGroup)
        {
            cq7voice* const* g = &voices[first];
            const int n = int(std::min(voices.size() - first, size_t(kGroup)));
            for (int r = 0; r < kRounds; ++r)
            {
                const uint64_t t0 = __rdtsc();
                for (int i = 0; i < n; ++i)
                    g[i]->begin16();
                const uint64_t t1 = __rdtsc();
                filterStep(g, n, 0);
                const uint64_t t2 = __rdtsc();
                for (int i = 0; i < n; ++i)
                    g[i]->between16();
                const uint64_t t3 = __rdtsc();
                filterStep(g, n, 1);
                const uint64_t t4 = __rdtsc();
                for (int i = 0; i < n; ++i)
                    g[i]->end16();
                const uint64_t t5 = __rdtsc();
                for (int i = 0; i < n; ++i)
                {
                    cq7voice* v = g[i];
                    v->osc[0].process16(v->obuf[0], &v->work[kDstO1Pitch], &v->work[kDstO1SubDiv]);
                    v->osc[2].process16(v->obuf[2], &v->work[kDstO3Pitch], nullptr);
                    v->osc[1].process16(v->obuf[1], &v->work[kDstO2Pitch], &v->work[kDstO2SubDiv]);
                }
                const uint64_t t6 = __rdtsc();
                for (int i = 0; i < n; ++i)
                    g[i]->noise.process16(g[i]->nbuf, 0.5f);
                const uint64_t t7 = __rdtsc();
                blockTicks[kBegin] += double(t1 - t0);
                blockTicks[kFilters] += double(t2 - t1) + double(t4 - t3);
                blockTicks[kAfter] += double(t3 - t2) + double(t5 - t4);
                blockTicks[kOscillators] += double(t6 - t5);
                blockTicks[kNoise] += double(t7 - t6);
            }
        }
        const double voiceTicks = blockTicks[kBegin] + blockTicks[kFilters] + blockTicks[kAfter];
        if (voiceTicks < quickest)
        {
            quickest = voiceTicks;
            std::copy(blockTicks, blockTicks + kSteps, ticks);
        }
    }
    const double totalTicks = double(__rdtsc() - r0);
    const double totalNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - c0).count();
    const double nsPerVoiceSample = totalNs / totalTicks / (double(voices.size()) * kGoalBlock);
    double share[kSteps];
    for (int k = 0; k < kSteps; ++k)
        share[k] = ticks[k] * nsPerVoiceSample;
    // The filters one voice at a time, for the lanes' gain.
    const double scalarFilters = [&]
    {
        double best = 1e300;
        for (int block = 0; block < 8; ++block)
        {
            uint64_t t = 0;
            for (cq7voice* v : voices)
                for (int r = 0; r < kRounds; ++r)
                {
                    const uint64_t t0 = __rdtsc();
                    for (int k = 0; k < 2; ++k)
                        v->filter[k].process16(v->filterIn[k], v->filterIn[k],
                                               &v->work[k == 0 ? kDstF1Cutoff : kDstF2Cutoff]);
                    t += __rdtsc() - t0;
                }
            best = std::min(best, double(t));
        }
        return best * totalNs / totalTicks / (double(voices.size()) * kGoalBlock);
    }();
    _mm_setcsr(mxcsr);

    const double perVoice = [&]
    {
        double best = 1e30;
        for (int turn = 0; turn < 5; ++turn)
            best = std::min(best, bestNs([&] { e->process(out, nullptr, kGoalBlock, nullptr); }, 10));
        return best / (double(kGoalVoices) * kGoalBlock);
    }();
    const bool noiseHeard = e->voices[0].work[kDstNoiseLevel] > 0.0f;
    const double voiceSteps = share[kBegin] + share[kFilters] + share[kAfter];
    std::printf("\nWhere a voice of the initial sound spends its time on the %s path, ns per voice-sample (%.2f in all):\n",
                cq7isaName(cq7isaPath()), perVoice);
    std::printf("  modulation per chunk and mixer   %6.2f\n",
                share[kBegin] - share[kOscillators] - (noiseHeard ? share[kNoise] : 0.0));
    std::printf("  oscillators                      %6.2f\n", share[kOscillators]);
    if (noiseHeard)
        std::printf("  noise                            %6.2f\n", share[kNoise]);
    else
        std::printf("  noise                              none (not heard; heard it would cost %.2f)\n",
                    share[kNoise]);
    std::printf("  filters in lanes                 %6.2f (one voice at a time: %.2f)\n", share[kFilters],
                scalarFilters);
    std::printf("  drive, panning and output        %6.2f\n", share[kAfter]);
    std::printf("  the rest (groups, engine)        %6.2f\n", perVoice - voiceSteps);
    if (perVoice < voiceSteps)
        std::printf("  (the steps took longer than the whole: the machine's other load changed between "
                    "the measurements; run again)\n");
}
} // namespace

int main(int argc, char** argv)
{
    if (const int failed = runBenchmarksWithGoals(argc, argv))
        return failed;
    reportGoal();
    return 0;
}
