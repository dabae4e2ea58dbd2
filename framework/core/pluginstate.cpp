#include "plugin.h"

int32_t PlugIn::SaveState(void*)
{
    return -1;
}

int32_t PlugIn::RestoreState(void*)
{
    return -1;
}

VstIntPtr PlugIn::vendorSpecific(VstInt32, VstIntPtr, void*, float)
{
    return 0;
}
