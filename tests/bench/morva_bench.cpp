// What the instrument's plug-in object costs around the engine: making an instance, its
// memory, a program change on the audio thread, a flood of mapped controllers and a flood
// of parameter changes from another thread.

#include "benchhome.h"
#include "morva.h"

#include "benchgoals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
VstTimeInfo hostTime{};

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterGetTime)
        return reinterpret_cast<VstIntPtr>(&hostTime);
    return 0;
}

PrivateHome& home()
{
    static PrivateHome instance("morva-bench");
    return instance;
}

long residentKilobytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes;
}

std::unique_ptr<Morva> startedInstance()
{
    home();
    hostTime.sampleRate = 48000.0;
    hostTime.tempo = 120.0;
    auto morva = std::make_unique<Morva>(host);
    morva->dispatcher(effOpen, 0, 0, nullptr, 0.0f);
    morva->dispatcher(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    morva->dispatcher(effSetBlockSize, 0, 256, nullptr, 0.0f);
    morva->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    return morva;
}

void processEvents(Morva& morva, std::vector<VstMidiEvent>& midi)
{
    std::vector<char> storage(sizeof(VstEvents) + midi.size() * sizeof(VstEvent*));
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = VstInt32(midi.size());
    for (size_t i = 0; i < midi.size(); ++i)
        events->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    morva.dispatcher(effProcessEvents, 0, 0, events, 0.0f);
}

VstMidiEvent midi(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 delta = 0)
{
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.deltaFrames = delta;
    event.midiData[0] = char(status);
    event.midiData[1] = char(data1);
    event.midiData[2] = char(data2);
    return event;
}

void BM_MakeAndOpenAnInstance(benchmark::State& state)
{
    const long before = residentKilobytes();
    long grown = 0;
    for (auto _ : state)
    {
        auto morva = startedInstance();
        grown = residentKilobytes() - before;
        benchmark::DoNotOptimize(morva.get());
    }
    state.counters["resident_MB"] = double(grown) / 1024.0;
}
BENCHMARK(BM_MakeAndOpenAnInstance)->Unit(benchmark::kMillisecond)->Iterations(5);

// A program change arriving as MIDI: the engine is reloaded inside the block. With 1, every
// program has a reverb in both slots of every part, and notes sound between the changes.
void BM_ProgramChangeOnTheAudioThread(benchmark::State& state)
{
    auto morva = startedInstance();
    if (state.range(0) != 0)
        for (int32_t n = 0; n < 128; ++n)
            for (int64_t part = 0; part < 4; ++part)
                for (int64_t row : {142, 159})
                {
                    morva->getProgramWithNumber(n)->setValueReal(part * kNumPartParameters + row, 1.0f);
                    morva->getProgramWithNumber(n)->setValueReal(part * kNumPartParameters + row + 1, 5.0f);
                }
    std::vector<std::vector<float>> buffers(8, std::vector<float>(256));
    float* outputs[8];
    for (int i = 0; i < 8; ++i)
        outputs[i] = buffers[size_t(i)].data();
    std::vector<VstMidiEvent> change = {midi(0xC0, 0, 0)};
    std::vector<VstMidiEvent> note = {midi(0x94, 60, 100)};
    int program = 0;
    for (auto _ : state)
    {
        change[0].midiData[1] = char(program++ % 128);
        processEvents(*morva, change);
        morva->getAeffect()->processReplacing(morva->getAeffect(), nullptr, outputs, 256);
        state.PauseTiming();
        processEvents(*morva, note);
        morva->getAeffect()->processReplacing(morva->getAeffect(), nullptr, outputs, 256);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProgramChangeOnTheAudioThread)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A block of 256 samples carrying n mapped controllers while 16 notes sound.
void BM_ControllerFlood(benchmark::State& state)
{
    auto morva = startedInstance();
    std::vector<std::vector<float>> buffers(8, std::vector<float>(256));
    float* outputs[8];
    for (int i = 0; i < 8; ++i)
        outputs[i] = buffers[size_t(i)].data();
    std::vector<VstMidiEvent> notes;
    for (int n = 0; n < 16; ++n)
        notes.push_back(midi(0x90, uint8_t(48 + n), 100));
    processEvents(*morva, notes);
    std::vector<VstMidiEvent> flood;
    for (int64_t i = 0; i < state.range(0); ++i)
        flood.push_back(midi(0xB0, 74, uint8_t(i % 128), VstInt32(i * 256 / state.range(0))));
    for (auto _ : state)
    {
        processEvents(*morva, flood);
        morva->getAeffect()->processReplacing(morva->getAeffect(), nullptr, outputs, 256);
    }
    state.counters["controllers"] = double(state.range(0));
}
BENCHMARK(BM_ControllerFlood)->Arg(0)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

// Blocks of 256 samples at 48 kHz while 8 notes sound in every part, of the full 256 voices,
// and another thread changes every part value, over and over, as fast as it can (all but the
// rows that stop the notes). Flood 1 sends each row its own value again, so the sound stays
// and only the hand-over costs; flood 2 sends random values, so the sound itself changes
// and may cost more to render. Goal: no block takes longer than the 5.33 ms it plays
// (late_blocks 0, slowest_ms at most a block's 5.33 ms). Each block's wall time is counted beside the
// audio thread's own processor time in it, which a busy machine's scheduling leaves out: a
// block late by the wall but not by the processor (late_cpu_blocks) was preempted, not slow.
// slowest_cpu_ms is the most processor time a block took; wall_ms and cpu_ms the means.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_BlocksUnderAParameterFlood(benchmark::State& state)
{
    auto morva = startedInstance();
    morva->setParameter(VstInt32(kMultiOffset + kMultiNumberOfVoices), 1.0f);
    for (int64_t part = 0; part < 4; ++part)
        morva->setParameter(VstInt32(part * kNumPartParameters + kRowPartActive), 1.0f);
    std::vector<std::vector<float>> buffers(8, std::vector<float>(256));
    float* outputs[8];
    for (int i = 0; i < 8; ++i)
        outputs[i] = buffers[size_t(i)].data();
    std::vector<VstMidiEvent> notes;
    for (int channel = 0; channel < 4; ++channel)
        for (int n = 0; n < 8; ++n)
            notes.push_back(midi(uint8_t(0x90 + channel), uint8_t(48 + n), 100));
    std::vector<VstInt32> indexes;
    for (int64_t part = 0; part < 4; ++part)
        for (int64_t row = 0; row < 501; ++row)
            if (row != kRowAllocation && row != kRowUnisonoVoices && row != kRowPartActive)
                indexes.push_back(VstInt32(part * kNumPartParameters + row));
    AEffect* effect = morva->getAeffect();

    const int64_t flood = state.range(0);
    std::atomic<bool> flooding{flood != 0};
    std::atomic<long> calls{0};
    std::thread flooder(
        [&]
        {
            uint32_t seed = 1;
            long n = 0;
            while (flooding.load(std::memory_order_relaxed))
                for (VstInt32 index : indexes)
                {
                    seed = seed * 1664525u + 1013904223u;
                    morva->setParameter(index, flood == 1 ? morva->getParameter(index)
                                                          : float(seed >> 8) / float(1u << 24));
                    ++n;
                }
            calls = n;
        });
    const double goal = 256.0 / 48000.0;
    double slowest = 0.0;
    double slowestCpu = 0.0;
    double wallTotal = 0.0;
    double cpuTotal = 0.0;
    long late = 0;
    long lateCpu = 0;
    long blocks = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // The notes again now and then: the flood's envelopes may have ended them.
        if (blocks % 64 == 0)
            processEvents(*morva, notes);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadSeconds();
        effect->processReplacing(effect, nullptr, outputs, 256);
        const double cpu = threadSeconds() - cpuStart;
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        slowestCpu = std::max(slowestCpu, cpu);
        slowest = std::max(slowest, took);
        wallTotal += took;
        cpuTotal += cpu;
        late += took > goal ? 1 : 0;
        lateCpu += cpu > goal ? 1 : 0;
        ++blocks;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    flooding = false;
    flooder.join();
    state.counters["slowest_ms"] = slowest * 1000.0;
    state.counters["slowest_cpu_ms"] = slowestCpu * 1000.0;
    state.counters["late_blocks"] = double(late);
    state.counters["late_cpu_blocks"] = double(lateCpu);
    state.counters["wall_ms"] = blocks > 0 ? wallTotal * 1000.0 / double(blocks) : 0.0;
    state.counters["cpu_ms"] = blocks > 0 ? cpuTotal * 1000.0 / double(blocks) : 0.0;
    state.counters["blocks"] = double(blocks);
    state.counters["changes_per_s"] = seconds > 0.0 ? double(calls.load()) / seconds : 0.0;
}
BENCHMARK(BM_BlocksUnderAParameterFlood)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A validator's sweep: every host parameter set once through the VST 2.4 entry on the host's
// main thread, with the editor closed (0) or open (1). The calls alone count in us_per_call
// (goal with the editor open: at most 2 us); the open editor then idles once, as a host's
// timer would, and what that idle takes to show the sweep is idle_ms.
void BM_SettingEveryParameterThroughTheHostEntry(benchmark::State& state)
{
    auto morva = startedInstance();
    AEffect* effect = morva->getAeffect();
    const bool editorOpen = state.range(0) != 0;
    if (editorOpen)
        effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0.0f);
    const VstInt32 count = effect->numParams;
    uint32_t seed = 1;
    long sweeps = 0;
    double callSeconds = 0;
    double idleSeconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (VstInt32 index = 0; index < count; ++index)
        {
            seed = seed * 1664525u + 1013904223u;
            effect->setParameter(effect, index, float(seed >> 8) / float(1u << 24));
        }
        const auto called = std::chrono::steady_clock::now();
        if (editorOpen)
            effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
        callSeconds += std::chrono::duration<double>(called - start).count();
        idleSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - called).count();
        ++sweeps;
    }
    if (editorOpen)
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    state.counters["us_per_call"] = sweeps ? callSeconds * 1e6 / double(sweeps * count) : 0.0;
    state.counters["idle_ms"] = sweeps ? idleSeconds * 1e3 / double(sweeps) : 0.0;
}
BENCHMARK(BM_SettingEveryParameterThroughTheHostEntry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithGoals(argc, argv,
                                  {
                                      {"BM_BlocksUnderAParameterFlood", "slowest_ms", 256.0 / 48.0, "ms"},
                                      {"BM_BlocksUnderAParameterFlood", "late_blocks", 0.0, "blocks"},
                                      {"BM_SettingEveryParameterThroughTheHostEntry/1", "us_per_call", 2.0, "us"},
                                  });
}
