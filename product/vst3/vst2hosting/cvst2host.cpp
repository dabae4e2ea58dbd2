#include "cvst2host.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
// The list changes only on the main thread, under its lock; the audio path never reads it,
// since every object made by a host carries that host in its effect's host field.
std::mutex gHostListMutex;
std::vector<CVst2Host*> gvctpHosts;
std::atomic<CVst2Host*> pVst2Host{nullptr};
thread_local CVst2Host* gConstructingHost = nullptr;

VstTimeInfo makeDefaultTimeInfo()
{
    VstTimeInfo info{};
    info.sampleRate = 44100.0;
    info.tempo = 120.0;
    info.timeSigNumerator = 4;
    info.timeSigDenominator = 4;
    info.smpteFrameRate = 25;
    info.flags = kVstTransportPlaying | kVstTempoValid;
    return info;
}
} // namespace

CVst2Host::ConstructionScope::ConstructionScope(CVst2Host* host) : previous(gConstructingHost)
{
    gConstructingHost = host;
}

CVst2Host::ConstructionScope::~ConstructionScope()
{
    gConstructingHost = previous;
}

CVst2Host::CVst2Host() : defaultTimeInfo(makeDefaultTimeInfo())
{
    std::lock_guard<std::mutex> lock(gHostListMutex);
    gvctpHosts.push_back(this);
    pVst2Host.store(this, std::memory_order_release);
}

CVst2Host::~CVst2Host()
{
    Reset();
    {
        std::lock_guard<std::mutex> lock(gHostListMutex);
        gvctpHosts.erase(std::remove(gvctpHosts.begin(), gvctpHosts.end(), this), gvctpHosts.end());
        CVst2Host* self = this;
        pVst2Host.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    }
    // Calls the object makes while it is suspended and deleted find no owner to report to.
    SetMainHost(nullptr);
    SetEditHost(nullptr);
    plugin.Unload();
}

void CVst2Host::SetAsActiveGlobalVst2Host()
{
    pVst2Host.store(this, std::memory_order_release);
}

void CVst2Host::SetSampleRate(float rate)
{
    sampleRate = rate;
    defaultTimeInfo.sampleRate = rate;
}

std::vector<CVst2Host*> CVst2Host::GetHosts()
{
    std::lock_guard<std::mutex> lock(gHostListMutex);
    return gvctpHosts;
}

CVst2Host* CVst2Host::GetActiveHost()
{
    return pVst2Host.load(std::memory_order_acquire);
}

VstIntPtr CVst2Host::AudioMasterCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void* ptr, float opt)
{
    CVst2Host* host = nullptr;
    if (effect)
    {
        auto* owner = reinterpret_cast<CVst2Host*>(effect->resvd1);
        if (owner && owner->plugin.GetAEffect() == effect)
            host = owner;
    }
    if (!host)
        host = gConstructingHost;
    if (!host)
        host = pVst2Host.load(std::memory_order_acquire);
    if (!host)
        return 0;
    try
    {
        return host->OnAudioMasterCallback(effect, opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        // Nothing may unwind into the plug-in object's C call.
        return 0;
    }
}

VstIntPtr CVst2Host::OnAudioMasterCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr,
                                           float opt)
{
    IMainHost* main = mainHost.load(std::memory_order_acquire);
    IEditHost* edit = editHost.load(std::memory_order_acquire);
    switch (opcode)
    {
    case audioMasterAutomate:
        if (main)
            main->SetHostParameter(index, opt);
        if (edit)
            edit->HandleParameterMouseDrag(index, 0);
        return 0;
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetTime:
    {
        VstTimeInfo* info = timeInfoOverride.load(std::memory_order_acquire);
        return reinterpret_cast<VstIntPtr>(info ? info : &defaultTimeInfo);
    }
    case audioMasterGetProductString:
        if (ptr)
            std::memcpy(ptr, kProductString, sizeof(kProductString));
        return 0;
    case audioMasterUpdateDisplay:
        if (!main)
            return 0;
        main->UpdateParameters();
        return 1;
    case audioMasterBeginEdit:
        if (edit)
            edit->HandleParameterMouseDown(index, 0);
        return 0;
    case audioMasterEndEdit:
        if (edit)
            edit->HandleParameterMouseUp(index, 0);
        return 0;
    default:
        // Want-MIDI and need-idle concern plug-ins loaded from disk, which this host has none of.
        return 0;
    }
}
