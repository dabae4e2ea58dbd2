/*
 * Lists the folder nodes directly below a scan thread as copies of name and path, made under the
 * tree mutex, so tests can compare them after the lock is released.
 */
#pragma once

#include "cfoldernode.h"
#include "folderscanthread.h"

#include <mutex>
#include <string>
#include <vector>

struct LibraryFolder
{
    std::string name; // as given when added
    std::string path;
};

inline std::vector<LibraryFolder> libraryFolders(FolderScanThread* library)
{
    std::vector<LibraryFolder> folders;
    std::lock_guard lock(library->getTreeMutex());
    for (int64_t i = 0; i < library->getChildCount(); ++i)
    {
        if (CFolderNode* folder = dynamic_cast<CFolderNode*>(library->getChild(i)))
            folders.push_back({folder->CNode::getName(), folder->getFullPath()});
    }
    return folders;
}
