/*
 * Loads a plug-in from disk and learns what it is. The module is opened, its entry is run with the
 * host's audioMaster, and the effect it returns is checked before this object adopts it. Only then
 * are names, counts, MIDI wishes and ports read through Dispatch, which needs effect to be set.
 * Each refusal leaves its reason in loadError, and state becomes kLoaded only at the end.
 */
#include "cvst2plugin.h"

#include "cvst2host.h"

#include <algorithm>
#include <cstring>

namespace
{
bool countInRange(VstInt32 count, VstInt32 limit)
{
    // Both ends are allowed: with a limit of 256, 0 and 256 pass while -1 and 257 do not.
    return count >= 0 && count <= limit;
}

// What the entry answered, checked before anything is read or made from it.
const char* refusalOf(const AEffect* effect)
{
    if (!effect)
        return "the entry made no plug-in";
    // Tested before the fields below, which have no known meaning in a record of another kind.
    if (effect->magic != kEffectMagic)
        return "the entry answered something that is not a VST 2.4 plug-in";
    if (!effect->dispatcher)
        return "the plug-in has no dispatcher";
    if (!countInRange(effect->numInputs, CVst2Plugin::kMaxChannels) ||
        !countInRange(effect->numOutputs, CVst2Plugin::kMaxChannels) ||
        !countInRange(effect->numParams, CVst2Plugin::kMaxParameters) ||
        !countInRange(effect->numPrograms, CVst2Plugin::kMaxPrograms))
        return "the plug-in reports impossible counts";
    return nullptr;
}
} // namespace

bool CVst2Plugin::Load(const char* path, CVst2Host* newHost)
{
    if (!newHost)
    {
        loadError = "no host";
        return false;
    }
    // The earlier plug-in goes first, so a load that fails after this leaves none.
    Unload();
    loadError.clear();
    auto opened = std::make_unique<Vst2Bundle>();
    if (!opened->Load(path))
    {
        loadError = opened->GetError();
        return false;
    }
    Vst2Bundle::EntryProc entry = opened->GetEntry();
    if (!entry)
    {
        loadError = std::string("no VST 2.4 entry in ") + path;
        return false;
    }

    host = newHost;
    AEffect* made = nullptr;
    {
        // While the entry runs there is no effect whose resvd1 could name this object, so
        // audioMaster finds the host and plug-in through this scope.
        CVst2Host::ConstructionScope scope(newHost, this);
        try
        {
            made = entry(&CVst2Host::AudioMasterCallback);
        }
        catch (...)
        {
            made = nullptr;
        }
    }
    if (const char* refusal = refusalOf(made))
    {
        loadError = refusal;
        // A plug-in that is one, but with counts nobody could host, is closed; anything else
        // is left alone, since nothing in it can be trusted.
        if (made && made->magic == kEffectMagic && made->dispatcher)
        {
            try
            {
                // The local opened still holds the module here, so the dispatcher's code is
                // present for the call.
                made->dispatcher(made, effClose, 0, 0, nullptr, 0.0f);
            }
            catch (...)
            {
            }
        }
        host = nullptr;
        // The entry may already have set these through audioMaster, and they must not carry over
        // to the next load.
        wantsMidi = askedForMidi = needsIdle = false;
        return false;
    }

    // Kept as long as the effect, whose code lives in the module; Unload closes the effect before
    // FreeLib drops the bundle.
    bundle = std::move(opened);
    effect = made;
    effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    instrument = (effect->flags & effFlagsIsSynth) != 0;
    ReadText(effGetEffectName, effectName);
    ReadText(effGetVendorString, vendorString);
    ReadText(effGetProductString, productString);
    if (!effectName[0])
        std::strncpy(effectName, kUnnamedEffect, kTextSize - 1);

    Dispatch(effGetVstVersion);
    numPrograms = effect->numPrograms;
    numParameters = effect->numParams;
    numInputs = effect->numInputs;
    numOutputs = effect->numOutputs;
    uniqueID = effect->uniqueID;
    version = effect->version;
    inputPointers.assign(static_cast<size_t>(numInputs), nullptr);
    outputPointers.assign(static_cast<size_t>(numOutputs), nullptr);
    SetChannelCounts(numInputs, numOutputs);

    char canDo[] = "receiveVstMidiEvent";
    // Only 1 is a yes, as canDo may also answer 0 for unknown or -1 for no. A plug-in that asked
    // through audioMaster counts as well.
    if (Dispatch(effCanDo, 0, 0, canDo) == 1 || askedForMidi.load())
        wantsMidi = true;
    ReadPorts(effGetInputProperties, numInputs, inputPorts);
    ReadPorts(effGetOutputProperties, numOutputs, outputPorts);
    if (failed.load())
    {
        // A throw in any request above sets failed, so one test here covers them all. Unload
        // clears that flag but keeps loadError.
        loadError = "the plug-in failed while it was asked what it is";
        Unload();
        return false;
    }
    state = kLoaded;
    return true;
}

void CVst2Plugin::OnWantMidi()
{
    // Can arrive from inside the entry, before effect is set, so nothing here may use effect.
    askedForMidi.store(true, std::memory_order_relaxed);
    wantsMidi.store(true, std::memory_order_relaxed);
}

void CVst2Plugin::ReadPorts(VstInt32 opcode, long channelCount, std::vector<SPortDefinition>& ports)
{
    ports.clear();
    // Steps by channels, not ports: of 4 channels, a stereo pin at 0 and mono pins at 2 and 3 give
    // three ports, and index 1 is not asked. A refused request or a pin with only the speaker flag
    // ends the list early, keeping the ports found so far.
    for (long i = 0; i < channelCount;)
    {
        SPortDefinition port{};
        if (!Dispatch(opcode, static_cast<VstInt32>(i), 0, &port.properties))
            break;
        port.properties.label[kVstMaxLabelLen - 1] = 0;
        port.properties.shortLabel[kVstMaxShortLabelLen - 1] = 0;
        if (port.properties.flags & kVstPinIsStereo)
            port.channels = 2;
        else if (port.properties.flags & kVstPinUseSpeaker)
            break;
        else
            port.channels = 1;
        ports.push_back(port);
        i += port.channels;
    }
}
