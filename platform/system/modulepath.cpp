/*
 * Finds the loaded file that contains this very function through the dynamic loader, resolves
 * symlinks in its path, and cuts off the last component for the folder.
 */
#include "modulepath.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

std::string getModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&getModulePath), &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved))
        return {};
    return resolved;
}

std::string getModuleFolder()
{
    std::string path = getModulePath();
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // A file directly in the root has its only slash at 0, so its folder is "/".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
