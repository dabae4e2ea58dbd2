#pragma once

#include "aeffectx.h"
#include "iplugin.h"
#include "vst2bundle.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class AudioEffect;
class CVst2Host;
class IParameterListener;

// A hosted VST 2.4 plug-in. The binding's embedded one is the plug-in object made by the
// product's own entry with the host's audioMaster, owned here and suspended and deleted with
// this object; the hosting library's others are loaded from disk through their entry.
class CVst2Plugin : public IPlugin
{
public:
    static constexpr size_t kTextSize = 256;
    static constexpr long kMaxEvents = 300;
    // An entry whose counts exceed these is not taken for a plug-in.
    static constexpr VstInt32 kMaxParameters = 1 << 16;
    static constexpr VstInt32 kMaxPrograms = 1 << 16;
    static constexpr VstInt32 kMaxChannels = 256;
    static constexpr const char* kUnnamedEffect = "varazi_ver_ivad";

    // One entry of a plug-in's input or output port list.
    struct SPortDefinition
    {
        VstPinProperties properties;
        int channels;
    };

    CVst2Plugin();
    ~CVst2Plugin() override;

    // Makes a new plug-in object for the host, replacing any earlier one; null when no
    // host is given or the object cannot be made.
    AudioEffect* Load(CVst2Host* host);
    // Loads a plug-in from the absolute path of its module or bundle. False, with the reason
    // in GetLoadError(), for anything that is not a VST 2.4 plug-in with sane counts.
    bool Load(const char* path, CVst2Host* host);
    const std::string& GetLoadError() const { return loadError; }

    AudioEffect* GetObject() const { return object; }
    AEffect* GetAEffect() const { return effect; }
    CVst2Host* GetHost() const { return host; }
    const char* GetEffectName() const { return effectName; }
    const char* GetVendorString() const { return vendorString; }
    const char* GetProductString() const { return productString; }
    long GetUniqueID() const { return uniqueID; }
    long GetVersion() const { return version; }
    const std::vector<SPortDefinition>& GetInputPorts() const { return inputPorts; }
    const std::vector<SPortDefinition>& GetOutputPorts() const { return outputPorts; }
    bool WantsMidi() const { return wantsMidi.load(std::memory_order_relaxed); }
    // Set when the plug-in threw out of a call; it is not asked to render again.
    bool HasFailed() const { return failed.load(std::memory_order_relaxed); }

    // Suspends and releases the plug-in, whichever way it was made.
    void Unload();
    void FreeLib();

    // audioMaster requests of a listed plug-in.
    void OnWantMidi();
    void OnNeedIdle() { needsIdle.store(true, std::memory_order_relaxed); }
    void SetParameterListener(IParameterListener* listener) { parameterListener.store(listener); }
    IParameterListener* GetParameterListener() const { return parameterListener.load(); }

    // IPlugin
    using IPlugin::GetState;
    using IPlugin::ProcessEvents;
    void ProcessEvents(VstEvents* events);
    void ProcessEvents(const std::vector<SMidiMsg>& messages) override;
    void ProcessEvents(long count, const unsigned long* messages, const unsigned long* offsets = nullptr) override;
    bool Process(float** channels, long frames, long inputMapLength, const long* inputMap, long outputMapLength,
                 const long* outputMap) override;
    float** Process(long frames, long& outputCount) override;
    float** Process();
    void Process(float** inputs, float** outputs, long frames);
    const char* GetName() override { return effectName; }
    bool Initialize(long blockSize, float sampleRate) override;
    int GetState() const override { return state; }
    long GetNumParameters() const override { return numParameters; }
    void SetParameter(long index, float value) override;
    float GetParameter(long index) override;
    const char* GetParameterDisplay(long index) override;
    const char* GetParameterName(long index) override;
    const char* GetParameterLabel(long index) override;
    long GetNumPrograms() const override { return numPrograms; }
    long GetProgram() override;
    void SetProgram(long index) override;
    const char* GetProgramNameByIndex(long index) override;
    long GetNumMidiPrograms() override;
    long GetNumMidiCategories() override;
    const char* GetMidiCategory(long index) override;
    const char* GetMidiProgram(long index) override;
    intptr_t VendorSpecific(bool& handled, long index, intptr_t value, void* ptr, float opt) override;
    const void* GetState(long& size) override;
    bool SetState(const void* data, long size) override;
    bool OpenEditor(void* window, bool& resizable, long& titleHeight, long& x, long& y, long& width,
                    long& height) override;
    void CloseEditor() override;
    void Idle() override;
    bool HasEditor() const override;
    bool GetChannels(long& inputs, long& outputs) const override;

    void EffectIdle();
    // The editor in the given window; on Linux the X11 window id, passed as the pointer.
    bool OpenEditor(void* window);
    bool GetEditorSize(long& x, long& y, long& width, long& height);

    // Bank chunks (the program's chunk is the state).
    long GetChunkSize();
    const void* GetChunk();
    bool SetChunk(const void* data, long size);
    bool GotChunk() const;
    // The bank chunk and its size from one request; null with size 0 when there is none.
    const void* GetChunk(long& size);

    // .fxp and .fxb images in the published layout, every field big-endian.
    long GetPresetHeaderSize() const;
    long GetBankHeaderSize() const;
    long GetPresetSize();
    long GetBankSize();
    // With a path the image goes to that file; otherwise into the buffer, which must hold
    // capacity bytes. Answers the image's size, -1 on failure.
    long SavePreset(const char* path, void* buffer = nullptr, long capacity = 0);
    bool ReadPreset(const char* path, const void* buffer = nullptr, long size = 0);
    bool WriteBank(const char* path);
    bool ReadBank(const char* path);

private:
    void ReadText(VstInt32 opcode, char* text);
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);
    bool Callable() const { return effect && !failed.load(std::memory_order_relaxed); }
    // The plug-in's text for an index below count; empty otherwise.
    const char* AskText(VstInt32 opcode, long index, long count);
    std::string CurrentProgramName();
    void ReadPorts(VstInt32 opcode, long channelCount, std::vector<SPortDefinition>& ports);
    void FillEvent(long slot, const unsigned char* bytes, VstInt32 deltaFrames);
    void SendEvents(long count);
    bool MakePresetImage(std::vector<uint8_t>& image);
    // Whether the image is a whole preset of this plug-in, before any of it is used.
    bool CheckPresetImage(const uint8_t* data, size_t size) const;
    void ApplyPresetImage(const uint8_t* data, size_t size);
    void Forget();

    AudioEffect* object = nullptr;
    AEffect* effect = nullptr;
    CVst2Host* host = nullptr;
    std::unique_ptr<Vst2Bundle> bundle;
    std::string loadError;
    int state = kConstructed;
    bool opened = false;
    float sampleRate = -1.0f;
    long numInputs = 0;
    long numOutputs = 0;
    long numParameters = 0;
    long numPrograms = 0;
    long uniqueID = 0;
    long version = 0;
    std::atomic<bool> wantsMidi{false};
    std::atomic<bool> askedForMidi{false};
    std::atomic<bool> needsIdle{false};
    std::atomic<bool> failed{false};
    std::atomic<IParameterListener*> parameterListener{nullptr};
    std::vector<SPortDefinition> inputPorts;
    std::vector<SPortDefinition> outputPorts;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    std::vector<VstMidiEvent> eventBlocks;
    // A VstEvents record with room for every event block.
    std::vector<VstIntPtr> eventList;
    std::vector<float> parameterState;
    char effectName[kTextSize] = {};
    char vendorString[kTextSize] = {};
    char productString[kTextSize] = {};
    // Plug-ins often write past the documented lengths, so the last answer has room to spare.
    char text[4 * kTextSize] = {};
};
