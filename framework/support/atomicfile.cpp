#include "atomicfile.h"

#include "filecontents.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;
// The part of NAME a temporary name carries, so that it fits a file name's 255 bytes.
constexpr size_t kMaxStem = 200;
constexpr char kSuffix[] = ".part";
constexpr size_t kSuffixLength = sizeof kSuffix - 1;
constexpr size_t kRandomLength = 6;

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Read through /proc because umask() can only be queried by changing it, which races
// with other threads creating files.
mode_t currentUmask()
{
    std::vector<uint8_t> status;
    if (readFileContents("/proc/self/status", status, 1 << 16))
    {
        const std::string text(status.begin(), status.end());
        const std::string key = "\nUmask:";
        const size_t at = text.find(key);
        if (at != std::string::npos)
        {
            const char* digits = text.c_str() + at + key.size();
            char* end = nullptr;
            const unsigned long value = std::strtoul(digits, &end, 8);
            if (end != digits)
                return static_cast<mode_t>(value & 0777);
        }
    }
    return 022;
}

// The kernel's rule for links in shared folders (fs.protected_symlinks), which following
// links by hand would otherwise bypass: in a sticky world-writable folder only a link of
// our own or of the folder's owner is followed.
bool mayFollow(const std::string& link, const struct stat& linkInfo)
{
    struct stat folder = {};
    if (::stat(folderOf(link).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folder.st_uid;
}

// The path the links of `path` end at, which need not exist yet. Answers 0 or an errno.
int resolve(const std::string& path, std::string& target, bool& refused)
{
    std::string current = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed)
    {
        struct stat info = {};
        if (::lstat(current.c_str(), &info) != 0)
        {
            if (errno != ENOENT)
                return errno;
            target = current;
            return 0;
        }
        if (!S_ISLNK(info.st_mode))
        {
            target = current;
            return 0;
        }
        if (!mayFollow(current, info))
        {
            refused = true;
            return EACCES;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0)
            return errno;
        if (size_t(length) >= link.size())
            return ENAMETOOLONG;
        link.resize(size_t(length));
        current = link[0] == '/' ? link : folderOf(current) + "/" + link;
    }
    return ELOOP;
}

bool isRandomPart(const char* text)
{
    for (size_t i = 0; i < kRandomLength; ++i)
    {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// ".STEM.XXXXXX.part"
bool isTemporaryOf(const std::string& entry, const std::string& stem)
{
    return entry.size() == 1 + stem.size() + 1 + kRandomLength + kSuffixLength && entry[0] == '.' &&
           entry.compare(1, stem.size(), stem) == 0 && entry[1 + stem.size()] == '.' &&
           isRandomPart(entry.c_str() + 2 + stem.size()) &&
           entry.compare(entry.size() - kSuffixLength, kSuffixLength, kSuffix) == 0;
}

// A temporary file whose writer is gone no longer holds its lock: it is ours to remove.
void removeStaleTemporaries(const std::string& folder, const std::string& stem)
{
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    const int folderFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing))
    {
        // Only a regular file of our own is opened, never whatever else bears such a name.
        struct stat named = {};
        if (!isTemporaryOf(entry->d_name, stem) ||
            ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid())
            continue;
        const int fd =
            ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info = {};
        if (::fstat(fd, &info) == 0 && info.st_dev == named.st_dev && info.st_ino == named.st_ino &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == info.st_dev && named.st_ino == info.st_ino)
            ::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(listing);
}

// Whether the name still refers to the open file: a cleaner may have taken it in the moment
// between its making and its lock.
bool stillNamed(int fd, const std::string& path)
{
    struct stat open = {}, named = {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}
} // namespace

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::fail(int error)
{
    failure = error != 0 ? error : EIO;
    return false;
}

bool AtomicFile::open(const std::string& path)
{
    discard();
    failure = 0;
    notRegular = false;
    refusedLink = false;
    targetPath.clear();
    if (path.empty())
        return fail(ENOENT);
    if (const int error = resolve(path, targetPath, refusedLink))
        return fail(error);
    struct stat existing = {};
    const bool exists = ::lstat(targetPath.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
    {
        notRegular = true;
        return fail(S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
    }

    const std::string folder = folderOf(targetPath);
    const std::string stem = nameOf(targetPath).substr(0, kMaxStem);
    removeStaleTemporaries(folder, stem);
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        std::string temporary = folder + "/." + stem + "." + std::string(kRandomLength, 'X') + kSuffix;
        const int made = ::mkostemps(temporary.data(), int(kSuffixLength), O_CLOEXEC);
        if (made < 0)
            return fail(errno);
        if (::flock(made, LOCK_EX) == 0 && stillNamed(made, temporary))
        {
            fd = made;
            temporaryPath = temporary;
        }
        else
            ::close(made);
    }
    if (fd < 0)
        return fail(EAGAIN);
    // The lock stays on this duplicate while commit closes the descriptor it wrote through.
    lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lockFd < 0)
    {
        const int error = errno;
        discard();
        return fail(error);
    }

    // mkostemps makes the file 0600, which would make a preset unreadable to others.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
        ::fchown(fd, existing.st_uid, existing.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), existing.st_gid);
    const mode_t mode = exists ? existing.st_mode & 0777 : 0666 & ~currentUmask();
    if (::fchmod(fd, mode) != 0)
    {
        const int error = errno;
        discard();
        return fail(error);
    }
    return true;
}

bool AtomicFile::commit()
{
    if (fd < 0)
        return fail(EBADF);
    bool ok = ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    // Some file systems (NFS) only report write errors on close.
    const int written = std::exchange(fd, -1);
    if (::close(written) != 0 && ok)
        ok = false, error = errno;
    if (ok && ::rename(temporaryPath.c_str(), targetPath.c_str()) != 0)
        ok = false, error = errno;
    if (!ok)
    {
        discard();
        return fail(error);
    }
    temporaryPath.clear();
    ::close(std::exchange(lockFd, -1));
    failure = 0;
    return true;
}

void AtomicFile::discard()
{
    if (fd >= 0)
        ::close(std::exchange(fd, -1));
    if (!temporaryPath.empty())
        ::unlink(temporaryPath.c_str());
    temporaryPath.clear();
    if (lockFd >= 0)
        ::close(std::exchange(lockFd, -1));
}

std::string AtomicFile::reason() const
{
    if (notRegular)
        return "not a regular file";
    if (refusedLink)
        return "a symbolic link in a shared folder that is not ours to follow";
    return std::strerror(failure != 0 ? failure : EIO);
}
