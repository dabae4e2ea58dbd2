/*
 * Prepares the plug-in for playing, passes it MIDI events and renders audio through
 * processReplacing. Initialize has to succeed before the in-place and the mapped Process will
 * render, while the overload with separate inputs and outputs does not test for it. Messages are
 * copied into event blocks by FillEvent and go out as one list through SendEvents. An exception
 * during rendering is caught and recorded in failed, which Initialize also reads.
 */
#include "cvst2plugin.h"

#include <algorithm>
#include <cstring>

bool CVst2Plugin::Initialize(long size, float rate)
{
    // Written as a negation so that a NaN rate is refused as well.
    if (!Callable() || size <= 0 || size > kMaxBlockSize || !(rate > 0.0f))
        return false;
    // A running plug-in is switched off before its rate and block size change; it is switched on
    // again once both are set.
    if (state == kInitialized)
        Dispatch(effMainsChanged, 0, 0);
    // Opened once: a second open would make some plug-ins build themselves twice.
    if (!opened)
        Dispatch(effOpen);
    opened = true;
    sampleRate = rate;
    Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    Dispatch(effSetBlockSize, 0, size);
    Dispatch(effMainsChanged, 0, 1);
    // Reallocates the node's buffers for the new size. The state advances only after this and the
    // failure flag have been checked, so Process does not render into missing buffers.
    if (!CreateMyOutputs(size) || failed.load())
        return false;
    state = kInitialized;
    return true;
}

// The slot must lie inside eventBlocks; both callers stop at kMaxEvents. The whole block is reset
// first so that nothing remains from an earlier message.
void CVst2Plugin::FillEvent(long slot, const unsigned char* bytes, VstInt32 deltaFrames)
{
    VstMidiEvent& event = eventBlocks[static_cast<size_t>(slot)];
    event = VstMidiEvent{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = deltaFrames;
    std::memcpy(event.midiData, bytes, 4);
    event.detune = 0;
}

// Slots 0 to count - 1 must have been filled beforehand, since only the number of entries is set
// here.
void CVst2Plugin::SendEvents(long count)
{
    auto* list = reinterpret_cast<VstEvents*>(eventList.data());
    list->numEvents = static_cast<VstInt32>(count);
    list->reserved = 0;
    if (count > 0 && WantsMidi())
        Dispatch(effProcessEvents, 0, 0, list);
}

void CVst2Plugin::ProcessEvents(VstEvents* events)
{
    if (events && events->numEvents > 0 && WantsMidi())
        Dispatch(effProcessEvents, 0, 0, events);
}

void CVst2Plugin::ProcessEvents(long count, const unsigned long* messages, const unsigned long* offsets)
{
    if (!messages || count <= 0)
        return;
    // Messages beyond kMaxEvents are dropped, not kept for the next call.
    const long taken = std::min(count, kMaxEvents);
    for (long i = 0; i < taken; ++i)
    {
        unsigned char bytes[4];
        // A message takes two array elements, so message 3 starts at messages[6]. Its first four
        // bytes are copied in memory order.
        std::memcpy(bytes, &messages[2 * i], sizeof(bytes));
        const auto delta = offsets ? static_cast<VstInt32>(offsets[i] & 0xFFFFFFFFu) : 0;
        FillEvent(i, bytes, delta);
    }
    SendEvents(taken);
}

void CVst2Plugin::ProcessEvents(const std::vector<SMidiMsg>& messages)
{
    if (!WantsMidi())
        return;
    long taken = 0;
    for (const SMidiMsg& message : messages)
    {
        // The limit counts accepted messages, because taken advances only when the destination
        // matches.
        if (taken == kMaxEvents)
            break;
        // A negative destination reaches each plug-in that is asked; any other must equal this
        // one's master index.
        if (message.destination < 0 || message.destination == masterIndex)
            FillEvent(taken++, message.bytes, 0);
    }
    SendEvents(taken);
}

float** CVst2Plugin::Process(long frames, long& outputCount)
{
    outputCount = numOutputs;
    float** buffers = GetOutputBuffers();
    // The buffers are returned even when nothing is rendered, so the caller then gets whatever
    // they already held.
    if (state != kInitialized || !Callable() || !effect->processReplacing || !buffers)
        return buffers;
    // In place: a plug-in with inputs reads what MixInputs gathered into the same buffers.
    const long length = std::clamp(frames, 0L, GetBlockSize());
    try
    {
        effect->processReplacing(effect, buffers, buffers, static_cast<VstInt32>(length));
    }
    catch (...)
    {
        failed = true;
    }
    return buffers;
}

float** CVst2Plugin::Process()
{
    long outputCount = 0;
    return Process(GetBlockSize(), outputCount);
}

// Works directly on the caller's buffers, which must hold the requested frames. More than
// kMaxBlockSize frames are cut to that limit.
void CVst2Plugin::Process(float** inputs, float** outputs, long frames)
{
    if (!Callable() || !effect->processReplacing || frames <= 0 || (numInputs > 0 && !inputs) ||
        (numOutputs > 0 && !outputs))
        return;
    try
    {
        effect->processReplacing(effect, inputs, outputs, static_cast<VstInt32>(std::min(frames, kMaxBlockSize)));
    }
    catch (...)
    {
        failed = true;
    }
}

bool CVst2Plugin::Process(float** channels, long frames, long inputMapLength, const long* inputMap,
                          long outputMapLength, const long* outputMap)
{
    if (state != kInitialized || !Callable() || !effect->processReplacing || !channels || frames <= 0)
        return false;
    // Every plug-in channel needs a channel of the caller's; a short map or a negative entry
    // would hand the plug-in a pointer to nothing.
    if ((numInputs > 0 && (!inputMap || inputMapLength < numInputs)) ||
        (numOutputs > 0 && (!outputMap || outputMapLength < numOutputs)))
        return false;
    // Entry i of a map names the caller's channel for plug-in channel i: the map {2, 3} feeds
    // channels[2] to input 0 and channels[3] to input 1. The channels array must reach the largest
    // entry. Both pointer lists are complete before rendering, so a refused entry means no audio
    // was touched.
    for (long i = 0; i < numInputs; ++i)
    {
        if (inputMap[i] < 0 || !channels[inputMap[i]])
            return false;
        inputPointers[static_cast<size_t>(i)] = channels[inputMap[i]];
    }
    for (long i = 0; i < numOutputs; ++i)
    {
        if (outputMap[i] < 0 || !channels[outputMap[i]])
            return false;
        outputPointers[static_cast<size_t>(i)] = channels[outputMap[i]];
    }
    try
    {
        effect->processReplacing(effect, inputPointers.data(), outputPointers.data(),
                                 static_cast<VstInt32>(std::min(frames, kMaxBlockSize)));
    }
    catch (...)
    {
        failed = true;
        return false;
    }
    return true;
}

void CVst2Plugin::EffectIdle()
{
    // Relaxed order is enough, as the flag only decides whether to send the call and no other data
    // is read because of it.
    if (needsIdle.load(std::memory_order_relaxed))
        Dispatch(effIdle);
}
