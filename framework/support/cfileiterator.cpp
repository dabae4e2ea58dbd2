/*
 * Reads a whole folder into a sorted snapshot, then hands it out entry by entry. getFirstFile
 * builds the snapshot and answers through getNextFile, which advances the index kept in the shared
 * listing. Before a successful getFirstFile, and after rewind, getNextFile answers false. Items
 * added or removed later do not show until the next getFirstFile.
 */
#include "cfileiterator.h"

#include "filenames.h"
#include "stringutilities.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFileIterator::CFileIterator(const FileRef& folder) : folder(folder) {}

CFileIterator::~CFileIterator() = default;

void CFileIterator::rewind()
{
    listing.reset();
}

bool CFileIterator::getFirstFile(FileRef& ref, std::string& name, bool& isFolder)
{
    rewind();
    DIR* dir = ::opendir(folder.path.c_str());
    if (dir == nullptr)
        return false;
    auto fresh = std::make_unique<Listing>();
    errno = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string entryName = entry->d_name;
        if (entryName.empty() || entryName[0] == '.' || !isValidUtf8(entryName))
            continue;
        bool folderEntry = entry->d_type == DT_DIR;
        // Some file systems give no type in d_type. The entry is then looked up without following
        // links, so that a link to a folder is still not a folder.
        if (entry->d_type == DT_UNKNOWN)
        {
            struct stat info = {};
            folderEntry = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISDIR(info.st_mode);
        }
        fresh->entries.push_back({entryName, folderEntry});
    }
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return false;
    std::sort(fresh->entries.begin(), fresh->entries.end(), [](const Entry& a, const Entry& b) {
        const int order = stringCaseCompare(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    listing = std::move(fresh);
    return getNextFile(ref, name, isFolder);
}

bool CFileIterator::getNextFile(FileRef& ref, std::string& name, bool& isFolder)
{
    if (!listing || listing->next >= listing->entries.size())
        return false;
    const Entry& entry = listing->entries[listing->next++];
    ref.path = joinPath(folder.path, entry.name);
    name = entry.name;
    isFolder = entry.isFolder;
    return true;
}
