#include "vst3module.h"

#include <dlfcn.h>

#include <filesystem>

namespace
{
using EntryProc = bool (*)(void*);
using ExitProc = bool (*)();
using FactoryProc = Steinberg::IPluginFactory* (*)();
} // namespace

Vst3Module::~Vst3Module()
{
    unload();
}

bool Vst3Module::load(const std::string& bundle)
{
    unload();
    error.clear();
    std::filesystem::path folder = std::filesystem::path(bundle).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    const std::filesystem::path library =
        folder / "Contents" / "x86_64-linux" / (folder.stem().string() + ".so");
    module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
    {
        const char* reason = dlerror();
        error = reason ? reason : "cannot load " + library.string();
        return false;
    }
    auto entry = reinterpret_cast<EntryProc>(dlsym(module, "ModuleEntry"));
    auto getFactory = reinterpret_cast<FactoryProc>(dlsym(module, "GetPluginFactory"));
    if (!entry || !getFactory)
    {
        error = library.string() + " lacks ModuleEntry or GetPluginFactory";
        unload();
        return false;
    }
    if (!entry(module))
    {
        error = "ModuleEntry failed";
        unload();
        return false;
    }
    entered = true;
    factory = getFactory();
    if (!factory)
    {
        error = "GetPluginFactory answered no factory";
        unload();
        return false;
    }
    return true;
}

void Vst3Module::unload()
{
    if (factory)
    {
        factory->release();
        factory = nullptr;
    }
    if (module && entered)
        if (auto exit = reinterpret_cast<ExitProc>(dlsym(module, "ModuleExit")))
            exit();
    entered = false;
    if (module)
    {
        dlclose(module);
        module = nullptr;
    }
}

bool Vst3Module::hasEntry(const char* name) const
{
    return module && dlsym(module, name);
}
