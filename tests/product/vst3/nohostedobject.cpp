// The hosting library's embedded plug-in comes from the module's own entry; these tests
// host plug-ins from disk only, so there is none to make.

#include "aeffect.h"

class AudioEffect;

AudioEffect* createEffectInstance(audioMasterCallback)
{
    return nullptr;
}
