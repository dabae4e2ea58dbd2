#include "cvst2host.h"

#include "iparameterlistener.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
// The list changes only on the main thread, under its lock; the audio path never reads it,
// since every plug-in made by a host names itself in its effect's host field.
std::mutex gHostListMutex;
std::vector<CVst2Host*> gvctpHosts;
std::atomic<CVst2Host*> pVst2Host{nullptr};
thread_local CVst2Host* gConstructingHost = nullptr;
thread_local CVst2Plugin* gConstructingPlugin = nullptr;
} // namespace

CVst2Host::ConstructionScope::ConstructionScope(CVst2Host* host, CVst2Plugin* plugin)
    : previousHost(gConstructingHost), previousPlugin(gConstructingPlugin)
{
    gConstructingHost = host;
    gConstructingPlugin = plugin;
}

CVst2Host::ConstructionScope::~ConstructionScope()
{
    gConstructingHost = previousHost;
    gConstructingPlugin = previousPlugin;
}

CVst2Host::CVst2Host()
{
    InitTimeInfo();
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
        // Every plug-in a host made names itself in its effect's host field.
        auto* owner = reinterpret_cast<CVst2Plugin*>(effect->resvd1);
        if (owner && owner->GetAEffect() == effect)
            host = owner->GetHost();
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

CVst2Plugin* CVst2Host::ListedPluginOf(AEffect* effect) const
{
    if (effect)
    {
        auto* owner = reinterpret_cast<CVst2Plugin*>(effect->resvd1);
        if (owner && owner != &plugin && owner->GetAEffect() == effect && owner->GetHost() == this)
            return owner;
        if (owner && owner->GetAEffect() == effect)
            return nullptr;
    }
    // A plug-in from disk calls while its entry runs, before its effect is known.
    if (gConstructingHost == this && gConstructingPlugin && gConstructingPlugin != &plugin)
        return gConstructingPlugin;
    return nullptr;
}

VstIntPtr CVst2Host::OnAudioMasterCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr,
                                           float opt)
{
    // The main and edit hosts speak for the embedded plug-in only: a listed plug-in's
    // parameter numbers mean nothing to them.
    CVst2Plugin* listed = ListedPluginOf(effect);
    IMainHost* main = listed ? nullptr : mainHost.load(std::memory_order_acquire);
    IEditHost* edit = listed ? nullptr : editHost.load(std::memory_order_acquire);
    switch (opcode)
    {
    case audioMasterAutomate:
        if (listed)
        {
            if (IParameterListener* listener = listed->GetParameterListener())
                listener->ParameterChanged(index, opt);
        }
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
    case audioMasterWantMidi:
        if (listed)
            listed->OnWantMidi();
        return 0;
    case audioMasterNeedIdle:
        if (listed)
            listed->OnNeedIdle();
        return 0;
    default:
        return 0;
    }
}
