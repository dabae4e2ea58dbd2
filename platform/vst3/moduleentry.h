#pragma once

// The module's load and unload entries. Hosts on Linux call ModuleEntry and ModuleExit;
// bundleEntry and bundleExit are the same entries under their older names. Calls nest:
// only the first entry and the last exit reach the product.

extern "C"
{
    __attribute__((visibility("default"))) bool ModuleEntry(void* sharedLibraryHandle);
    __attribute__((visibility("default"))) bool ModuleExit();
    __attribute__((visibility("default"))) bool bundleEntry(void* bundle);
    __attribute__((visibility("default"))) bool bundleExit();
}

// The product's own set-up and tear-down, answered on the first entry and the last exit.
bool InitModule();
bool DeinitModule();
