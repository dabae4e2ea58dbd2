#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// Settings and library folders of a benchmark's own, away from the user's, for as long as it
// lives: the process's XDG folders point into a fresh folder under /tmp named after `name`.
struct PrivateHome
{
    explicit PrivateHome(const char* name)
    {
        std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
        if (mkdtemp(pattern.data()))
            root = pattern;
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            setenv(variable, (root / variable).c_str(), 1);
    }
    ~PrivateHome() { std::filesystem::remove_all(root); }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;
    std::filesystem::path root;
};
