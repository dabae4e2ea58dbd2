#pragma once

#include "hostfixtureprobe.h"

#include <dlfcn.h>

#include <string>

// A test plug-in module held open by the test, so its probe outlives the plug-ins the
// library makes and unloads.
class HeldFixture
{
public:
    explicit HeldFixture(const char* modulePath) : path(modulePath)
    {
        handle = dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
        if (handle)
            if (auto probeOf = reinterpret_cast<HostFixtureProbeProc>(dlsym(handle, "hostFixtureProbe")))
                probe = probeOf();
    }
    ~HeldFixture()
    {
        if (handle)
            dlclose(handle);
    }
    HeldFixture(const HeldFixture&) = delete;
    HeldFixture& operator=(const HeldFixture&) = delete;

    const char* Path() const { return path.c_str(); }
    HostFixtureProbe& Probe() { return *probe; }
    bool Ready() const { return probe != nullptr; }

private:
    std::string path;
    void* handle = nullptr;
    HostFixtureProbe* probe = nullptr;
};
