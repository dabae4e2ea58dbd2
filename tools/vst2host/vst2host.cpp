#include "vst2host.h"

#include <dlfcn.h>

#include <cstring>

namespace
{
using EntryProc = AEffect* (*)(audioMasterCallback);

// The plug-in calls back before its entry has returned the effect, so the host being
// loaded is found here until the effect can carry it.
thread_local Vst2Host* loadingHost = nullptr;
} // namespace

Vst2Host::Vst2Host()
{
    timeInfo.sampleRate = 44100.0;
    timeInfo.tempo = 120.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid;
}

Vst2Host::~Vst2Host()
{
    unload();
}

bool Vst2Host::load(const std::string& path)
{
    unload();
    error.clear();
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
    {
        const char* reason = dlerror();
        error = reason ? reason : "cannot load " + path;
        return false;
    }
    auto entry = reinterpret_cast<EntryProc>(dlsym(module, "VSTPluginMain"));
    if (!entry)
        entry = reinterpret_cast<EntryProc>(dlsym(module, "main"));
    if (!entry)
    {
        error = path + " has no VST 2.4 entry";
        unload();
        return false;
    }
    loadingHost = this;
    effect = entry(&Vst2Host::hostCallback);
    loadingHost = nullptr;
    if (!effect)
    {
        error = path + " made no instance";
        unload();
        return false;
    }
    if (effect->magic != kEffectMagic)
    {
        error = path + " answered an object without the VST magic";
        effect = nullptr;
        unload();
        return false;
    }
    effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    return true;
}

void Vst2Host::unload()
{
    if (effect)
    {
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        effect = nullptr;
    }
    if (module)
    {
        dlclose(module);
        module = nullptr;
    }
}

bool Vst2Host::hasEntry(const char* name) const
{
    return module && dlsym(module, name) != nullptr;
}

VstIntPtr Vst2Host::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect ? effect->dispatcher(effect, opcode, index, value, ptr, opt) : 0;
}

std::string Vst2Host::getString(VstInt32 opcode, VstInt32 index, size_t size)
{
    // Plug-ins often write past the documented lengths, so the buffer is generous.
    std::vector<char> text(size + 256, 0);
    dispatch(opcode, index, 0, text.data());
    text.back() = 0;
    return text.data();
}

VstInt32 Vst2Host::canDo(const char* text)
{
    return static_cast<VstInt32>(dispatch(effCanDo, 0, 0, const_cast<char*>(text)));
}

void Vst2Host::start(float sampleRate, VstInt32 blockSize)
{
    // The plug-in asks for time info on its audio thread: recording that must not allocate.
    calls.reserve(calls.size() + 65536);
    timeInfo.sampleRate = sampleRate;
    if (timeInfo.tempo <= 0.0)
        timeInfo.tempo = 120.0;
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
}

void Vst2Host::stop()
{
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
}

VstMidiEvent Vst2Host::midiEvent(unsigned char status, unsigned char data1, unsigned char data2,
                                VstInt32 deltaFrames)
{
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}

void Vst2Host::sendMidi(const std::vector<VstMidiEvent>& events)
{
    if (!effect || events.empty())
        return;
    // VstEvents ends in a two-pointer array that hosts extend in place.
    std::vector<char> storage(sizeof(VstEvents) + events.size() * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<VstInt32>(events.size());
    list->reserved = 0;
    VstEvent** slots = list->events; // past the declared two, within the storage made for them
    for (size_t i = 0; i < events.size(); ++i)
        slots[i] = reinterpret_cast<VstEvent*>(const_cast<VstMidiEvent*>(&events[i]));
    dispatch(effProcessEvents, 0, 0, list);
}

std::vector<std::vector<float>> Vst2Host::process(VstInt32 sampleFrames)
{
    std::vector<std::vector<float>> outputs;
    if (!effect || sampleFrames <= 0)
        return outputs;
    std::vector<std::vector<float>> inputs(static_cast<size_t>(effect->numInputs),
                                           std::vector<float>(static_cast<size_t>(sampleFrames), 0.0f));
    outputs.assign(static_cast<size_t>(effect->numOutputs), std::vector<float>(static_cast<size_t>(sampleFrames), 0.0f));
    std::vector<float*> inputPointers, outputPointers;
    for (auto& channel : inputs)
        inputPointers.push_back(channel.data());
    for (auto& channel : outputs)
        outputPointers.push_back(channel.data());
    effect->processReplacing(effect, inputPointers.data(), outputPointers.data(), sampleFrames);
    timeInfo.samplePos += sampleFrames;
    timeInfo.ppqPos += sampleFrames / timeInfo.sampleRate * timeInfo.tempo / 60.0;
    return outputs;
}

VstIntPtr Vst2Host::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt)
{
    Vst2Host* host = effect && effect->resvd1 ? reinterpret_cast<Vst2Host*>(effect->resvd1) : loadingHost;
    if (!host)
        return opcode == audioMasterVersion ? kVstVersion : 0;
    return host->answer(opcode, index, value, ptr, opt);
}

VstIntPtr Vst2Host::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    calls.push_back({opcode, index, value, opt});
    switch (opcode)
    {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetTime:
        return reinterpret_cast<VstIntPtr>(&timeInfo);
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(timeInfo.sampleRate);
    case audioMasterGetCurrentProcessLevel:
        return 0;
    case audioMasterCanDo:
        if (ptr)
        {
            const char* text = static_cast<const char*>(ptr);
            for (const char* supported : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "sizeWindow"})
            {
                if (std::strcmp(text, supported) == 0)
                    return 1;
            }
        }
        return 0;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        if (ptr)
            std::strcpy(static_cast<char*>(ptr), "Morva VST host");
        return ptr ? 1 : 0;
    case audioMasterGetVendorVersion:
        return 1;
    default:
        return 0;
    }
}
