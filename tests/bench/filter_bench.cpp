// Filter cost per sample: each voice filter type (with and without frequency modulation, and
// with a cutoff that moves every chunk as modulation makes it), and the equalizer, one band
// and a part's eight.

#include "cq7filter.h"
#include "cq7filterlanes.h"
#include "cq7glb.h"
#include "cq7tables.h"
#include "cresonator.h"
#include "morvaparameterrows.h"
#include "morvaparametertables.h"
#include "morvavocabulary.h"

#include "benchgoals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// Each type (0..9), with frequency modulation or a moving cutoff; registered by the type's name below.
void BM_Filter(benchmark::State& state, int type, bool fm, bool moving)
{
    const auto glb = std::make_unique<cq7glb>();
    glb->setRate(48000.0f);
    const auto filter = std::make_unique<cq7filter>();
    filter->setglb(glb.get());
    uint8_t bytes[2] = {1, uint8_t(type)};
    filter->init(bytes + 1);
    const Input input;
    const float source = 0.01f;
    filter->fmSource = &source;
    filter->fmOn = fm;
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

// A filter type as the editor names it ("24dB LP"), with no spaces, for a benchmark's name.
std::string filterTypeName(int type)
{
    std::string name = kTextList[kProgramPartParameter[kRowF1Type].converterIndex + type];
    for (char& c : name)
        c = c == ' ' ? '_' : c;
    return name;
}

// Each type with a still and a moving cutoff; the types with frequency modulation with it.
[[maybe_unused]] const bool kFilterBenchmarks = [] {
    for (int type = 0; type < 10; ++type)
    {
        const std::string name = "BM_Filter/" + filterTypeName(type);
        benchmark::RegisterBenchmark((name + "/still").c_str(), BM_Filter, type, false, false);
        benchmark::RegisterBenchmark((name + "/moving").c_str(), BM_Filter, type, false, true);
        if (type == 0 || type % 2 == 1)
            benchmark::RegisterBenchmark((name + "/fm").c_str(), BM_Filter, type, true, false);
    }
    return true;
}();

// A group's filters in kept lanes, as the voices run them: `voices` voices' first filters
// (24 dB low-pass, the initial sound's), and with `both` their second filters beside them, as
// a voice whose filters run in parallel has them, in one call or (apart) in one call each.
void BM_FilterLanes(benchmark::State& state, int voices, bool both, bool apart)
{
    const auto glb = std::make_unique<cq7glb>();
    glb->setRate(48000.0f);
    std::vector<cq7filter> filters(size_t(2 * voices));
    std::vector<float> buffers(size_t(2 * voices) * 16);
    cq7filter* f[2][cq7filterlanes::kLanes];
    float* b[2][cq7filterlanes::kLanes];
    uint8_t bytes[2] = {1, 0};
    for (int k = 0; k < 2 * voices; ++k)
    {
        cq7filter& filter = filters[size_t(k)];
        filter.setglb(glb.get());
        filter.init(bytes + 1);
        float params[3] = {0.2f + 0.01f * float(k), 0.3f, 0.0f};
        filter.calcCoefficients(params);
        f[k / voices][k % voices] = &filter;
        b[k / voices][k % voices] = buffers.data() + 16 * k;
    }
    const Input input;
    cq7filterlanes::Kept kept[2];
    for (auto _ : state)
    {
        for (int k = 0; k < 2 * voices; ++k)
            std::memcpy(b[k / voices][k % voices], input.buffer, sizeof input.buffer);
        if (!both)
            cq7filterlanes::run16(kept[0], f[0], b[0], voices);
        else if (apart)
        {
            cq7filterlanes::run16(kept[0], f[0], b[0], voices);
            cq7filterlanes::run16(kept[1], f[1], b[1], voices);
        }
        else
            cq7filterlanes::run16(kept[0], f[0], b[0], voices, kept[1], f[1], b[1], voices);
        benchmark::DoNotOptimize(buffers.data());
    }
    perSample(state, 16 * voices * (both ? 2 : 1));
}
[[maybe_unused]] const bool kFilterLaneBenchmarks = [] {
    for (int voices : {8, 16})
    {
        const std::string name = "BM_FilterLanes/voices:" + std::to_string(voices);
        benchmark::RegisterBenchmark((name + "/first").c_str(), BM_FilterLanes, voices, false, false);
        benchmark::RegisterBenchmark((name + "/both_apart").c_str(), BM_FilterLanes, voices, true, true);
        benchmark::RegisterBenchmark((name + "/both_together").c_str(), BM_FilterLanes, voices, true, false);
    }
    return true;
}();

// One equalizer band per sample; registered by the type's name below.
void BM_EqBand(benchmark::State& state, int type, int block)
{
    CResonator band;
    band.setSampleRate(48000.0f);
    band.setType(type);
    band.setCutoffNormals(20.0f, 20000.0f);
    band.setValueNormalized(CResonator::kGain, 0.7f);
    band.setCoeff(0.5f, 0.4f);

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

struct EqType
{
    int type;
    const char* name;
};
constexpr EqType kEqTypes[] = {{CResonator::kLowPass, "low_pass"},
                               {CResonator::kLowShelf, "low_shelf"},
                               {CResonator::kHighShelf, "high_shelf"},
                               {CResonator::kPeak, "peak"}};

[[maybe_unused]] const bool kEqBandBenchmarks = [] {
    for (const EqType& eq : kEqTypes)
    {
        if (eq.type == CResonator::kLowPass)
            continue; // a part's bands are shelves and peaks
        for (int block : {16, 64, 512})
            benchmark::RegisterBenchmark((std::string("BM_EqBand/") + eq.name + "/block:" + std::to_string(block)).c_str(),
                                         BM_EqBand, eq.type, block);
    }
    return true;
}();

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
void BM_EqCoefficients(benchmark::State& state, int type)
{
    CResonator band;
    band.setSampleRate(48000.0f);
    band.setType(type);
    float v = 0.0f;
    for (auto _ : state)
    {
        v = v > 0.99f ? 0.0f : v + 0.001f;
        band.setCoeff(v, 0.3f);
        benchmark::DoNotOptimize(band.b0);
    }
}
[[maybe_unused]] const bool kEqCoefficientBenchmarks = [] {
    for (const EqType& eq : kEqTypes)
        benchmark::RegisterBenchmark((std::string("BM_EqCoefficients/") + eq.name).c_str(), BM_EqCoefficients,
                                     eq.type);
    return true;
}();
} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithGoals(argc, argv);
}
