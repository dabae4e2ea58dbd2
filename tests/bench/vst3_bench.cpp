// The VST 3 binding's cost on top of the plug-in object: the bundle loaded from disk, beside
// the VST 2.4 module driven directly.

#include "hostprocessing.h"
#include "vst2host.h"
#include "vst3module.h"

#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include "benchgoals.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr int32 kBlock = 64;

// One instance of the bundle's class, set up for blocks of kBlock samples.
class Bundle
{
public:
    Bundle()
    {
        if (!module.load(MORVA_BUNDLE_PATH))
            return;
        PClassInfo info{};
        module.getFactory()->getClassInfo(0, &info);
        std::memcpy(cid, info.cid, sizeof(TUID));
        component = create();
        if (!component)
            return;
        component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
        ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
        processor->setupProcessing(setup);
        component->setActive(true);
        processor->setProcessing(true);
    }
    ~Bundle()
    {
        if (processor)
            processor->release();
        destroy(component);
    }

    IComponent* create()
    {
        TUID iid;
        IComponent::iid.toTUID(iid);
        void* made = nullptr;
        if (module.getFactory()->createInstance(reinterpret_cast<FIDString>(cid),
                                                reinterpret_cast<FIDString>(iid), &made) != kResultOk)
            return nullptr;
        auto* instance = static_cast<IComponent*>(made);
        instance->initialize(&hostApplication);
        return instance;
    }
    static void destroy(IComponent* c)
    {
        if (!c)
            return;
        c->terminate();
        c->release();
    }

    HostApplication hostApplication;
    Vst3Module module;
    TUID cid{};
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
};

void BM_DirectVst2Block(benchmark::State& state)
{
    Vst2Host host;
    if (!host.load(MORVA_MODULE_PATH))
    {
        state.SkipWithError("cannot load Morva.so");
        return;
    }
    host.start(48000.0f, kBlock);
    AEffect* effect = host.getEffect();
    std::vector<std::vector<float>> outputs(static_cast<size_t>(effect->numOutputs),
                                            std::vector<float>(kBlock));
    std::vector<float*> pointers;
    for (auto& channel : outputs)
        pointers.push_back(channel.data());
    for (auto _ : state)
    {
        effect->processReplacing(effect, nullptr, pointers.data(), kBlock);
        benchmark::DoNotOptimize(outputs[0][0]);
    }
    host.stop();
}
BENCHMARK(BM_DirectVst2Block);

void BM_AdapterBlock(benchmark::State& state)
{
    Bundle bundle;
    if (!bundle.processor)
    {
        state.SkipWithError("cannot load Morva.vst3");
        return;
    }
    ProcessBuffers buffers(4, kBlock);
    ProcessContext context{};
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
    for (auto _ : state)
    {
        ProcessData& data = buffers.data(kBlock);
        data.processContext = &context;
        bundle.processor->process(data);
        benchmark::DoNotOptimize(buffers.samples[0][0]);
    }
}
BENCHMARK(BM_AdapterBlock);

// A busy block: 100 parameter changes, 100 controller changes and 100 notes.
void BM_AdapterBusyBlock(benchmark::State& state)
{
    Bundle bundle;
    if (!bundle.processor)
    {
        state.SkipWithError("cannot load Morva.vst3");
        return;
    }
    ProcessBuffers buffers(4, kBlock);
    ParameterChanges changes;
    EventList events;
    for (int32 i = 0; i < 100; ++i)
    {
        changes.add(static_cast<ParamID>(i), (i % 10) / 10.0, i % kBlock);
        changes.add(static_cast<ParamID>(11150 + i), (i % 7) / 7.0, i % kBlock);
        events.noteOn(static_cast<int16>(i % 4), static_cast<int16>(36 + i % 48), 0.7f, i % kBlock);
    }
    for (auto _ : state)
    {
        ProcessData& data = buffers.data(kBlock);
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        bundle.processor->process(data);
        benchmark::DoNotOptimize(buffers.samples[0][0]);
    }
}
BENCHMARK(BM_AdapterBusyBlock);

void BM_CreateAndInitialize(benchmark::State& state)
{
    Bundle bundle;
    for (auto _ : state)
        Bundle::destroy(bundle.create());
}
BENCHMARK(BM_CreateAndInitialize)->Unit(benchmark::kMillisecond);

void BM_GetState(benchmark::State& state)
{
    Bundle bundle;
    for (auto _ : state)
    {
        MemoryStream stream;
        bundle.component->getState(&stream);
        benchmark::DoNotOptimize(stream.getSize());
    }
}
BENCHMARK(BM_GetState)->Unit(benchmark::kMicrosecond);

void BM_SetState(benchmark::State& state)
{
    Bundle bundle;
    MemoryStream saved;
    bundle.component->getState(&saved);
    for (auto _ : state)
    {
        saved.seek(0, IBStream::kIBSeekSet, nullptr);
        benchmark::DoNotOptimize(bundle.component->setState(&saved));
    }
}
BENCHMARK(BM_SetState)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithGoals(argc, argv);
}
