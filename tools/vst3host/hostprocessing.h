#pragma once

// The host side of one processing call, as far as tests need it: parameter queues, an event
// list, a recording component handler and output buffers. Each object lives on the test's
// stack or in its fixture, so reference counting is a formality.

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class ParameterValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit ParameterValueQueue(Steinberg::Vst::ParamID id) : id(id) {}

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override
    {
        return static_cast<Steinberg::int32>(points.size());
    }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;

private:
    Steinberg::Vst::ParamID id;
};

class ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    Steinberg::int32 PLUGIN_API getParameterCount() override
    {
        return static_cast<Steinberg::int32>(queues.size());
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // A queue with one point, for the common case.
    void add(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value, Steinberg::int32 offset = 0);
    // The last point of the queue for id, or nullptr.
    const std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>* last(Steinberg::Vst::ParamID id) const;
    void clear() { queues.clear(); }

    std::vector<std::unique_ptr<ParameterValueQueue>> queues;
};

class EventList : public Steinberg::Vst::IEventList
{
public:
    Steinberg::int32 PLUGIN_API getEventCount() override
    {
        return static_cast<Steinberg::int32>(events.size());
    }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    void noteOn(Steinberg::int16 channel, Steinberg::int16 pitch, float velocity,
                Steinberg::int32 offset = 0);
    void noteOff(Steinberg::int16 channel, Steinberg::int16 pitch, Steinberg::int32 offset = 0);
    // The bytes stay the caller's and must outlive the list's use.
    void data(const Steinberg::uint8* bytes, Steinberg::uint32 size, Steinberg::int32 offset = 0);

    std::vector<Steinberg::Vst::Event> events;
};

// Records what the controller tells the host, in order, as "begin 5", "perform 5 0.5",
// "end 5", "restart 4", "dirty 1".
class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler,
                                  public Steinberg::Vst::IComponentHandler2
{
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API startGroupEdit() override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API finishGroupEdit() override { return Steinberg::kNotImplemented; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<std::string> calls;
    size_t performCount = 0;
};

// Stereo output buses of one block length and the process data that points at them.
class ProcessBuffers
{
public:
    ProcessBuffers(Steinberg::int32 outputBuses, Steinberg::int32 blockSize,
                   Steinberg::int32 channelsPerBus = 2);

    // Fills in the buses, the sample size and the block length; the lists are the caller's.
    Steinberg::Vst::ProcessData& data(Steinberg::int32 numSamples);
    float* channel(Steinberg::int32 bus, Steinberg::int32 channel);
    // The largest magnitude on a bus over the first numSamples.
    float peak(Steinberg::int32 bus, Steinberg::int32 numSamples) const;
    void fill(float value);

    Steinberg::int32 blockSize;
    std::vector<std::vector<float>> samples; // per channel, bus-major
    std::vector<std::vector<float*>> pointers;
    std::vector<Steinberg::Vst::AudioBusBuffers> buses;
    Steinberg::Vst::ProcessData processData;
};
