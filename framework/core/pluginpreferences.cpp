// What one loading of the plug-in leaves for the next: the preference parameters and the
// library folders the user added.

#include "cfoldernode.h"
#include "filetree.h"
#include "plugin.h"
#include "pluginidentity.h"
#include "preferences.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace
{
// Far more folders than anyone adds; a file that claims more is not read on for ever.
constexpr unsigned kMaxFolderKeys = 1024;
constexpr const char* kUserLibrary = "User Library";
constexpr const char* kLocalLibrary = "Local Library";

enum class Kind
{
    kBool,
    kLong,
    kFloat,
};

Kind kindOf(const ParameterType* type)
{
    if (type->getStepCount() == 2.0f)
        return Kind::kBool;
    if (type->getMaxValue() > 1.0f && type->getStepCount() > 0.0f)
        return Kind::kLong;
    return Kind::kFloat;
}

std::string folderKey(unsigned number)
{
    char key[32];
    std::snprintf(key, sizeof key, "File Browser %u", number);
    return key;
}

bool isFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// Each preference parameter with its plain index, the name it is stored under and its kind.
template <typename Visit> void forEachPreference(ParameterHandler* handler, Visit visit)
{
    if (!handler)
        return;
    const auto first = static_cast<int64_t>(handler->getIndexOffset());
    for (int64_t index = first; index < first + static_cast<int64_t>(handler->getNumParameters()); ++index)
    {
        const ParameterType* type = handler->getParameterTypeAt(index);
        if (!type)
            type = kInvalidParameter->getParameterType();
        visit(index, type->getName(), kindOf(type));
    }
}
} // namespace

void PlugIn::readPreferences()
{
    Preferences preferences;
    if (!preferences.open(kPlugInPreferenceDomain, Preferences::kCurrentUserAnyHost))
        return;
    forEachPreference(preferencesHandler.get(),
                      [&](int64_t index, const std::string& name, Kind kind)
                      {
                          bool on = false;
                          int32_t number = 0;
                          float normalized = 0.0f;
                          switch (kind)
                          {
                          case Kind::kBool:
                              if (preferences.readBool(name, on))
                                  preferencesHandler->setValueReal(index, on ? 1.0f : 0.0f);
                              break;
                          case Kind::kLong:
                              if (preferences.readLong(name, number))
                                  preferencesHandler->setValueReal(index, static_cast<float>(number));
                              break;
                          case Kind::kFloat:
                              if (preferences.readFloat(name, normalized))
                                  preferencesHandler->setValueNormalized(index, normalized);
                              break;
                          }
                      });
    if (!folderScanThread)
        return;
    for (unsigned number = 1; number <= kMaxFolderKeys; ++number)
    {
        std::string path;
        if (!preferences.readString(folderKey(number), path))
            break;
        FileRef folder;
        if (isFolder(path) && MakeFileRef(path, folder) == 0)
            folderScanThread->addScanFolder(&folder, "", false, true);
    }
}

void PlugIn::writePreferences()
{
    Preferences preferences;
    if (!preferences.open(kPlugInPreferenceDomain, Preferences::kCurrentUserAnyHost))
        return;
    forEachPreference(preferencesHandler.get(),
                      [&](int64_t index, const std::string& name, Kind kind)
                      {
                          switch (kind)
                          {
                          case Kind::kBool:
                              preferences.writeBool(name, preferencesHandler->getValueAsBool(index));
                              break;
                          case Kind::kLong:
                              preferences.writeLong(
                                  name, static_cast<int32_t>(preferencesHandler->getValueAsLong(index)));
                              break;
                          case Kind::kFloat:
                              preferences.writeFloat(name, preferencesHandler->getValueNormalized(index));
                              break;
                          }
                      });
    // Renumbered from 1 each time, so a removed folder leaves no stale key behind.
    std::string path;
    for (unsigned number = 1; number <= kMaxFolderKeys && preferences.readString(folderKey(number), path);
         ++number)
        preferences.removeKey(folderKey(number));
    if (!folderScanThread)
        return;
    std::vector<std::string> paths;
    {
        std::lock_guard lock(folderScanThread->getTreeMutex());
        for (int64_t i = 0; i < folderScanThread->getChildCount(); ++i)
        {
            CFolderNode* folder = dynamic_cast<CFolderNode*>(folderScanThread->getChild(i));
            if (!folder)
                continue;
            // The name given when it was added, not the one shown.
            const std::string name = folder->CNode::getName();
            if (name != kUserLibrary && name != kLocalLibrary)
                paths.push_back(folder->getFullPath());
        }
    }
    unsigned number = 1;
    for (const std::string& path : paths)
    {
        if (isFolder(path))
            preferences.writeString(folderKey(number++), path);
    }
}
