/*
 * Turns a caller's path into a module file, opens it with the dynamic loader and looks up the
 * plug-in's entry point. ExecutableOf works on the path alone, Load passes its result to dlopen,
 * and GetEntry searches the handle that Load left behind. That handle is the state they share:
 * null means nothing is loaded. An entry pointer must not be called after the next Load or Unload,
 * or once the object is gone.
 */
#include "vst2bundle.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace
{
#if defined(__x86_64__)
constexpr const char* kArchitectureFolder = "x86_64-linux";
#elif defined(__aarch64__)
constexpr const char* kArchitectureFolder = "aarch64-linux";
#elif defined(__i386__)
constexpr const char* kArchitectureFolder = "i386-linux";
#else
constexpr const char* kArchitectureFolder = "unknown-linux";
#endif
} // namespace

Vst2Bundle::~Vst2Bundle()
{
    Unload();
}

std::string Vst2Bundle::ExecutableOf(const std::string& path, std::string& reason)
{
    namespace fs = std::filesystem;
    const fs::path given(path);
    // A relative name would send the loader through its search path.
    if (path.empty() || !given.is_absolute())
    {
        reason = "not an absolute path: " + path;
        return {};
    }
    std::error_code failure;
    fs::path resolved = fs::canonical(given, failure);
    if (failure)
    {
        reason = "no such file: " + path;
        return {};
    }
    if (fs::is_directory(resolved, failure))
    {
        // Extension and stem come from the resolved path, so a link is judged by the folder it
        // points to. On x86-64, /p/Foo.vst leads to /p/Foo.vst/Contents/x86_64-linux/Foo.so.
        if (resolved.extension() != ".vst")
        {
            reason = "a folder that is not a .vst bundle: " + path;
            return {};
        }
        const fs::path module = resolved / "Contents" / kArchitectureFolder / (resolved.stem().string() + ".so");
        resolved = fs::canonical(module, failure);
        if (failure)
        {
            reason = "the bundle holds no " + module.string();
            return {};
        }
    }
    if (!fs::is_regular_file(resolved, failure))
    {
        reason = "not a regular file: " + path;
        return {};
    }
    return resolved.string();
}

bool Vst2Bundle::Load(const char* path)
{
    // The old library goes first, so a failed load leaves nothing loaded rather than the previous
    // plug-in.
    Unload();
    error.clear();
    const std::string module = ExecutableOf(path ? path : "", error);
    if (module.empty())
        return false;
    // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call;
    // RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded afterwards.
    handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* reason = dlerror();
        error = reason ? reason : "cannot load " + module;
        return false;
    }
    return true;
}

void Vst2Bundle::Unload()
{
    if (handle)
        dlclose(handle);
    handle = nullptr;
}

Vst2Bundle::EntryProc Vst2Bundle::GetEntry() const
{
    if (!handle)
        return nullptr;
    void* entry = dlsym(handle, "VSTPluginMain");
    if (!entry)
        entry = dlsym(handle, "main");
    return reinterpret_cast<EntryProc>(entry);
}
