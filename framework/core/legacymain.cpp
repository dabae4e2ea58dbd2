#include "vstpluginmain.h"

// Older Linux hosts look for the entry under the name "main". Built into the plug-in module
// alone, since in an executable the name belongs to the program.
extern "C" __attribute__((visibility("default"))) AEffect* legacyMain(audioMasterCallback audioMaster)
    __asm__("main");

extern "C" AEffect* legacyMain(audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}
