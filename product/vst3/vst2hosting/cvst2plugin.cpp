#include "cvst2plugin.h"

#include "audioeffect.h"
#include "cvst2host.h"
#include "vstpluginmain.h"

CVst2Plugin::~CVst2Plugin()
{
    Unload();
}

void CVst2Plugin::Unload()
{
    if (!object)
        return;
    if (effect)
        effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    // Calls the object makes while it is deleted still find this plug-in's host.
    delete object;
    object = nullptr;
    effect = nullptr;
}

AudioEffect* CVst2Plugin::Load(CVst2Host* host)
{
    if (!host)
        return nullptr;
    Unload();

    AudioEffect* made = nullptr;
    {
        // Calls the object makes while it is built find this host, whatever other
        // instances do with the active host meanwhile.
        CVst2Host::ConstructionScope scope(host);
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
    effect = made->getAeffect();
    effect->resvd1 = reinterpret_cast<VstIntPtr>(host);
    instrument = (effect->flags & effFlagsIsSynth) != 0;
    ReadText(effGetEffectName, effectName);
    ReadText(effGetVendorString, vendorString);
    ReadText(effGetProductString, productString);
    return object;
}

void CVst2Plugin::ReadText(VstInt32 opcode, char* text)
{
    std::fill(text, text + kTextSize, 0);
    effect->dispatcher(effect, opcode, 0, 0, text, 0.0f);
    text[kTextSize - 1] = 0;
}
