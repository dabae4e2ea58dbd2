#pragma once

#include <cstdint>
#include <string>

// An item that existed when the reference was made: its normalized absolute path. Unlike
// a file-system object id it does not follow the item when another program moves it.
struct FileRef
{
    std::string path;

    bool operator==(const FileRef&) const = default;
};

enum MacFileCreationMode : int32_t
{
    kMacFindOnly = 0,
    kMacFindOrCreateFile = 1,
    kMacFindOrCreateFolder = 2,
};

// Every routine answers 0, an errno value or a kFileResult... value (cfileerror.h). Names
// given to a routine are single components (isValidFileName); anything else answers
// kFileResultBadName, so a name from a preset file never leaves its folder.

// An absolute path, normalized as text; the item must exist (a symbolic link counts as
// the item it is, not as its target).
int MakeFileRef(const std::string& path, FileRef& out);

int FindFileOrFolder(const FileRef& parent, const std::string& name, FileRef& out);
// Never replaces an existing item. Creator and type codes do not exist here.
int CreateFile(const FileRef& parent, const std::string& name, uint32_t creator, uint32_t type, FileRef* out);
// An item of that name that is already there is looked up and answered instead.
int CreateFolder(const FileRef& parent, const std::string& name, FileRef* out);
int FindOrCreateFolder(const FileRef& parent, const std::string& name, FileRef& out, bool create);

// Walks `path` component by component ("/" between them) from `base`, or from the root
// folder when there is no base or the path is absolute; folders on the way are created
// unless `mode` is kMacFindOnly. A path without components answers 0 and leaves `out`.
int FindOrCreateFileInTree(const FileRef* base, const std::string& path, uint32_t creator, uint32_t type,
                           int32_t mode, FileRef& out);

// A symbolic link is never a folder, so walks never follow one out of a tree.
bool IsFolder(const FileRef& ref);
int GetFileName(const FileRef& ref, std::string& name);
int GetParent(const FileRef& ref, FileRef& parent);

inline int SetFileCreator(const FileRef&, uint32_t) { return 0; }
inline int SetFileType(const FileRef&, uint32_t) { return 0; }
inline uint32_t GetFileCreator(const FileRef&) { return 0; }
inline uint32_t GetFileType(const FileRef&) { return 0; }

// Renames or moves within one file system; an existing item at `to` is never replaced
// (EEXIST). Renaming an item to its own path succeeds without touching it.
int RenameFileOrFolder(const std::string& from, const std::string& to);

// Copies the item into the folder, under `newName` unless it is empty. Nothing existing is
// overwritten or merged into; symbolic links are copied as links; a copy that fails half
// way is removed again. On success `newPath` is the copy's path.
int CopyFileOrFolder(const std::string& source, const std::string& destinationFolder, const std::string& newName,
                     std::string& newPath);
int CopyFileOrFolder(const FileRef& source, const FileRef& destinationFolder, FileRef* out);

// Like the copy, moving instead. Across file systems the item is copied and the source
// deleted once the copy is complete; when only that delete fails, `newPath` still names
// the copy and the delete's result is answered.
int MoveFileOrFolder(const std::string& source, const std::string& destinationFolder, const std::string& newName,
                     std::string& newPath);
int MoveFileOrFolder(const FileRef& source, const FileRef& destinationFolder, FileRef* out);

// Deletes everything inside the folder, hidden items included, without following symbolic
// links; goes on past failures and answers the first.
int DeleteFolderContents(const std::string& folder);
// The item itself, with everything inside it when it is a folder.
int DeleteFileOrFolderTree(const std::string& path);
