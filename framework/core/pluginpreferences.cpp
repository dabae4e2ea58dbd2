// What one loading of the plug-in leaves for the next: the preference parameters and the
// library folders the user added.

#include "cfoldernode.h"
#include "filetree.h"
#include "plugin.h"
#include "pluginidentity.h"
#include "preferences.h"
#include "propertylist.h"

#include <algorithm>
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
    loadedPreferences = LoadedPreferences();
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
                          loadedPreferences.values.push_back(preferencesHandler->getValueNormalized(index));
                      });
    if (!folderScanThread)
        return;
    loadedPreferences.readFolders = true;
    for (unsigned number = 1; number <= kMaxFolderKeys; ++number)
    {
        std::string path;
        if (!preferences.readString(folderKey(number), path))
            break;
        loadedPreferences.folders.push_back(path);
        // One that is not there now (a disk not mounted, a share not up) is kept for later.
        FileRef folder;
        if (isFolder(path) && MakeFileRef(path, folder) == 0)
            folderScanThread->addScanFolder(&folder, "", false, true);
        else
            loadedPreferences.missingFolders.push_back(path);
    }
}

namespace
{
bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::vector<std::string> foldersIn(const PropertyList& list)
{
    std::vector<std::string> folders;
    for (unsigned number = 1; number <= kMaxFolderKeys; ++number)
    {
        std::string path;
        if (!list.getString(folderKey(number), path) || path.empty())
            break;
        folders.push_back(path);
    }
    return folders;
}
} // namespace

void PlugIn::writePreferences()
{
    Preferences preferences;
    if (!preferences.open(kPlugInPreferenceDomain, Preferences::kCurrentUserAnyHost))
        return;
    // The library's own folders as they are now, in their order, whether there or not.
    std::vector<std::string> current;
    if (folderScanThread && loadedPreferences.readFolders)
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
                current.push_back(folder->getFullPath());
        }
    }

    // Another instance may have saved since this one read the file: what this one did
    // not change is left as the file has it.
    preferences.edit(
        [&](PropertyList& list)
        {
            bool changed = false;
            size_t i = 0;
            forEachPreference(
                preferencesHandler.get(),
                [&](int64_t index, const std::string& name, Kind kind)
                {
                    const float value = preferencesHandler->getValueNormalized(index);
                    const bool mine =
                        i >= loadedPreferences.values.size() || value != loadedPreferences.values[i];
                    ++i;
                    if (!mine && list.has(name))
                        return;
                    switch (kind)
                    {
                    case Kind::kBool:
                        list.setBool(name, preferencesHandler->getValueAsBool(index));
                        break;
                    case Kind::kLong:
                        list.setInt32(name, static_cast<int32_t>(preferencesHandler->getValueAsLong(index)));
                        break;
                    case Kind::kFloat:
                        list.setReal(name, value);
                        break;
                    }
                    changed = true;
                });
            if (!folderScanThread || !loadedPreferences.readFolders)
                return changed;

            // The folders this instance added and removed, applied to those of the file.
            const std::vector<std::string> saved = foldersIn(list);
            std::vector<std::string> folders;
            for (const std::string& path : saved)
            {
                const bool removed = contains(loadedPreferences.folders, path) && !contains(current, path) &&
                                     !contains(loadedPreferences.missingFolders, path);
                if (!removed && !contains(folders, path))
                    folders.push_back(path);
            }
            for (const std::string& path : current)
                if (!contains(loadedPreferences.folders, path) && !contains(folders, path))
                    folders.push_back(path);
            if (folders == saved)
                return changed;
            // Renumbered from 1, so a removed folder leaves no stale key behind.
            for (unsigned number = 1; number <= kMaxFolderKeys && list.remove(folderKey(number)); ++number)
            {
            }
            unsigned number = 1;
            for (const std::string& path : folders)
                list.setString(folderKey(number++), path);
            return true;
        });
}
