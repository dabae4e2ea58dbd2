#include "cvst2plugin.h"

#include "audioeffect.h"
#include "cvst2host.h"
#include "vstpluginmain.h"

#include <algorithm>

CVst2Plugin::CVst2Plugin()
    : eventBlocks(static_cast<size_t>(kMaxEvents), VstMidiEvent{}),
      eventList((offsetof(VstEvents, events) + kMaxEvents * sizeof(VstEvent*)) / sizeof(VstIntPtr) + 1, 0)
{
    auto* list = reinterpret_cast<VstEvents*>(eventList.data());
    VstEvent** slots = list->events; // past the declared two, within the storage made for them
    for (long i = 0; i < kMaxEvents; ++i)
        slots[i] = reinterpret_cast<VstEvent*>(&eventBlocks[static_cast<size_t>(i)]);
}

CVst2Plugin::~CVst2Plugin()
{
    Unload();
    CVst2Host::ForgetLastLoadedPlugin(this);
}

void CVst2Plugin::Unload()
{
    DeleteMyOutputs();
    if (effect)
    {
        try
        {
            effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
            // A plug-in from disk frees itself on close; the product's object is deleted here.
            if (!object)
                effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        }
        catch (...)
        {
            // Its library is unloaded all the same.
        }
    }
    // Calls the object makes while it is deleted still find this plug-in's host.
    delete object;
    Forget();
    FreeLib();
}

void CVst2Plugin::Forget()
{
    object = nullptr;
    effect = nullptr;
    state = kConstructed;
    opened = false;
    numInputs = numOutputs = numParameters = numPrograms = 0;
    inputPorts.clear();
    outputPorts.clear();
    inputPointers.clear();
    outputPointers.clear();
    wantsMidi = false;
    askedForMidi = false;
    needsIdle = false;
    failed = false;
}

void CVst2Plugin::FreeLib()
{
    bundle.reset();
}

AudioEffect* CVst2Plugin::Load(CVst2Host* newHost)
{
    if (!newHost)
        return nullptr;
    Unload();

    AudioEffect* made = nullptr;
    {
        // Calls the object makes while it is built find this host, whatever other
        // instances do with the active host meanwhile.
        CVst2Host::ConstructionScope scope(newHost, this);
        try
        {
            made = createEffectInstance(&CVst2Host::AudioMasterCallback);
        }
        catch (...)
        {
            made = nullptr;
        }
    }
    if (!made)
        return nullptr;

    object = made;
    host = newHost;
    effect = made->getAeffect();
    effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    instrument = (effect->flags & effFlagsIsSynth) != 0;
    ReadText(effGetEffectName, effectName);
    ReadText(effGetVendorString, vendorString);
    ReadText(effGetProductString, productString);
    return object;
}

void CVst2Plugin::ReadText(VstInt32 opcode, char* into)
{
    std::fill(text, text + sizeof(text), 0);
    Dispatch(opcode, 0, 0, text);
    std::copy_n(text, kTextSize - 1, into);
    into[kTextSize - 1] = 0;
}

VstIntPtr CVst2Plugin::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (!Callable())
        return 0;
    try
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        failed = true;
        return 0;
    }
}
