#include "hostprocessing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
template <typename Face> tresult answerFace(Face* self, const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual(iid, Face::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}
} // namespace

tresult PLUGIN_API ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kResultFalse;
    sampleOffset = points[static_cast<size_t>(index)].first;
    value = points[static_cast<size_t>(index)].second;
    return kResultOk;
}

tresult PLUGIN_API ParameterValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    index = getPointCount();
    points.emplace_back(sampleOffset, value);
    return kResultOk;
}

tresult PLUGIN_API ParameterValueQueue::queryInterface(const TUID iid, void** obj)
{
    return answerFace<IParamValueQueue>(this, iid, obj);
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return queues[static_cast<size_t>(index)].get();
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i]->getParameterId() == id)
        {
            index = static_cast<int32>(i);
            return queues[i].get();
        }
    index = getParameterCount();
    queues.push_back(std::make_unique<ParameterValueQueue>(id));
    return queues.back().get();
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj)
{
    return answerFace<IParameterChanges>(this, iid, obj);
}

void ParameterChanges::add(ParamID id, ParamValue value, int32 offset)
{
    int32 index = 0;
    int32 point = 0;
    addParameterData(id, index)->addPoint(offset, value, point);
}

const std::pair<int32, ParamValue>* ParameterChanges::last(ParamID id) const
{
    for (const auto& queue : queues)
        if (queue->getParameterId() == id && !queue->points.empty())
            return &queue->points.back();
    return nullptr;
}

tresult PLUGIN_API EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= getEventCount())
        return kResultFalse;
    e = events[static_cast<size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Event& e)
{
    events.push_back(e);
    return kResultOk;
}

tresult PLUGIN_API EventList::queryInterface(const TUID iid, void** obj)
{
    return answerFace<IEventList>(this, iid, obj);
}

void EventList::noteOn(int16 channel, int16 pitch, float velocity, int32 offset)
{
    Event e{};
    e.type = Event::kNoteOnEvent;
    e.sampleOffset = offset;
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    e.noteOn.noteId = -1;
    events.push_back(e);
}

void EventList::noteOff(int16 channel, int16 pitch, int32 offset)
{
    Event e{};
    e.type = Event::kNoteOffEvent;
    e.sampleOffset = offset;
    e.noteOff.channel = channel;
    e.noteOff.pitch = pitch;
    e.noteOff.noteId = -1;
    events.push_back(e);
}

void EventList::data(const uint8* bytes, uint32 size, int32 offset)
{
    Event e{};
    e.type = Event::kDataEvent;
    e.sampleOffset = offset;
    e.data.bytes = bytes;
    e.data.size = size;
    e.data.type = DataEvent::kMidiSysEx;
    events.push_back(e);
}

tresult PLUGIN_API RecordingComponentHandler::beginEdit(ParamID id)
{
    calls.push_back("begin " + std::to_string(id));
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(ParamID id, ParamValue valueNormalized)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "perform " << id << " " << valueNormalized;
    calls.push_back(text.str());
    ++performCount;
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::endEdit(ParamID id)
{
    calls.push_back("end " + std::to_string(id));
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(int32 flags)
{
    calls.push_back("restart " + std::to_string(flags));
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::setDirty(TBool state)
{
    calls.push_back("dirty " + std::to_string(state ? 1 : 0));
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::queryInterface(const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual(iid, IComponentHandler2::iid))
    {
        *obj = static_cast<IComponentHandler2*>(this);
        return kResultOk;
    }
    return answerFace<IComponentHandler>(this, iid, obj);
}

ProcessBuffers::ProcessBuffers(int32 outputBuses, int32 size, int32 channelsPerBus) : blockSize(size)
{
    samples.assign(static_cast<size_t>(outputBuses * channelsPerBus),
                   std::vector<float>(static_cast<size_t>(size)));
    pointers.resize(static_cast<size_t>(outputBuses));
    buses.resize(static_cast<size_t>(outputBuses));
    for (int32 bus = 0; bus < outputBuses; ++bus)
    {
        for (int32 c = 0; c < channelsPerBus; ++c)
            pointers[bus].push_back(samples[static_cast<size_t>(bus * channelsPerBus + c)].data());
        buses[bus] = AudioBusBuffers();
        buses[bus].numChannels = channelsPerBus;
        buses[bus].channelBuffers32 = pointers[bus].data();
        buses[bus].silenceFlags = ~uint64(0);
    }
}

ProcessData& ProcessBuffers::data(int32 numSamples)
{
    processData.processMode = kRealtime;
    processData.symbolicSampleSize = kSample32;
    processData.numSamples = numSamples;
    processData.numInputs = 0;
    processData.inputs = nullptr;
    processData.numOutputs = static_cast<int32>(buses.size());
    processData.outputs = buses.empty() ? nullptr : buses.data();
    return processData;
}

float* ProcessBuffers::channel(int32 bus, int32 c)
{
    return pointers[static_cast<size_t>(bus)][static_cast<size_t>(c)];
}

float ProcessBuffers::peak(int32 bus, int32 numSamples) const
{
    float largest = 0.0f;
    for (float* pointer : pointers[static_cast<size_t>(bus)])
        for (int32 i = 0; i < numSamples; ++i)
            largest = std::max(largest, std::fabs(pointer[i]));
    return largest;
}

void ProcessBuffers::fill(float value)
{
    for (auto& channelSamples : samples)
        std::fill(channelSamples.begin(), channelSamples.end(), value);
}
