#pragma once

#include <string>

// Replaces a file through a temporary file beside it, renamed over the file once it is
// whole, so a reader sees the old contents or the new ones, never a mix, and a failure or
// a kill leaves the old file as it was. What the user's file is stays as it was:
// - a symbolic link is written through: its target is replaced and the link kept (a link
//   that the kernel would not follow, one in a sticky world-writable folder owned by
//   neither us nor the folder's owner, is refused);
// - an existing file keeps its permission bits, and its owner and group where the system
//   allows; a new one gets 0666 less the umask;
// - anything there that is not a regular file (a folder, a device, a FIFO) is refused and
//   nothing is written.
// The temporary file is ".NAME.XXXXXX.part", locked while it is written; one that a cut
// short save left behind (its writer killed) is removed by the next save of the same file.
class AtomicFile
{
public:
    AtomicFile() = default;
    // Discards what was not committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes the temporary file for `path`; false with reason() when the path cannot be
    // written. Any file opened before is discarded first.
    bool open(const std::string& path);
    // The temporary file, open for writing (and seeking); -1 when none is open. It stays
    // this object's: close a duplicate, never this one.
    int descriptor() const { return fd; }
    // Flushes the temporary file to disk and renames it over the target; false with
    // reason() when anything failed, and then the target is as it was.
    bool commit();
    // Removes the temporary file.
    void discard();

    // The file that is replaced: `path` with its symbolic links followed.
    const std::string& target() const { return targetPath; }
    // The errno of the last failure (0 after success).
    int error() const { return failure; }
    // The last failure in a few words, for a message.
    std::string reason() const;

private:
    bool fail(int error);

    int fd = -1;
    int lockFd = -1;
    std::string targetPath;
    std::string temporaryPath;
    int failure = 0;
    bool notRegular = false;
    bool refusedLink = false;
};
