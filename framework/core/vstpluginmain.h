#pragma once

#include "aeffect.h"

class AudioEffect;

// The product makes its plug-in object here; null when it cannot.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster);
