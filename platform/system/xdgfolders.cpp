#include "xdgfolders.h"

#include <sys/stat.h>

#include <cstdlib>

namespace
{
std::string absoluteOrEmpty(const char* value)
{
    if (!value || value[0] != '/')
        return {};
    std::string path(value);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string fromEnvironment(const char* variable, const char* homeRelative)
{
    std::string path = absoluteOrEmpty(std::getenv(variable));
    if (!path.empty())
        return path;
    std::string home = absoluteOrEmpty(std::getenv("HOME"));
    if (home.empty())
        return {};
    return (home == "/" ? std::string() : home) + homeRelative;
}

bool isFolder(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

std::string getUserDataFolder()
{
    return fromEnvironment("XDG_DATA_HOME", "/.local/share");
}

std::string getSystemDataFolder()
{
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    if (dirs)
    {
        std::string list(dirs);
        std::string first = list.substr(0, list.find(':'));
        std::string path = absoluteOrEmpty(first.c_str());
        if (!path.empty())
            return path;
    }
    return "/usr/local/share";
}

bool makeFolderPath(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    mkdir(path.c_str(), 0755);
    return isFolder(path);
}
