// MIDI and audio processing of the instrument, and the hand-over between the audio thread
// and the threads that change values while it renders.

#include "morva.h"

#include "aeffeditor.h"
#include "statedictionary.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// The instance whose host callback this thread is inside, if any.
thread_local const Morva* tlInCallback = nullptr;

class CallbackScope
{
public:
    explicit CallbackScope(const Morva* plugIn) : previous(tlInCallback) { tlInCallback = plugIn; }
    ~CallbackScope() { tlInCallback = previous; }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    const Morva* previous;
};

constexpr VstInt32 kTimeRequest = kVstPpqPosValid | kVstTempoValid | kVstTransportPlaying;
} // namespace

bool Morva::inHostCallback() const
{
    return tlInCallback == this;
}

// The host's audio thread, inside a callback or between blocks (host automation).
bool Morva::onAudioThread() const
{
    return inHostCallback() || audioThread.load(std::memory_order_acquire) == std::this_thread::get_id();
}

// Another thread must not touch the engine while the audio thread may be rendering, which it
// may from the moment processing is resumed, before its first block has said which it is.
bool Morva::mustDefer() const
{
    return !onAudioThread() && resumed.load(std::memory_order_acquire);
}

void Morva::silenceParts()
{
    if (mustDefer())
    {
        silencePending.store(true, std::memory_order_release);
        return;
    }
    silencePending.store(false, std::memory_order_relaxed);
    for (int32_t part = 0; part < kNumParts; ++part)
        engine.chpanic(part);
}

void Morva::applyPendingSilence()
{
    if (silencePending.exchange(false, std::memory_order_acq_rel))
        for (int32_t part = 0; part < kNumParts; ++part)
            engine.chpanic(part);
}

void Morva::markAudioThread()
{
    audioThread.store(std::this_thread::get_id(), std::memory_order_release);
}

void Morva::queueEngineChange(int32_t index)
{
    std::lock_guard<std::mutex> lock(producerLock);
    // A change to an index already waiting coalesces: the audio thread reads the latest value.
    const uint64_t bit = uint64_t(1) << (index % 64);
    if ((changedIndexes[index / 64].fetch_or(bit, std::memory_order_acq_rel) & bit) != 0)
        return;
    // The ring holds every index at once, so this cannot fail; should it, a reload reads all.
    if (!engineChanges.push(index))
    {
        changedIndexes[index / 64].fetch_and(~bit, std::memory_order_acq_rel);
        reloadPending.store(true, std::memory_order_release);
    }
}

void Morva::queueReload()
{
    reloadPending.store(true, std::memory_order_release);
}

// At most budget indexes per call: what is left waits for the next block, and a value
// changed again meanwhile is simply read newer.
void Morva::applyEngineChanges(int32_t budget)
{
    if (reloadPending.exchange(false, std::memory_order_acq_rel))
        reloadEngine();
    int32_t applied = 0;
    int32_t index = 0;
    // The sounding voices re-read their part's sound once for all its changes, so a
    // change costs the same however many voices play.
    bool refresh[kNumParts] = {};
    while (applied < budget && engineChanges.pop(index))
    {
        if (index < 0 || index >= kNumProgramParameters)
            continue;
        // Cleared before the value is read: a change after this queues the index again.
        changedIndexes[index / 64].fetch_and(~(uint64_t(1) << (index % 64)), std::memory_order_acq_rel);
        const int32_t part = applyToEngineLeavingVoices(index, getParameter(index));
        if (part >= 0)
            refresh[part] = true;
        ++applied;
    }
    for (int32_t part = 0; part < kNumParts; ++part)
        if (refresh[part])
            engine.refreshVoices(part);
    changesInLastBlock.store(applied, std::memory_order_relaxed);
}

VstIntPtr Morva::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (opcode == effProcessEvents)
    {
        CallbackScope scope(this);
        return PlugIn::dispatcher(opcode, index, value, ptr, opt);
    }
    runPendingNotifications();
    return PlugIn::dispatcher(opcode, index, value, ptr, opt);
}

VstInt32 Morva::processEvents(VstEvents* events)
{
    const bool fromAudioThread = onAudioThread();
    if (events)
    {
        // Hosts make the list as long as they need, past the two entries the struct declares.
        VstEvent* const* list = events->events;
        // The count is read anew after each event.
        for (VstInt32 i = 0; i < events->numEvents && i < (1 << 20); ++i)
        {
            VstEvent* event = list[i];
            if (!event || event->type != kVstMidiType)
                continue;
            VstMidiEvent midi;
            std::memcpy(&midi, event, sizeof midi);
            handleEvent(midi, fromAudioThread);
        }
    }
    firstEventBlock = false;
    return (cEffect.flags & effFlagsIsSynth) != 0 ? 256 : 0;
}

void Morva::handleEvent(VstMidiEvent& event, bool fromAudioThread)
{
    const auto status = uint8_t(event.midiData[0]);
    const auto data1 = uint8_t(event.midiData[1]);
    const auto data2 = uint8_t(event.midiData[2]);
    if (status >= 0xB0 && status <= 0xB3)
    {
        // A host's opening data-entry burst would move the rows those controllers map to.
        if (firstEventBlock && (data1 == 6 || data1 == 100 || data1 == 101))
            return;
        const int32_t channel = status & 0x0F;
        const int64_t row = data1 < 128 ? ccMap[channel][data1] : -1;
        if (row != -1)
        {
            const int64_t index = convertPartIndexToPlainIndex(channel, row);
            setParameter(VstInt32(index), convertRealToNormalValue(index, float(data2)));
        }
    }
    else if (status >= 0xC0 && status <= 0xCF)
        setProgram(data1);

    // The fourth byte is the arpeggiator's tick offset: outside messages carry none.
    const PendingMessage message{event.deltaFrames, {status, data1, data2, 0}};
    event.midiData[3] = 0;
    if (fromAudioThread)
    {
        sendToEngine(message, pendingAudio, 0);
        pushEventToEditorQueue(event);
        return;
    }
    std::lock_guard<std::mutex> lock(producerLock);
    sendToEngine(message, pendingMain, 1);
    mainMidiRing.push(event);
}

// A message the engine's ring cannot take yet waits here, in order, for the next chance.
void Morva::sendToEngine(const PendingMessage& message, PendingMessages& pending, int producer)
{
    retryPending(pending, producer);
    if (pending.count == 0 && engine.sendmsg(message.time, message.bytes, producer))
        return;
    if (pending.count < PendingMessages::kCapacity)
        pending.slot[pending.count++] = message;
}

void Morva::retryPending(PendingMessages& pending, int producer)
{
    int32_t sent = 0;
    while (sent < pending.count &&
           engine.sendmsg(pending.slot[sent].time, pending.slot[sent].bytes, producer))
        ++sent;
    if (sent == 0)
        return;
    std::memmove(pending.slot, pending.slot + sent, sizeof(PendingMessage) * size_t(pending.count - sent));
    pending.count -= sent;
}

bool Morva::popEventFromEditorQueue(VstMidiEvent& event)
{
    return PlugIn::popEventFromEditorQueue(event) || mainMidiRing.pop(event);
}

void Morva::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    CallbackScope scope(this);
    markAudioThread();
    if (!outputs || sampleFrames <= 0)
        return;
    applyEngineChanges(kEngineChangesPerBlock);
    applyPendingSilence();
    retryPending(pendingAudio, 0);

    // Time from the host, read once; the host's record stays as it is. Without a record
    // the instrument runs stopped at the default tempo.
    if (const VstTimeInfo* time = getTimeInfo(kTimeRequest))
        timeCopy = HostTime::make((time->flags & kVstTransportPlaying) != 0, time->tempo, time->ppqPos,
                                  time->samplePos);
    else
        timeCopy = HostTime{};

    // Outputs that alias the eighth render into scratch buffers, the host's shared one
    // is left as it was given.
    float* out[kNumScratch];
    bool redirected = false;
    for (int i = 0; i < kNumScratch - 1; ++i)
    {
        const bool aliased = !outputs[i] || outputs[i] == outputs[kNumScratch - 1];
        out[i] = aliased ? scratch[i] : outputs[i];
        redirected = redirected || aliased;
    }
    redirected = redirected || !outputs[kNumScratch - 1];
    out[kNumScratch - 1] = redirected ? scratch[kNumScratch - 1] : outputs[kNumScratch - 1];
    float** in = hasExternalIn ? inputs : nullptr;

    if (!redirected)
    {
        processBlock(out, in, sampleFrames, sampleFrames, &timeCopy);
        return;
    }
    if (scratchCapacity <= 0)
        return;
    // A block longer than the scratch buffers goes in pieces; the engine keeps the
    // messages' times across them and learns how long the host's block is.
    float* piece[kNumScratch];
    float* pieceIn[2] = {};
    for (VstInt32 done = 0; done < sampleFrames;)
    {
        const VstInt32 n = std::min(scratchCapacity, sampleFrames - done);
        for (int i = 0; i < kNumScratch; ++i)
            piece[i] = out[i] == scratch[i] ? scratch[i] : out[i] + done;
        if (in && in[0] && in[1])
        {
            pieceIn[0] = in[0] + done;
            pieceIn[1] = in[1] + done;
        }
        processBlock(piece, in ? pieceIn : nullptr, n, sampleFrames - done, &timeCopy);
        done += n;
        const double rate = engine.glb.rate > 0.0f ? double(engine.glb.rate) : 44100.0;
        timeCopy.advance(n, rate);
    }
}

void Morva::processBlock(float** outputs, float** inputs, VstInt32 sampleFrames, VstInt32 hostFrames,
                         const HostTime* time)
{
    engine.process(outputs, inputs, int(sampleFrames), time, hostFrames);
}

bool Morva::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    if (index < 0 || index >= kNumScratch || !properties)
        return false;
    std::snprintf(properties->label, sizeof properties->label, "Morva %1d%s", int(index / 2 + 1),
                  index % 2 == 0 ? "L" : "R");
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

VstInt32 Morva::canDo(char* text)
{
    if (canDoKomplete(text))
        return 1;
    return PlugIn::canDo(text);
}

VstIntPtr Morva::vendorSpecific(VstInt32 index, VstIntPtr value, void* pointer, float option)
{
    if (const VstIntPtr answer = vendorSpecificKomplete(index, value, pointer, option))
        return answer;
    const bool stateRequest = value == kSaveStateRequest || value == kRestoreStateRequest;
    if (stateRequest)
        stateRequests.fetch_add(1, std::memory_order_acq_rel);
    const VstIntPtr answer = PlugIn::vendorSpecific(index, value, pointer, option);
    if (stateRequest)
        stateRequests.fetch_sub(1, std::memory_order_acq_rel);
    return answer;
}

bool Morva::canHostDoKomplete(const char* text)
{
    return text && canHostDo(const_cast<char*>(text)) == 1;
}
