// What the instrument's plug-in object costs around the engine: making an instance, its
// memory, a program change on the audio thread and a flood of mapped controllers.

#include "morva.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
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

// Settings and library folders of the benchmark's own, away from the user's.
struct PrivateHome
{
    PrivateHome()
    {
        char pattern[] = "/tmp/morva-bench-XXXXXX";
        if (mkdtemp(pattern))
            root = pattern;
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            setenv(variable, (root / variable).c_str(), 1);
    }
    ~PrivateHome() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

PrivateHome& home()
{
    static PrivateHome instance;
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
                    morva->getProgramWithNumber(n)->setValueReal(part * 501 + row, 1.0f);
                    morva->getProgramWithNumber(n)->setValueReal(part * 501 + row + 1, 5.0f);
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
} // namespace

BENCHMARK_MAIN();
