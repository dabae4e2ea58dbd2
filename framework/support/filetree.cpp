/*
 * Finds, creates, renames, copies, moves and deletes files and folders through POSIX calls,
 * answering 0 for success. Lookups use lstat, so a path that ends in a symbolic link means the
 * link itself. Copy and move first pass prepareTransfer, which settles both paths and the item's
 * lstat data. Copy then recurses through copyItem, while move tries a rename and turns to copy and
 * delete when that answers EXDEV. Deletion works through folder descriptors, and copyItem also
 * uses it to clear away a half-made folder.
 */
#include "filetree.h"

#include "cfileerror.h"
#include "filenames.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool clearNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

int lstatResult(const std::string& path, struct stat& info)
{
    return ::lstat(path.c_str(), &info) == 0 ? 0 : errno;
}

int openRetrying(const char* path, int flags, mode_t mode = 0)
{
    int fd = -1;
    do
        fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// write may take only part of the data, so the pointer and the remaining size advance by what was
// taken. Zero bytes taken counts as EIO, since retrying it could loop forever.
int writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

int copyContents(int in, int out)
{
    std::vector<uint8_t> buffer(64 * 1024);
    for (;;)
    {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        if (const int result = writeAll(out, buffer.data(), static_cast<size_t>(got)))
            return result;
    }
}

int copyRegularFile(const std::string& source, const std::string& destination, mode_t mode)
{
    // The source was a regular file when it was looked at; O_NOFOLLOW and the check after
    // the open keep a swapped-in link or FIFO from being followed or blocking.
    const int in = openRetrying(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (in < 0)
        return errno;
    struct stat info = {};
    int result = ::fstat(in, &info) != 0 ? errno : (S_ISREG(info.st_mode) ? 0 : kFileResultNotRegular);
    if (result == 0 && !clearNonBlocking(in))
        result = errno;
    if (result != 0)
    {
        ::close(in);
        return result;
    }
    // O_EXCL makes the open fail with EEXIST on an occupied name, so the unlink below is not
    // reached for an item that was there before. Mode 0600 keeps other users out while the
    // contents are incomplete.
    const int out = openRetrying(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0)
    {
        result = errno;
        ::close(in);
        return result;
    }
    result = copyContents(in, out);
    // The final mode comes last and through fchmod, which the umask does not alter. The mask drops
    // the file type bits: 0100644 becomes 0644.
    if (result == 0 && ::fchmod(out, mode & 07777) != 0)
        result = errno;
    // close can report a write error that earlier calls did not, so it fails the copy too, unless
    // an earlier error is already held.
    if (::close(out) != 0 && result == 0)
        result = errno;
    ::close(in);
    if (result != 0)
        ::unlink(destination.c_str());
    return result;
}

int copySymbolicLink(const std::string& source, const std::string& destination)
{
    std::vector<char> target(256);
    for (;;)
    {
        const ssize_t length = ::readlink(source.c_str(), target.data(), target.size());
        if (length < 0)
            return errno;
        // readlink cuts a long target silently and adds no terminator, so a result that fills the
        // buffer may be incomplete. A 300-byte target returns 256 on the first pass, the buffer
        // doubles to 512, and the second pass returns 300, which fits.
        if (static_cast<size_t>(length) < target.size())
        {
            target.resize(static_cast<size_t>(length));
            break;
        }
        target.resize(target.size() * 2);
    }
    target.push_back(0);
    return ::symlink(target.data(), destination.c_str()) == 0 ? 0 : errno;
}

int listNames(const std::string& folder, std::vector<std::string>& names)
{
    const int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno;
    // Once fdopendir succeeds, closedir also closes the descriptor; only a failed call leaves it
    // to be closed here.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr)
    {
        const int result = errno;
        ::close(fd);
        return result;
    }
    // readdir returns null both at the end and on error, and only errno tells them apart. It is
    // cleared before the loop and read before closedir can change it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const int result = errno;
    ::closedir(dir);
    return result;
}

// Copies by the type in info, which the caller took with lstat, and calls itself for the entries
// of a folder. Sockets, devices and FIFOs answer kFileResultNotRegular, which also fails the copy
// of a folder that holds one.
int copyItem(const std::string& source, const std::string& destination, const struct stat& info)
{
    if (S_ISLNK(info.st_mode))
        return copySymbolicLink(source, destination);
    if (S_ISREG(info.st_mode))
        return copyRegularFile(source, destination, info.st_mode);
    if (!S_ISDIR(info.st_mode))
        return kFileResultNotRegular;

    // Private until complete, so nobody works in a half-made copy.
    if (::mkdir(destination.c_str(), 0700) != 0)
        return errno;
    std::vector<std::string> names;
    int result = listNames(source, names);
    for (const std::string& name : names)
    {
        if (result != 0)
            break;
        struct stat child = {};
        result = lstatResult(joinPath(source, name), child);
        if (result == 0)
            result = copyItem(joinPath(source, name), joinPath(destination, name), child);
    }
    // Set after the children are in place: a folder mode without write permission, such as 0555,
    // could otherwise stop entries from being created.
    if (result == 0 && ::chmod(destination.c_str(), info.st_mode & 07777) != 0)
        result = errno;
    // Reached only after mkdir made the destination, so an item that already had that name is not
    // deleted.
    if (result != 0)
        DeleteFileOrFolderTree(destination);
    return result;
}

// Takes over folderFd and closes it, also when fdopendir fails. Entries are reached relative to
// the descriptor, so renaming a parent folder meanwhile does not redirect the deletion. Errors do
// not stop the loop, and one folder descriptor stays open per level of depth.
int deleteEntriesAt(int folderFd)
{
    DIR* dir = ::fdopendir(folderFd);
    if (dir == nullptr)
    {
        const int result = errno;
        ::close(folderFd);
        return result;
    }
    // Removing entries while readdir walks the folder may skip some, so the names come first.
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    int first = errno;
    const int fd = ::dirfd(dir);
    auto note = [&first](int result) {
        if (first == 0)
            first = result;
    };
    for (const std::string& name : names)
    {
        struct stat info = {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            note(errno);
            continue;
        }
        if (S_ISDIR(info.st_mode))
        {
            const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
            if (child < 0)
                note(errno);
            else
                note(deleteEntriesAt(child));
        }
        // Tried even when emptying the child failed; the ENOTEMPTY that may follow does not
        // replace the earlier cause, because note keeps only the first.
        if (::unlinkat(fd, name.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) != 0)
            note(errno);
    }
    ::closedir(dir);
    return first;
}

// The name an item gets in a folder, with the checks shared by copy and move.
int prepareTransfer(const std::string& source, const std::string& destinationFolder, const std::string& newName,
                    std::string& from, std::string& to, struct stat& info)
{
    from = normalizeAbsolutePath(source);
    const std::string folder = normalizeAbsolutePath(destinationFolder);
    if (from.empty() || folder.empty() || from == "/")
        return EINVAL;
    const std::string name = newName.empty() ? from.substr(from.rfind('/') + 1) : newName;
    if (!isValidFileName(name))
        return kFileResultBadName;
    if (const int result = lstatResult(from, info))
        return result;
    // A folder copied into itself would copy its own copy until the disk is full.
    if (S_ISDIR(info.st_mode) && isSameOrInside(folder, from))
        return EINVAL;
    to = joinPath(folder, name);
    return 0;
}
} // namespace

// Writes out only on success, so FindFileOrFolder can be given one FileRef as both parent and
// result.
int MakeFileRef(const std::string& path, FileRef& out)
{
    const std::string normal = normalizeAbsolutePath(path);
    if (normal.empty())
        return EINVAL;
    struct stat info = {};
    if (const int result = lstatResult(normal, info))
        return result;
    out.path = normal;
    return 0;
}

int FindFileOrFolder(const FileRef& parent, const std::string& name, FileRef& out)
{
    if (!isValidFileName(name))
        return kFileResultBadName;
    return MakeFileRef(joinPath(parent.path, name), out);
}

int CreateFile(const FileRef& parent, const std::string& name, uint32_t, uint32_t, FileRef* out)
{
    if (!isValidFileName(name))
        return kFileResultBadName;
    const std::string path = joinPath(parent.path, name);
    const int fd = openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    if (out != nullptr)
        out->path = path;
    return 0;
}

int CreateFolder(const FileRef& parent, const std::string& name, FileRef* out)
{
    if (!isValidFileName(name))
        return kFileResultBadName;
    const std::string path = joinPath(parent.path, name);
    // EEXIST goes on to the lookup, so calling this twice succeeds both times. The item found may
    // be a file; its type is not checked.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        return errno;
    FileRef found;
    const int result = MakeFileRef(path, found);
    if (result == 0 && out != nullptr)
        *out = found;
    return result;
}

int FindOrCreateFolder(const FileRef& parent, const std::string& name, FileRef& out, bool create)
{
    const int result = FindFileOrFolder(parent, name, out);
    // A lookup failure other than a bad name leads to an attempt to create, not just ENOENT; mkdir
    // then reports a lasting problem itself.
    if (result == 0 || !create || result == kFileResultBadName)
        return result;
    return CreateFolder(parent, name, &out);
}

int FindOrCreateFileInTree(const FileRef* base, const std::string& path, uint32_t creator, uint32_t type,
                           int32_t mode, FileRef& out)
{
    const bool fromRoot = base == nullptr || (!path.empty() && path[0] == '/');
    // Only "/" separates: quotes and backslashes are ordinary name characters here. An
    // absolute path has its ".." resolved as text, so it cannot climb above the root.
    const std::string walked = fromRoot ? normalizeAbsolutePath("/" + path) : path;
    std::vector<std::string> components;
    // start may equal the size, so a trailing slash yields one last empty piece, which is skipped:
    // a//b/ gives a and b.
    for (size_t start = 0; start <= walked.size();)
    {
        size_t end = walked.find('/', start);
        if (end == std::string::npos)
            end = walked.size();
        const std::string component = walked.substr(start, end - start);
        if (component == "..")
            return kFileResultBadName;
        if (!component.empty() && component != ".")
            components.push_back(component);
        start = end + 1;
    }

    FileRef current;
    if (fromRoot)
    {
        if (const int result = MakeFileRef("/", current))
            return result;
    }
    else
        current = *base;
    if (components.empty())
        return 0;

    // current is both parent and result. That works because the lookup leaves it alone on failure
    // and creation builds the new path before writing it. The last component is left for the mode
    // to decide.
    for (size_t i = 0; i + 1 < components.size(); ++i)
        if (const int result = FindOrCreateFolder(current, components[i], current, mode != kMacFindOnly))
            return result;

    const std::string& last = components.back();
    const int found = FindFileOrFolder(current, last, out);
    if (found == 0 || found == kFileResultBadName)
        return found;
    if (mode == kMacFindOrCreateFile)
        return CreateFile(current, last, creator, type, &out);
    if (mode == kMacFindOrCreateFolder)
        return CreateFolder(current, last, &out);
    return found;
}

bool IsFolder(const FileRef& ref)
{
    struct stat info = {};
    return lstatResult(ref.path, info) == 0 && S_ISDIR(info.st_mode);
}

int GetFileName(const FileRef& ref, std::string& name)
{
    struct stat info = {};
    if (const int result = lstatResult(ref.path, info))
        return result;
    name = ref.path == "/" ? ref.path : ref.path.substr(ref.path.rfind('/') + 1);
    return 0;
}

int GetParent(const FileRef& ref, FileRef& parent)
{
    const std::string normal = normalizeAbsolutePath(ref.path);
    if (normal.empty() || normal == "/")
        return EINVAL;
    // For /a the slash is at 0 and the parent is the root; for /a/b the parent is /a.
    const size_t slash = normal.rfind('/');
    return MakeFileRef(slash == 0 ? "/" : normal.substr(0, slash), parent);
}

int RenameFileOrFolder(const std::string& from, const std::string& to)
{
    if (from == to)
        return 0;
    // RENAME_NOREPLACE lets the kernel check and rename in one step, so no other program can put
    // an item under the new name in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Kept because later calls overwrite errno. EEXIST and EXDEV are answered as they are;
    // MoveFileOrFolder relies on seeing EXDEV to switch to copying.
    const int refused = errno;
    // EINVAL also answers a folder moved into itself; only a file system without the flag
    // is worth the slower ways below.
    if ((refused != EINVAL && refused != ENOSYS) ||
        isSameOrInside(normalizeAbsolutePath(to), normalizeAbsolutePath(from)))
        return refused == ENOSYS ? EINVAL : refused;

    struct stat info = {};
    if (const int result = lstatResult(from, info))
        return result;
    if (!S_ISDIR(info.st_mode))
    {
        // link() fails on an existing name, which makes the two steps safe.
        if (::link(from.c_str(), to.c_str()) == 0)
        {
            // If the old name cannot be removed, the new one is withdrawn to avoid leaving the
            // item under two names.
            if (::unlink(from.c_str()) == 0)
                return 0;
            const int result = errno;
            ::unlink(to.c_str());
            return result;
        }
        // These three say that a link cannot be made here, not that the name is taken; EEXIST and
        // the rest are final.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
            return errno;
    }
    // Last resort on file systems without links: a window remains between check and rename.
    struct stat existing = {};
    const int present = lstatResult(to, existing);
    if (present == 0)
        return EEXIST;
    // Only ENOENT shows that the name is free; an error such as EACCES leaves that unknown, so
    // nothing is renamed.
    if (present != ENOENT)
        return present;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int CopyFileOrFolder(const std::string& source, const std::string& destinationFolder, const std::string& newName,
                     std::string& newPath)
{
    std::string from, to;
    struct stat info = {};
    if (const int result = prepareTransfer(source, destinationFolder, newName, from, to, info))
        return result;
    const int result = copyItem(from, to, info);
    if (result == 0)
        newPath = to;
    return result;
}

int CopyFileOrFolder(const FileRef& source, const FileRef& destinationFolder, FileRef* out)
{
    std::string newPath;
    const int result = CopyFileOrFolder(source.path, destinationFolder.path, "", newPath);
    if (result == 0 && out != nullptr)
        out->path = newPath;
    return result;
}

int MoveFileOrFolder(const std::string& source, const std::string& destinationFolder, const std::string& newName,
                     std::string& newPath)
{
    std::string from, to;
    struct stat info = {};
    if (const int result = prepareTransfer(source, destinationFolder, newName, from, to, info))
        return result;
    int result = RenameFileOrFolder(from, to);
    // A rename cannot cross file systems. A failed copy returns before the source is touched; a
    // complete one sets newPath before the delete, so a failed delete still comes with the copy's
    // path.
    if (result == EXDEV)
    {
        result = copyItem(from, to, info);
        if (result != 0)
            return result;
        newPath = to;
        return DeleteFileOrFolderTree(from);
    }
    if (result == 0)
        newPath = to;
    return result;
}

int MoveFileOrFolder(const FileRef& source, const FileRef& destinationFolder, FileRef* out)
{
    std::string newPath;
    const int result = MoveFileOrFolder(source.path, destinationFolder.path, "", newPath);
    // Tests newPath rather than the result, so out also names the copy when only deleting the
    // source failed.
    if (!newPath.empty() && out != nullptr)
        out->path = newPath;
    return result;
}

int DeleteFolderContents(const std::string& folder)
{
    const int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno;
    return deleteEntriesAt(fd);
}

int DeleteFileOrFolderTree(const std::string& path)
{
    struct stat info = {};
    if (const int result = lstatResult(path, info))
        return result;
    if (!S_ISDIR(info.st_mode))
        return ::unlink(path.c_str()) == 0 ? 0 : errno;
    // An error from the contents outranks that of rmdir, which would often say just ENOTEMPTY. It
    // is answered even if rmdir then succeeds.
    const int contents = DeleteFolderContents(path);
    if (::rmdir(path.c_str()) != 0)
        return contents != 0 ? contents : errno;
    return contents;
}
