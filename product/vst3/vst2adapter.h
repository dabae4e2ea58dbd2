#pragma once

// The VST 3 face of the instrument: a single-component effect that hosts the VST 2.4 plug-in
// object in-process and turns every VST 3 call into calls on it, and its audioMaster
// reports back into VST 3 controller calls.

#include "cvst2host.h"
#include "iedithost.h"
#include "imainhost.h"
#include "singlecomponenteffect.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <atomic>
#include <memory>
#include <vector>

class AudioEffect;

class VST2Adapter : public Steinberg::Vst::SingleComponentEffect,
                    public Steinberg::Vst::IMidiMapping,
                    public IMainHost,
                    public IEditHost
{
public:
    using tresult = Steinberg::tresult;
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;

    static constexpr ParamID kMidiControllerFirstId = 11150;
    static constexpr int32_t kControllersPerChannel = 130; // 0-127, 128 pressure, 129 pitch bend
    static constexpr int32_t kMidiChannels = 8;
    static constexpr ParamID kMidiControllerLastId =
        kMidiControllerFirstId + kMidiChannels * kControllersPerChannel - 1;
    static constexpr uint32_t kTimeInfoFlagMask = 0xBF0E;
    // Longer blocks are split; hosts announce their largest block in setupProcessing.
    static constexpr int32_t kMaxBlockSize = 1 << 16;
    // The plug-in's channels and parameters, bounded so they stay clear of the controller ids.
    static constexpr int32_t kMaxChannels = 64;
    static constexpr int32_t kMaxParameters = static_cast<int32_t>(kMidiControllerFirstId);

    // The factory's create function: a new adapter through its audio-processor face, or
    // null when the plug-in object cannot be made.
    static Steinberg::FUnknown* createInstance(void* context);

    VST2Adapter();
    ~VST2Adapter() override;

    AudioEffect* getPlugInObject() const { return object; }
    CVst2Host& getHost() { return host; }
    // On the host's main thread, from its run loop or a view's idle timer, outside any call of
    // the host's: tells the host what the object changed since, once.
    void onIdle();

    // IPluginBase
    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    tresult PLUGIN_API terminate() SMTG_OVERRIDE;

    // IEditController
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                             Steinberg::Vst::String128 string) SMTG_OVERRIDE;
    tresult PLUGIN_API getParamValueByString(ParamID id, Steinberg::Vst::TChar* string,
                                             ParamValue& valueNormalized) SMTG_OVERRIDE;
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) SMTG_OVERRIDE;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) SMTG_OVERRIDE;
    void editorAttached(Steinberg::Vst::EditorView* view) SMTG_OVERRIDE;
    void editorRemoved(Steinberg::Vst::EditorView* view) SMTG_OVERRIDE;

    // IComponent; one state serves the component and the controller.
    tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
    tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                          Steinberg::Vst::SpeakerArrangement* outputs,
                                          Steinberg::int32 numOuts) SMTG_OVERRIDE;
    tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) SMTG_OVERRIDE;
    tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;

    // IMidiMapping: channels 0-7 of the event bus, controllers 0-129.
    tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                   Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                   ParamID& id) SMTG_OVERRIDE;

    // IMainHost
    void SetHostParameter(long index, float value) override;
    void UpdateParameters() override;
    // The parameters' titles as the object names its rows now.
    void refreshTitles();
    // IEditHost
    void HandleParameterMouseDown(long index, unsigned long flags) override;
    void HandleParameterMouseDrag(long index, unsigned long flags) override;
    void HandleParameterMouseUp(long index, unsigned long flags) override;

    OBJ_METHODS(VST2Adapter, Steinberg::Vst::SingleComponentEffect)
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    REFCOUNT_METHODS(Steinberg::Vst::SingleComponentEffect)

private:
    void openObject();
    void registerBuses();
    void registerParameters();
    void deliverMidi(const uint8_t bytes[4], int32_t deltaFrames);
    void fillTimeInfo(const Steinberg::Vst::ProcessContext& context);
    // Moves the time record on by the frames of a piece of a longer block.
    void advanceTimeInfo(int32_t frames);
    void applyParameterChanges(Steinberg::Vst::IParameterChanges& changes, int32_t total, int32_t start,
                               int32_t length, bool first, bool last);
    void applyEvents(Steinberg::Vst::IEventList& events, int32_t total, int32_t start, int32_t length,
                     bool last);
    void mapBuffers(Steinberg::Vst::ProcessData& data, int32_t start, int32_t length);
    void reportParameterChanges(Steinberg::Vst::IParameterChanges* changes);
    void silenceOutputs(Steinberg::Vst::ProcessData& data);
    bool isRegistered(long index);
    // The controller takes every value of the object; `told` when the host learns them too, so
    // that none goes out to it as a change of the object's own.
    void takeObjectValues(bool told);
    // The normalized value the object keeps for one the host gives, where it keeps steps.
    ParamValue keptValue(ParamID id, ParamValue value);

    // The adapter whose process call runs on this thread, if any: reports the object makes
    // from there must not call into the host's controller.
    static thread_local VST2Adapter* processingAdapter;

    AudioEffect* object = nullptr;
    AEffect* effect = nullptr;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    int64_t inputPairs = 0;
    int64_t outputPairs = 0;
    bool opened = false;
    CVst2Host host;
    VstTimeInfo timeInfo{};
    std::vector<Steinberg::Vst::EditorView*> views;

    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    int32_t numParameters = 0;
    int32_t maxBlock = 0;
    std::vector<float> outputScratch; // numOutputs blocks of maxBlock samples
    std::vector<float> inputScratch;  // zeroed, numInputs blocks
    // The last value of each plug-in parameter the controller was told, so changes the
    // object makes on the audio thread go out as output parameter changes.
    std::unique_ptr<std::atomic<float>[]> reportedValues;
    // Each plug-in parameter's default, as the object showed it before it was opened.
    std::vector<float> defaults;
    std::atomic<bool> reportPending{false};
    // setState calls under way, from any host threads: the host learns the values from the
    // state it gives.
    std::atomic<int32_t> restoringStates{0};
    // What the host is to hear on the next idle: restart flags, and that the state changed.
    std::atomic<Steinberg::int32> pendingRestart{0};
    std::atomic<bool> pendingDirty{false};
};
