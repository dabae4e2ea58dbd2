#include "morva.h"

#include "vstpluginmain.h"

#include <new>

Morva::Morva(audioMasterCallback audioMaster) : PlugIn(audioMaster, kNumPrograms, 0)
{
    if (!audioMaster)
        return;
    programsAreChunks(true);
}

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    try
    {
        return new Morva(audioMaster);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
