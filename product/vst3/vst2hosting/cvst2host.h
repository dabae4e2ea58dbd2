#pragma once

#include "aeffectx.h"
#include "cvst2plugin.h"
#include "iedithost.h"
#include "imainhost.h"

#include <atomic>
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

    // Plug-ins loaded from disk belong to the hosting library's list, which this binding
    // does not use; there is nothing to reset here.
    virtual void Reset() {}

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

    // The live hosts in order of construction (a copy), and the active one.
    static std::vector<CVst2Host*> GetHosts();
    static CVst2Host* GetActiveHost();

private:
    friend class CVst2Plugin;

    // Marks the host whose plug-in object is being made on this thread.
    class ConstructionScope
    {
    public:
        explicit ConstructionScope(CVst2Host* host);
        ~ConstructionScope();

    private:
        CVst2Host* previous;
    };

    CVst2Plugin plugin;
    float sampleRate = -1.0f;
    VstTimeInfo defaultTimeInfo{};
    std::atomic<VstTimeInfo*> timeInfoOverride{nullptr};
    std::atomic<IMainHost*> mainHost{nullptr};
    std::atomic<IEditHost*> editHost{nullptr};
};
