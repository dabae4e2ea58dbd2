#pragma once

#include "aeffect.h"

#include <string>

// A VST 2.4 plug-in library opened from the path its caller gives: a module file, or a
// ".vst" bundle folder holding Contents/<arch>-linux/<bundle name>.so. Nothing else is
// searched, so a path must be absolute.
class Vst2Bundle
{
public:
    using EntryProc = AEffect* (*)(audioMasterCallback);

    Vst2Bundle() = default;
    ~Vst2Bundle();
    Vst2Bundle(const Vst2Bundle&) = delete;
    Vst2Bundle& operator=(const Vst2Bundle&) = delete;

    // False, with the reason in GetError(), when the path names no loadable library.
    bool Load(const char* path);
    void Unload();
    bool IsLoaded() const { return handle != nullptr; }
    // "VSTPluginMain", else the older "main"; null when the library has neither.
    EntryProc GetEntry() const;
    const std::string& GetError() const { return error; }
    // The module file a path stands for, resolved; empty when there is none.
    static std::string ExecutableOf(const std::string& path, std::string& reason);

private:
    void* handle = nullptr;
    std::string error;
};
