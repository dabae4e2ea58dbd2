#pragma once

#include "aeffectx.h"
#include "cvst2plugin.h"
#include "iedithost.h"
#include "imainhost.h"
#include "smidimsg.h"

#include <atomic>
#include <memory>
#include <vector>

// The in-process VST 2.4 host of one plug-in object: its audioMaster answers automation,
// time, display and gesture requests and forwards the edit-related ones to the main and
// edit hosts.
class CVst2Host
{
public:
    static constexpr char kProductString[16] = "QuzVst3Vst2Host";

    CVst2Host();
    virtual ~CVst2Host();
    CVst2Host(const CVst2Host&) = delete;
    CVst2Host& operator=(const CVst2Host&) = delete;

    // Loads a plug-in from the absolute path of its module or bundle into the list and,
    // once the buffer size and rate are set, initializes it; null when either fails.
    virtual CVst2Plugin* LoadPlugin(const char* path);
    // Deletes every listed plug-in.
    virtual void Reset();

    // The audioMaster given to the plug-in object. A call finds its host through the
    // effect's host field, during construction through the host being loaded on this
    // thread, and otherwise through the active host.
    static VstIntPtr AudioMasterCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void* ptr, float opt);
    VstIntPtr OnAudioMasterCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                    void* ptr, float opt);
    void SetAsActiveGlobalVst2Host();

    CVst2Plugin& GetPlugin() { return plugin; }
    void SetMainHost(IMainHost* host) { mainHost.store(host, std::memory_order_release); }
    void SetEditHost(IEditHost* host) { editHost.store(host, std::memory_order_release); }
    // The record answered to time requests instead of the default; null for the default.
    void SetTimeInfoOverride(VstTimeInfo* info) { timeInfoOverride.store(info, std::memory_order_release); }
    // Also the default record's rate, so time requests before the first block are right.
    void SetSampleRate(float rate);
    const VstTimeInfo& GetDefaultTimeInfo() const { return defaultTimeInfo; }

    // The list of plug-ins loaded from disk. It changes on the main thread only, never while
    // ProcessEvents or Process runs.
    bool ClosePlugin(CVst2Plugin* listed);
    void ProcessEvents(const std::vector<SMidiMsg>& messages);
    bool InitPlugin();
    void SetBufferSize(long size) { bufferSize = size; }
    // Above 0 it becomes the default record's tempo, marked valid; otherwise the mark goes.
    void SetTempo(float tempo);
    long GetEffectIndex(const AEffect* effect) const;
    // Idle time for the listed plug-ins that asked for it.
    void Process();
    void InitTimeInfo();
    long GetPluginCount() const { return static_cast<long>(plugins.size()); }
    CVst2Plugin* GetListedPlugin(long index) const;
    // The plug-in LoadPlugin made last, while it lives.
    static CVst2Plugin* GetLastLoadedPlugin();
    static void ForgetLastLoadedPlugin(const CVst2Plugin* plugin);

    // The live hosts in order of construction (a copy), and the active one.
    static std::vector<CVst2Host*> GetHosts();
    static CVst2Host* GetActiveHost();

private:
    friend class CVst2Plugin;

    // Marks the host and plug-in whose object is being made on this thread.
    class ConstructionScope
    {
    public:
        ConstructionScope(CVst2Host* host, CVst2Plugin* plugin);
        ~ConstructionScope();

    private:
        CVst2Host* previousHost;
        CVst2Plugin* previousPlugin;
    };

    // The listed plug-in a call comes from; null for the embedded one and strangers.
    CVst2Plugin* ListedPluginOf(AEffect* effect) const;

    CVst2Plugin plugin;
    std::vector<std::unique_ptr<CVst2Plugin>> plugins;
    long bufferSize = -1;
    float sampleRate = -1.0f;
    float tempo = 0.0f;
    VstTimeInfo defaultTimeInfo{};
    std::atomic<VstTimeInfo*> timeInfoOverride{nullptr};
    std::atomic<IMainHost*> mainHost{nullptr};
    std::atomic<IEditHost*> editHost{nullptr};
};
