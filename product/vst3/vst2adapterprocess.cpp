// One processing block: the host's time, parameter changes, events and buffers become the
// plug-in object's time record, parameter calls, MIDI events and channel pointers.

#include "midiconversion.h"
#include "vst2adapter.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Offsets from the host are held inside the block, so nothing is sent outside it.
int32_t clampOffset(int32_t offset, int32_t total)
{
    // Checked first because std::clamp needs its low bound no higher than its high one, and an
    // empty block would give -1 as the high one. With a total of 512, an offset of 600 becomes 511
    // and -3 becomes 0.
    return total <= 0 ? 0 : std::clamp(offset, 0, total - 1);
}

// The last piece has no upper bound, so an offset of 0 in an empty block still matches although
// its length is 0. Elsewhere the half-open range puts each offset in exactly one piece.
bool inPiece(int32_t at, int32_t start, int32_t length, bool last)
{
    return at >= start && (last || at < start + length);
}
} // namespace

// The offset counts from the start of the current piece, not of the host's block. One event goes
// out per call, so the object gets events in the order the callers walk them, not sorted by
// offset.
void VST2Adapter::deliverMidi(const uint8_t bytes[4], int32_t deltaFrames)
{
    VstMidiEvent midi{};
    midi.type = kVstMidiType;
    midi.byteSize = sizeof(VstMidiEvent);
    midi.deltaFrames = deltaFrames;
    std::memcpy(midi.midiData, bytes, 4);
    // Both records live on this stack frame, so the pointer in the list is good only until the
    // dispatcher call returns.
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&midi);
    effect->dispatcher(effect, effProcessEvents, 0, 0, &list, 0.0f);
}

void VST2Adapter::fillTimeInfo(const ProcessContext& context)
{
    // The comparison is written so that NaN fails it too. The rate of the setup comes next, then
    // 44100, so the record ends up with a finite rate above zero, which advanceTimeInfo divides
    // by.
    double rate = context.sampleRate;
    // The engine divides by the rate it reads here.
    if (!(std::isfinite(rate) && rate > 0.0))
        rate = processSetup.sampleRate > 0.0 && std::isfinite(processSetup.sampleRate)
                   ? processSetup.sampleRate
                   : 44100.0;
    timeInfo.samplePos = static_cast<double>(context.projectTimeSamples);
    timeInfo.sampleRate = rate;
    timeInfo.nanoSeconds = static_cast<double>(context.systemTime);
    timeInfo.ppqPos = context.projectTimeMusic;
    timeInfo.tempo = context.tempo;
    timeInfo.barStartPos = context.barPositionMusic;
    timeInfo.cycleStartPos = context.cycleStartMusic;
    timeInfo.cycleEndPos = context.cycleEndMusic;
    timeInfo.timeSigNumerator = context.timeSigNumerator;
    timeInfo.timeSigDenominator = context.timeSigDenominator;
    timeInfo.smpteOffset = 0;
    timeInfo.smpteFrameRate = 0;
    timeInfo.samplesToNextClock = context.samplesToNextClock;
    // State bits outside the mask are dropped. The mask fits in 16 bits, so the cast cannot give a
    // negative value.
    timeInfo.flags = static_cast<VstInt32>(context.state & kTimeInfoFlagMask);
}

// Needs fillTimeInfo to have run for this block. 24000 frames at 48000 Hz are half a second:
// nanoSeconds grows by 5e8 and, at a tempo of 120, ppqPos by 1 quarter note.
void VST2Adapter::advanceTimeInfo(int32_t frames)
{
    const double seconds = static_cast<double>(frames) / timeInfo.sampleRate;
    timeInfo.samplePos += static_cast<double>(frames);
    timeInfo.nanoSeconds += seconds * 1e9;
    // Without a usable tempo the musical position stays where it is, rather than turning into NaN
    // or running backwards.
    if (std::isfinite(timeInfo.tempo) && timeInfo.tempo > 0.0)
        timeInfo.ppqPos += seconds * timeInfo.tempo / 60.0;
}

// Only the last point of each queue counts. Plug-in parameters are set once, at the start
// of the block; controller parameters become MIDI at their point's offset.
void VST2Adapter::applyParameterChanges(IParameterChanges& changes, int32_t total, int32_t start,
                                        int32_t length, bool first, bool last)
{
    const int32 count = changes.getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        IParamValueQueue* queue = changes.getParameterData(i);
        if (!queue)
            continue;
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue value = 0.0;
        // One bad queue is skipped on its own; the rest of the changes still apply. Infinity and
        // NaN are dropped here, before the clamp.
        if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk || !std::isfinite(value))
            continue;
        value = MidiConversion::clampUnit(value);
        const ParamID id = queue->getParameterId();
        if (id < static_cast<ParamID>(numParameters))
        {
            // Every piece walks the same queues again, so without this test a split block would
            // set the value once per piece and overwrite what the object had changed in between.
            if (first)
            {
                effect->setParameter(effect, static_cast<VstInt32>(id), static_cast<float>(value));
                // Noting the host's own value keeps reportParameterChanges from echoing it. If the
                // object keeps a different one, the two differ and the next report carries it.
                reportedValues[id].store(static_cast<float>(value), std::memory_order_relaxed);
            }
            continue;
        }
        // This also keeps the subtraction below from wrapping, as ids are unsigned. What passes
        // gives a k of 0 to 1039.
        if (id < kMidiControllerFirstId || id > kMidiControllerLastId)
            continue;
        const int32_t at = clampOffset(offset, total);
        if (!inPiece(at, start, length, last))
            continue;
        // Each channel owns 130 consecutive ids. Id 11281 gives k = 131, so channel 1 and
        // controller 1, and the message starts with the bytes 0xB1 and 1.
        const auto k = static_cast<int32_t>(id - kMidiControllerFirstId);
        const auto channel = static_cast<uint8_t>(k / kControllersPerChannel);
        const int32_t number = k % kControllersPerChannel;
        uint8_t bytes[4] = {};
        if (number < 128)
        {
            bytes[0] = static_cast<uint8_t>(0xB0 + channel);
            bytes[1] = static_cast<uint8_t>(number);
            bytes[2] = MidiConversion::toData7(value);
        }
        else if (number == 128)
        {
            bytes[0] = static_cast<uint8_t>(0xD0 + channel);
            bytes[1] = MidiConversion::toData7(value);
        }
        else
        {
            // The 14 bits are split with the low seven first, as MIDI sends them: 8192, the
            // centre, becomes 0 and then 64.
            const uint16_t bend = MidiConversion::toData14(value);
            bytes[0] = static_cast<uint8_t>(0xE0 + channel);
            bytes[1] = static_cast<uint8_t>(bend & 0x7F);
            bytes[2] = static_cast<uint8_t>(bend >> 7);
        }
        deliverMidi(bytes, at - start);
    }
}

// Runs after applyParameterChanges for the same piece, so controller messages reach the object
// before the notes, even where a note has the earlier offset.
void VST2Adapter::applyEvents(IEventList& events, int32_t total, int32_t start, int32_t length, bool last)
{
    const int32 count = events.getEventCount();
    for (int32 i = 0; i < count; ++i)
    {
        Event event{};
        if (events.getEvent(i, event) != kResultOk)
            continue;
        uint8_t bytes[4] = {};
        switch (event.type)
        {
        case Event::kNoteOnEvent:
            // A pitch outside 0 to 127 would set the top bit of a data byte, so the event is
            // dropped. The continue leaves the switch and goes on with the next event.
            if (event.noteOn.pitch < 0 || event.noteOn.pitch > 127)
                continue;
            bytes[0] = static_cast<uint8_t>(0x90 | (event.noteOn.channel & 0x0F));
            bytes[1] = static_cast<uint8_t>(event.noteOn.pitch);
            bytes[2] = MidiConversion::toNoteOnVelocity(event.noteOn.velocity);
            break;
        case Event::kNoteOffEvent:
            if (event.noteOff.pitch < 0 || event.noteOff.pitch > 127)
                continue;
            bytes[0] = static_cast<uint8_t>(0x80 | (event.noteOff.channel & 0x0F));
            bytes[1] = static_cast<uint8_t>(event.noteOff.pitch);
            break;
        case Event::kDataEvent:
            if (!event.data.bytes)
                continue;
            // The minimum keeps the copy inside the four-byte array; a shorter message leaves the
            // remaining bytes zero.
            std::memcpy(bytes, event.data.bytes, std::min<uint32>(event.data.size, 4));
            break;
        default:
            continue;
        }
        const int32_t at = clampOffset(event.sampleOffset, total);
        if (inPiece(at, start, length, last))
            deliverMidi(bytes, at - start);
    }
}

// Each of the object's channels gets the host's buffer where the host has one, and
// scratch of the block's length otherwise.
void VST2Adapter::mapBuffers(ProcessData& data, int32_t start, int32_t length)
{
    const auto block = static_cast<size_t>(maxBlock);
    for (int32_t channel = 0; channel < numOutputs; ++channel)
    {
        // Channels sit on the buses in pairs: channel 5 is the second channel of bus 2. A missing
        // bus, buffer array or channel pointer leads to scratch.
        const int32_t bus = channel / 2;
        float* pointer = nullptr;
        if (bus < outputPairs && data.outputs && bus < data.numOutputs)
        {
            const AudioBusBuffers& buffers = data.outputs[bus];
            if (buffers.channelBuffers32 && channel % 2 < buffers.numChannels)
                pointer = buffers.channelBuffers32[channel % 2];
        }
        // Host buffers span the whole block and need the piece's start added. Scratch holds only
        // maxBlock samples per channel and is used again from its beginning by each piece.
        outputPointers[channel] = pointer ? pointer + start : outputScratch.data() + channel * block;
    }
    for (int32_t channel = 0; channel < numInputs; ++channel)
    {
        const int32_t bus = channel / 2;
        float* pointer = nullptr;
        if (bus < inputPairs && data.inputs && bus < data.numInputs)
        {
            const AudioBusBuffers& buffers = data.inputs[bus];
            if (buffers.channelBuffers32 && channel % 2 < buffers.numChannels)
                pointer = buffers.channelBuffers32[channel % 2];
        }
        if (!pointer)
        {
            pointer = inputScratch.data() + channel * block;
            // Zeroed for every piece, so an unconnected input reads as silence whatever the
            // scratch held before.
            std::fill(pointer, pointer + length, 0.0f);
            inputPointers[channel] = pointer;
        }
        else
            inputPointers[channel] = pointer + start;
    }
}

void VST2Adapter::silenceOutputs(ProcessData& data)
{
    if (!data.outputs || data.numSamples <= 0)
        return;
    for (int32 bus = 0; bus < data.numOutputs; ++bus)
    {
        AudioBusBuffers& buffers = data.outputs[bus];
        if (!buffers.channelBuffers32)
            continue;
        // A negative count from the host means no channels, not a shift by it.
        const int32 channels = std::max<int32>(buffers.numChannels, 0);
        for (int32 channel = 0; channel < channels; ++channel)
            if (buffers.channelBuffers32[channel])
                std::fill(buffers.channelBuffers32[channel],
                          buffers.channelBuffers32[channel] + data.numSamples, 0.0f);
        // One bit per channel: two channels give 3. Shifting a 64-bit value by 64 is undefined,
        // hence the separate case for a full mask.
        buffers.silenceFlags = channels >= 64 ? ~uint64(0) : (uint64(1) << channels) - 1;
    }
}

// Values the object changed on this thread go to the host as output parameter changes.
void VST2Adapter::reportParameterChanges(IParameterChanges* changes)
{
    if (!changes)
        return;
    for (int32_t i = 0; i < numParameters; ++i)
    {
        const float value = effect->getParameter(effect, i);
        // An exact comparison works because the stored number is the very float last exchanged
        // with the host. NaN would differ from everything and be reported again each time, so it
        // is left out.
        if (!std::isfinite(value) || value == reportedValues[i].load(std::memory_order_relaxed))
            continue;
        reportedValues[i].store(value, std::memory_order_relaxed);
        int32 queueIndex = 0;
        if (IParamValueQueue* queue = changes->addParameterData(static_cast<ParamID>(i), queueIndex))
        {
            int32 pointIndex = 0;
            queue->addPoint(0, value, pointIndex);
        }
    }
}

tresult PLUGIN_API VST2Adapter::process(ProcessData& data)
{
    host.SetAsActiveGlobalVst2Host();
    if (!effect || data.symbolicSampleSize != kSample32)
        return kResultOk;
    // Without a setup there is no scratch to fall back on.
    if (maxBlock <= 0)
    {
        silenceOutputs(data);
        return kResultOk;
    }
    // Saved and put back at the end rather than cleared, so a process call nested inside another
    // adapter's on this thread leaves the outer one marked.
    VST2Adapter* previous = processingAdapter;
    processingAdapter = this;

    if (data.processContext)
    {
        fillTimeInfo(*data.processContext);
        host.SetTimeInfoOverride(&timeInfo);
    }
    if (data.outputs)
        for (int32 bus = 0; bus < data.numOutputs; ++bus)
            data.outputs[bus].silenceFlags = 0;

    // A block longer than announced is run in pieces of the announced size.
    const int32_t total = std::max<int32_t>(data.numSamples, 0);
    int32_t start = 0;
    // The body runs once even for zero samples, so parameter changes and events sent without audio
    // still reach the object.
    do
    {
        // With 2500 samples and a maxBlock of 1024 the pieces are 1024, 1024 and 452 long. Within
        // a piece, parameters and events go in before the audio that they shape.
        const int32_t length = std::min(total - start, maxBlock);
        const bool first = start == 0;
        const bool last = start + length >= total;
        if (data.inputParameterChanges)
            applyParameterChanges(*data.inputParameterChanges, total, start, length, first, last);
        if (data.inputEvents)
            applyEvents(*data.inputEvents, total, start, length, last);
        mapBuffers(data, start, length);
        effect->processReplacing(effect, inputPointers.empty() ? nullptr : inputPointers.data(),
                                 outputPointers.empty() ? nullptr : outputPointers.data(), length);
        start += length;
        // The next piece plays on from where this one ended, not again from the block's start.
        if (data.processContext && start < total)
            advanceTimeInfo(length);
    } while (start < total);

    // Reading and clearing in one step means that a change flagged during the report stays pending
    // for the next block. It comes after the last piece, so a split block reports once.
    if (reportPending.exchange(false, std::memory_order_relaxed))
        reportParameterChanges(data.outputParameterChanges);

    processingAdapter = previous;
    return kResultOk;
}
