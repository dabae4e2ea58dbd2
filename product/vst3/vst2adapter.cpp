#include "vst2adapter.h"

#include "viewadapter.h"

#include "audioeffect.h"
#include "morvaparametertables.h"

#include "pluginterfaces/base/ustring.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Texts of the VST 2.4 object are bytes; each becomes one UTF-16 unit.
void widen(const char* text, String128 out)
{
    size_t i = 0;
    for (; i + 1 < 128 && text[i]; ++i)
        out[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

// VST 3 wants a title on every parameter; a row the tables leave unnamed goes by its place.
void placeTitle(int32_t index, char* text, size_t size)
{
    if (index < kMultiOffset)
        std::snprintf(text, size, "Part %d Row %d", static_cast<int>(index / kNumPartParameters) + 1,
                      static_cast<int>(index % kNumPartParameters));
    else if (index < kNumProgramParameters)
        std::snprintf(text, size, "Multi Row %d", static_cast<int>(index - kMultiOffset));
    else
        std::snprintf(text, size, "Parameter %d", static_cast<int>(index));
}
} // namespace

thread_local VST2Adapter* VST2Adapter::processingAdapter = nullptr;

FUnknown* VST2Adapter::createInstance(void*)
{
    VST2Adapter* adapter = nullptr;
    try
    {
        adapter = new VST2Adapter();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    if (!adapter->getPlugInObject())
    {
        adapter->release();
        return nullptr;
    }
    return static_cast<IAudioProcessor*>(adapter);
}

VST2Adapter::VST2Adapter()
{
    object = host.GetPlugin().Load(&host);
    if (!object)
        return;
    effect = object->getAeffect();
    numInputs = std::clamp(effect->numInputs, 0, kMaxChannels);
    numOutputs = std::clamp(effect->numOutputs, 0, kMaxChannels);
    numParameters = std::clamp(effect->numParams, 0, kMaxParameters);
    inputPairs = numInputs / 2;
    outputPairs = numOutputs / 2;
    // Sized once: processing may come before initialize and never allocates.
    inputPointers.assign(static_cast<size_t>(numInputs), nullptr);
    outputPointers.assign(static_cast<size_t>(numOutputs), nullptr);
    // Until it is opened (which loads its bank) the object holds a fresh program, so what it
    // shows now is each row's default.
    defaults.assign(static_cast<size_t>(numParameters), 0.0f);
    reportedValues = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(numParameters));
    for (int32_t i = 0; i < numParameters; ++i)
    {
        const float value = effect->getParameter(effect, i);
        defaults[static_cast<size_t>(i)] = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
        reportedValues[i].store(defaults[static_cast<size_t>(i)], std::memory_order_relaxed);
    }
    // Only now: calls the object made while it was built found no main or edit host.
    host.SetMainHost(this);
    host.SetEditHost(this);
}

VST2Adapter::~VST2Adapter()
{
    host.SetMainHost(nullptr);
    host.SetEditHost(nullptr);
    if (object && opened)
    {
        try
        {
            object->close();
        }
        catch (...)
        {
        }
    }
    // The host, a member, suspends and deletes the object as it goes.
}

tresult PLUGIN_API VST2Adapter::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, IMidiMapping::iid, IMidiMapping)
    return SingleComponentEffect::queryInterface(iid, obj);
}

void VST2Adapter::openObject()
{
    if (opened || !effect)
        return;
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    opened = true;
}

tresult PLUGIN_API VST2Adapter::initialize(FUnknown* context)
{
    if (!effect)
        return kResultFalse;
    openObject();
    host.SetAsActiveGlobalVst2Host();
    const tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk)
        return result;
    registerBuses();
    registerParameters();
    // The host was told each parameter's declared default, not what the object loaded: that
    // goes out with the first block, as the object's own changes.
    takeObjectValues(false);
    // The factory bank the object loaded on opening is no change of the user's: the first idle
    // must neither mark the host's document modified nor ask it to read everything again.
    pendingRestart.store(0, std::memory_order_relaxed);
    pendingDirty.store(false, std::memory_order_relaxed);
    reportPending.store(true, std::memory_order_relaxed);
    return result;
}

void VST2Adapter::registerBuses()
{
    char name[32];
    String128 wide;
    if (numInputs >= 2)
        for (int64_t pair = 0; pair < inputPairs; ++pair)
        {
            std::snprintf(name, sizeof(name), "IN %d", static_cast<int>(pair + 1));
            widen(name, wide);
            addAudioInput(wide, SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
        }
    for (int64_t pair = 0; pair < outputPairs; ++pair)
    {
        std::snprintf(name, sizeof(name), "OUT %d", static_cast<int>(pair + 1));
        widen(name, wide);
        addAudioOutput(wide, SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    }
    widen("MIDI In", wide);
    addEventInput(wide, kMidiChannels, kMain, BusInfo::kDefaultActive);
}

void VST2Adapter::registerParameters()
{
    char title[256];
    char units[256];
    String128 wideTitle;
    String128 wideUnits;
    for (int32_t i = 0; i < numParameters; ++i)
    {
        std::memset(title, 0, sizeof(title));
        std::memset(units, 0, sizeof(units));
        effect->dispatcher(effect, effGetParamName, i, 0, title, 0.0f);
        effect->dispatcher(effect, effGetParamLabel, i, 0, units, 0.0f);
        title[sizeof(title) - 1] = 0;
        units[sizeof(units) - 1] = 0;
        // A row without a name is no control of the instrument: hosts leave it out of their lists.
        const bool named = title[0] != 0;
        if (!named)
            placeTitle(i, title, sizeof(title));
        widen(title, wideTitle);
        widen(units, wideUnits);
        const int32 flags = named ? ParameterInfo::kCanAutomate : ParameterInfo::kIsHidden;
        parameters.addParameter(wideTitle, wideUnits, 0, defaults[static_cast<size_t>(i)], flags,
                                static_cast<int32>(i), 0);
        // All the host is told of the value for now.
        reportedValues[i].store(defaults[static_cast<size_t>(i)], std::memory_order_relaxed);
    }
    String128 message;
    widen("message", message);
    String128 none;
    none[0] = 0;
    for (ParamID id = kMidiControllerFirstId; id <= kMidiControllerLastId; ++id)
        parameters.addParameter(message, none, 0, 0.0, ParameterInfo::kNoFlags, static_cast<int32>(id), 0);
}

tresult PLUGIN_API VST2Adapter::terminate()
{
    views.clear();
    return SingleComponentEffect::terminate();
}

// A host deactivates to stop the sound and reactivates to start afresh, with no note-offs for
// what sounded before: the object is suspended and resumed with it.
tresult PLUGIN_API VST2Adapter::setActive(TBool state)
{
    if (effect)
        effect->dispatcher(effect, effMainsChanged, 0, state ? 1 : 0, nullptr, 0.0f);
    return kResultOk;
}

tresult PLUGIN_API VST2Adapter::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts)
{
    return SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API VST2Adapter::setupProcessing(ProcessSetup& setup)
{
    if (!effect)
        return kResultFalse;
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    const auto rate = static_cast<float>(setup.sampleRate);
    maxBlock = std::clamp(setup.maxSamplesPerBlock, 1, kMaxBlockSize);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, rate);
    effect->dispatcher(effect, effSetBlockSize, 0, maxBlock, nullptr, 0.0f);
    openObject();
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    if (std::isfinite(rate) && rate > 0.0f)
        host.SetSampleRate(rate);
    // Buses or channels the host leaves out are served from here, never from last block's pointers.
    outputScratch.assign(static_cast<size_t>(numOutputs) * static_cast<size_t>(maxBlock), 0.0f);
    inputScratch.assign(static_cast<size_t>(numInputs) * static_cast<size_t>(maxBlock), 0.0f);
    return SingleComponentEffect::setupProcessing(setup);
}

// Only the controllers that have parameters: 130 would be a program change in the SDK's
// numbering and would land on the next channel's controller 0, so program changes from a
// VST 3 host's controller map do not arrive.
tresult PLUGIN_API VST2Adapter::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                            CtrlNumber midiControllerNumber, ParamID& id)
{
    if (busIndex != 0 || channel < 0 || channel >= kMidiChannels || midiControllerNumber < 0 ||
        midiControllerNumber >= kControllersPerChannel)
        return kResultFalse;
    id = kMidiControllerFirstId + static_cast<ParamID>(channel) * kControllersPerChannel +
         static_cast<ParamID>(midiControllerNumber);
    return kResultTrue;
}

tresult PLUGIN_API VST2Adapter::setParamNormalized(ParamID id, ParamValue value)
{
    if (!std::isfinite(value))
        return kResultFalse;
    return SingleComponentEffect::setParamNormalized(id, value);
}

// Where the object keeps a parameter in steps, the step it keeps for a normalized value
// (the lower one it reaches, as the object's own conversion takes it); the value otherwise.
VST2Adapter::ParamValue VST2Adapter::keptValue(ParamID id, ParamValue value)
{
    if (id >= static_cast<ParamID>(numParameters) || !std::isfinite(value))
        return value;
    VstParameterProperties properties{};
    if (effect->dispatcher(effect, effGetParameterProperties, static_cast<VstInt32>(id), 0, &properties,
                           0.0f) == 0)
        return value;
    // A step of a millionth or less is no step anyone sees.
    constexpr float kFinestStep = 1e-6f;
    double gaps = 0.0;
    if (properties.flags & kVstParameterIsSwitch)
        gaps = 1.0;
    else if ((properties.flags & kVstParameterUsesFloatStep) && std::isfinite(properties.stepFloat) &&
             properties.stepFloat > kFinestStep && properties.stepFloat <= 1.0f)
        gaps = std::round(1.0 / properties.stepFloat);
    if (gaps < 1.0)
        return value;
    const double steps = gaps + 1.0;
    return std::min(std::floor(std::clamp(value, 0.0, 1.0) * steps), gaps) / gaps;
}

// The normalized value with four decimals, as the SDK's default prints it, but in the
// same form whatever the host's locale, and the value the object keeps.
tresult PLUGIN_API VST2Adapter::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                      String128 string)
{
    if (!string || !getParameterObject(id) || !std::isfinite(valueNormalized))
        return kResultFalse;
    // The object keeps no value outside 0..1 (nor a negative zero).
    const ParamValue value = std::max(0.0, std::min(valueNormalized, 1.0));
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof(text) - 1, keptValue(id, value), std::chars_format::fixed, 4);
    if (error != std::errc())
        return kResultFalse;
    *end = 0;
    widen(text, string);
    return kResultTrue;
}

tresult PLUGIN_API VST2Adapter::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    if (!string || !getParameterObject(id))
        return kResultFalse;
    char text[128];
    size_t length = 0;
    for (; length + 1 < sizeof(text) && string[length]; ++length)
    {
        if (string[length] > 0x7F)
            return kResultFalse;
        text[length] = static_cast<char>(string[length]);
    }
    text[length] = 0;
    const char* begin = text;
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    const auto [end, error] = std::from_chars(begin, text + length, value);
    if (error != std::errc() || end == begin || !std::isfinite(value))
        return kResultFalse;
    // Text after the number ("0,5" typed on a comma locale, "0x8") is no value of ours: read
    // as its leading digits it would pass for another one.
    const char* rest = end;
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    if (*rest)
        return kResultFalse;
    valueNormalized = std::max(0.0, std::min(value, 1.0));
    return kResultTrue;
}

// A new view of the object's own editor on each request; only one of them is open at a time.
IPlugView* PLUGIN_API VST2Adapter::createView(FIDString name)
{
    if (!name || std::strcmp(name, ViewType::kEditor) != 0)
        return nullptr;
    try
    {
        return new ViewAdapter(this);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void VST2Adapter::editorAttached(EditorView* view)
{
    if (view)
        views.push_back(view);
}

void VST2Adapter::editorRemoved(EditorView* view)
{
    auto found = std::find(views.begin(), views.end(), view);
    if (found != views.end())
        views.erase(found);
}

bool VST2Adapter::isRegistered(long index)
{
    return index >= 0 && index <= static_cast<long>(kMidiControllerLastId) &&
           getParameterObject(static_cast<ParamID>(index)) != nullptr;
}

// An automation report. From the audio thread it waits for the end of the block, where it
// goes out as an output parameter change; the controller is the main thread's.
void VST2Adapter::SetHostParameter(long index, float value)
{
    if (processingAdapter == this)
    {
        reportPending.store(true, std::memory_order_relaxed);
        return;
    }
    if (!std::isfinite(value) || !isRegistered(index))
        return;
    const auto id = static_cast<ParamID>(index);
    setParamNormalized(id, value);
    performEdit(id, value);
    if (index < numParameters)
        reportedValues[index].store(value, std::memory_order_relaxed);
}

void VST2Adapter::takeObjectValues(bool told)
{
    for (int32_t i = 0; i < numParameters; ++i)
    {
        const float value = effect->getParameter(effect, i);
        if (!std::isfinite(value))
            continue;
        SingleComponentEffect::setParamNormalized(static_cast<ParamID>(i), value);
        if (told)
            reportedValues[i].store(value, std::memory_order_relaxed);
    }
}

// The object changed many values at once (a program change, an edit command): the controller
// takes them all at once, and the host is asked to read them again, without counting them as
// edits, on its next idle: the call the change came in may hold a lock of the host's that the
// host's answer to a restart waits for. A state the host gives it reads back by itself.
void VST2Adapter::UpdateParameters()
{
    if (!effect || !reportedValues)
        return;
    if (processingAdapter == this)
    {
        reportPending.store(true, std::memory_order_relaxed);
        return;
    }
    takeObjectValues(true);
    if (restoringStates.load(std::memory_order_acquire) > 0)
        return;
    // Names follow what the values choose (an effect slot's kind): both are read again.
    pendingRestart.fetch_or(kParamValuesChanged | kParamTitlesChanged, std::memory_order_relaxed);
    pendingDirty.store(true, std::memory_order_relaxed);
}

void VST2Adapter::refreshTitles()
{
    char title[256];
    String128 wideTitle;
    for (int32_t i = 0; i < numParameters; ++i)
    {
        Parameter* parameter = parameters.getParameter(static_cast<ParamID>(i));
        if (!parameter)
            continue;
        std::memset(title, 0, sizeof(title));
        effect->dispatcher(effect, effGetParamName, i, 0, title, 0.0f);
        title[sizeof(title) - 1] = 0;
        if (!title[0])
            placeTitle(i, title, sizeof(title));
        widen(title, wideTitle);
        std::memcpy(parameter->getInfo().title, wideTitle, sizeof(String128));
    }
}

void VST2Adapter::onIdle()
{
    if (!componentHandler)
        return;
    if (const int32 flags = pendingRestart.exchange(0, std::memory_order_relaxed))
    {
        if ((flags & kParamTitlesChanged) && effect)
            refreshTitles();
        componentHandler->restartComponent(flags);
    }
    if (pendingDirty.exchange(false, std::memory_order_relaxed))
        setDirty(true);
}

void VST2Adapter::HandleParameterMouseDown(long index, unsigned long)
{
    if (processingAdapter != this && isRegistered(index))
        beginEdit(static_cast<ParamID>(index));
}

void VST2Adapter::HandleParameterMouseDrag(long, unsigned long) {}

void VST2Adapter::HandleParameterMouseUp(long index, unsigned long)
{
    if (processingAdapter != this && isRegistered(index))
        endEdit(static_cast<ParamID>(index));
}
