#pragma once

// Loads a VST 3 bundle from disk the way a Linux host does: the module in
// Contents/x86_64-linux, its ModuleEntry, then its factory.

#include "pluginterfaces/base/ipluginbase.h"

#include <string>

class Vst3Module
{
public:
    Vst3Module() = default;
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    // The bundle folder (…/Name.vst3); false with a reason in getError().
    bool load(const std::string& bundle);
    // Releases the factory, calls ModuleExit and unloads the module.
    void unload();

    Steinberg::IPluginFactory* getFactory() const { return factory; }
    const std::string& getError() const { return error; }
    bool hasEntry(const char* name) const;
    void* getHandle() const { return module; }

private:
    void* module = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
    std::string error;
};
