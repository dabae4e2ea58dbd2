#include "vstpluginmain.h"

#include "audioeffect.h"

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    // An object made without a host is inert, so a host that passes none gets nothing.
    if (!audioMaster)
        return nullptr;
    try
    {
        AudioEffect* effect = createEffectInstance(audioMaster);
        return effect ? effect->getAeffect() : nullptr;
    }
    catch (...)
    {
        // Nothing may unwind into a C host.
        return nullptr;
    }
}
