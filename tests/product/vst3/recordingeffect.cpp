/*
 * Implements a plug-in object that logs what reaches it and gives predictable answers for tests to
 * compare. Making one through createEffectInstance publishes it in RecordingEffect::last, where a
 * test picks it up. Parameter calls, MIDI, block sizes and time records then pile up in its
 * vectors in order of arrival. Some MIDI messages and a state restore also call back to the host,
 * so traffic in the other direction can be checked too.
 */
#include "recordingeffect.h"

#include "propertylist.h"
#include "statedictionary.h"
#include "vstpluginmain.h"

#include <cstdio>
#include <cstring>

RecordingEffect* RecordingEffect::last = nullptr;
std::atomic<VstTimeInfo*> RecordingEffect::timeAtConstruction{nullptr};

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new RecordingEffect(audioMaster);
}

RecordingEffect::RecordingEffect(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, kNumParams)
{
    setNumInputs(0);
    setNumOutputs(8);
    isSynth(true);
    // Fresh values run from 1/16 to 10/16, none of them the 0.5 that open() sets, except index 7
    // at 8/16.
    for (VstInt32 index = 0; index < kNumParams; ++index)
        values[static_cast<size_t>(index)] = freshValue(index);
    // As the instrument does while it is built: the host must already answer.
    timeAtConstruction = getTimeInfo(0);
    last = this;
}

void RecordingEffect::setParameter(VstInt32 index, float value)
{
    // The object's own parameters past the host's (the instrument has such) are not stored.
    if (index >= 0 && index < kNumParams)
        values[index] = value;
    // Logged even when the index is out of range, so tests see calls that stored nothing.
    parameterCalls.emplace_back(index, value);
}

void RecordingEffect::getParameterName(VstInt32 index, char* text)
{
    // The empty name comes first, so parameter 3 has none whatever renamed holds.
    if (index == kUnnamedParameter)
        text[0] = 0;
    else if (index == 9 && !renamed.empty())
        std::snprintf(text, 64, "%s", renamed.c_str());
    else
        std::snprintf(text, 64, "Param %d", static_cast<int>(index));
}

void RecordingEffect::getParameterLabel(VstInt32 index, char* text)
{
    std::snprintf(text, 64, index == 0 ? "dB" : "");
}

VstInt32 RecordingEffect::processEvents(VstEvents* events)
{
    for (VstInt32 i = 0; i < events->numEvents; ++i)
    {
        const auto* event = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
        ReceivedMidi received{};
        std::memcpy(received.bytes.data(), event->midiData, 4);
        received.deltaFrames = event->deltaFrames;
        received.numEvents = events->numEvents;
        midi.push_back(received);
        // Matches a program change on any channel, while the controller below must come on channel
        // 1.
        if ((received.bytes[0] & 0xF0) == 0xC0)
        {
            // Program 64 sets all ten values to 64 / 128 = 0.5; the highest, 127, stays just under
            // 1.
            values.fill(received.bytes[1] / 128.0f);
            updateDisplay();
        }
        else if (received.bytes[0] == 0xB0 && received.bytes[1] == 7)
            setParameterAutomated(1, received.bytes[2] / 127.0f);
    }
    return 1;
}

void RecordingEffect::processReplacing(float**, float** outputs, VstInt32 sampleFrames)
{
    blocks.push_back(sampleFrames);
    for (VstInt32 channel = 0; channel < cEffect.numOutputs; ++channel)
        for (VstInt32 i = 0; i < sampleFrames; ++i)
            outputs[channel][i] = kOutputValue;
    if (VstTimeInfo* time = getTimeInfo(0))
    {
        // Copied, since the record behind the pointer is the host's and may change by the next
        // block.
        lastTime = *time;
        times.push_back(*time);
        sawTime = true;
    }
}

VstIntPtr RecordingEffect::vendorSpecific(VstInt32, VstIntPtr value, void* pointer, float)
{
    if (value == kSaveStateRequest && pointer)
    {
        PropertyList dictionary;
        // The ten floats go in as one raw block, the same form the restore below expects.
        dictionary.setData("values", reinterpret_cast<const uint8_t*>(values.data()), sizeof(values));
        *static_cast<plist_t*>(pointer) = dictionary.release();
        return 0;
    }
    if (value == kRestoreStateRequest && pointer)
    {
        const PropertyList dictionary = PropertyList::copyOf(static_cast<plist_t>(pointer));
        std::vector<uint8_t> data;
        // A missing entry or one of another size is refused before any value changes.
        if (!dictionary.getData("values", data) || data.size() != sizeof(values))
            return kStateInvalidPropertyValue;
        std::memcpy(values.data(), data.data(), sizeof(values));
        ++restores;
        updateDisplay();
        return 0;
    }
    return 0;
}
