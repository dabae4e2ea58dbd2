/*
 * Wraps one file or folder on disk as an object that remembers its path, an optional open
 * descriptor and the code of its last error. The create functions resolve a path into `ref`,
 * open() turns that reference into `fd`, and reading, writing, seeking and clearing need both,
 * which checkOpen() tests first. Results of the system calls and file routines pass through one
 * mapping into `lastError`, which the data operations reset when they start. Renaming, moving and
 * trashing update the stored path so that the object follows its item. A few paths, such as open()
 * on a folder or revealInFileManager(), answer a code without recording it.
 */
#include "cfile.h"

#include "desktop.h"
#include "filenames.h"
#include "stringutilities.h"
#include "xdgfolders.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <new>
#include <vector>

#include <clocale>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Only the O_NONBLOCK bit is removed; the other status flags are written back as read. On failure
// errno is left for open() to pick up.
bool clearNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Empty components are dropped, so leading, doubled and trailing slashes do not matter: "/a//b/"
// gives "a" and "b", and "/" gives an empty list.
std::vector<std::string> splitAtSlashes(const std::string& path)
{
    std::vector<std::string> components;
    // `start` may equal the size, which happens after a trailing slash; the last round then finds
    // an empty piece and ends the loop.
    for (size_t start = 0; start <= path.size();)
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

// The constant is negative, so subtracting it moves the origin back to 1900: a stamp of 0 seconds
// becomes 2208988800.0.
double sinceJan1st1900(const statx_timestamp& stamp)
{
    return static_cast<double>(stamp.tv_sec) + stamp.tv_nsec * 1e-9 - CFile::mJan1st1900;
}

bool earlier(const statx_timestamp& a, const statx_timestamp& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}
} // namespace

CFile::CFile() = default;

// The parameter hides the member of the same name, so the body tests the pointer passed in. The
// FileRef is copied and the caller keeps its own; with null, `lastError` stays kFileNotCreated.
CFile::CFile(const FileRef* ref) : ref(ref ? std::make_unique<FileRef>(*ref) : nullptr)
{
    if (ref)
        lastError = kFileNoError;
}

// Virtual calls made while constructing resolve to CFile's own create(), not to an override in a
// derived class. The outcome is left in `lastError`, since a constructor has no result to answer.
CFile::CFile(const FileRef* parent, const std::string& path, int32_t mode)
{
    if (parent == nullptr)
    {
        create(path, mode, kFileReadWrite);
        return;
    }
    // A temporary CFile is enough as the parent, because create() keeps a copy of the item found
    // and no pointer to the parent.
    CFile folder(parent);
    create(&folder, path, mode, kFileReadWrite);
}

CFile::CFile(const std::string& path, int32_t mode)
{
    create(path, mode, kFileReadWrite);
}

CFile::CFile(FileSpecialFolder folder, const std::string& path, int32_t mode)
{
    create(folder, path, mode, kFileReadWrite);
}

CFile::CFile(FileSpecialFolder folder)
{
    // When the folder is unavailable, getSpecialFolder() has already recorded the reason in
    // `lastError`; an unknown number leaves kFileNotCreated.
    ref = getSpecialFolder(folder);
    if (ref)
        lastError = kFileNoError;
}

// The descriptor is deliberately not copied: two objects holding the same number would both close
// it. The error code starts afresh from whether there is a reference, whatever the source last
// reported.
CFile::CFile(const CFile& other)
    : ref(other.ref ? std::make_unique<FileRef>(*other.ref) : nullptr),
      lastError(other.ref ? kFileNoError : kFileNoReference)
{
}

CFile& CFile::operator=(const CFile& other)
{
    // Without this test, assigning an object to itself would close its open file.
    if (this != &other)
    {
        close();
        ref = other.ref ? std::make_unique<FileRef>(*other.ref) : nullptr;
        lastError = other.ref ? kFileNoError : kFileNoReference;
    }
    return *this;
}

CFile::~CFile()
{
    close();
}

int32_t CFile::create(FileSpecialFolder folder, const std::string& path, int32_t mode, int32_t access)
{
    CFile special(folder);
    if (!special.ref)
    {
        // A failed special folder leaves this object empty, not still pointing at its earlier
        // item, and hands over the error found by the temporary.
        close();
        ref.reset();
        lastError = special.lastError;
        return lastError;
    }
    return create(&special, path, mode, access);
}

// The direct attempt in createOne() decides the normal case. After a failure the path is walked
// component by component, which either finds a more exact error or, if the steps now succeed,
// yields the reference after all.
int32_t CFile::create(CFile* parent, const std::string& path, int32_t mode, int32_t access)
{
    if (createOne(parent, path, mode, access) == kFileNoError)
        return kFileNoError;
    const bool absolute = !path.empty() && path[0] == '/';
    // createOne() has already set the error for an unusable parent, and there is no folder to
    // start the walk from.
    if (parent != nullptr && !absolute && !(parent->ref && parent->isFolder()))
        return lastError;

    // The walk again, one folder at a time, to tell a folder that cannot be made (8) from
    // the item itself failing.
    FileRef current;
    // A relative path starts at the parent; an absolute one, or one without a parent, starts at
    // the root.
    if (parent != nullptr && !absolute)
        current = *parent->ref;
    else if (const int result = MakeFileRef("/", current))
        return handleSystemError(result);
    std::string walked = path;
    std::replace(walked.begin(), walked.end(), '\\', '/');
    const std::vector<std::string> components = splitAtSlashes(walked);
    // A path such as "" or "/" names no item. Leaving here also keeps `components.size() - 1` and
    // `components.back()` below valid.
    if (components.empty())
        return lastError = kFileNoReference;

    // For "a/b/c", a folder request walks a, b and c as folders, while the file and find modes
    // walk a and b and treat c as the item.
    const size_t folderCount = mode == kFileFindOrCreateFolder ? components.size() : components.size() - 1;
    for (size_t i = 0; i < folderCount; ++i)
    {
        FileRef next;
        // A find uses the lookup that creates nothing; the other modes make missing folders on the
        // way.
        const int result = mode == kFileFind ? FindFileOrFolder(current, components[i], next)
                                             : FindOrCreateFolder(current, components[i], next, true);
        if (result != 0 || !IsFolder(next))
        {
            // A component that exists but is not a folder gives result 0, so ENOTDIR stands in for
            // it in a find.
            lastError = mode == kFileFind ? fileErrorFromResult(result != 0 ? result : ENOTDIR) : kFileAccessDenied;
            return lastError;
        }
        current = next;
    }
    if (mode == kFileFindOrCreateFolder)
    {
        ref = std::make_unique<FileRef>(current);
        return lastError = kFileNoError;
    }

    FileRef item;
    int result = FindFileOrFolder(current, components.back(), item);
    // A rejected name is not tried again as a new file, so its own error is the one reported.
    if (result != 0 && result != kFileResultBadName && mode == kFileFindOrCreateFile)
        result = CreateFile(current, components.back(), 0, 0, &item);
    if (result != 0)
    {
        lastError = fileErrorFromResult(result);
        return lastError;
    }
    ref = std::make_unique<FileRef>(item);
    return lastError = kFileNoError;
}

int32_t CFile::createOne(CFile* parent, const std::string& name, int32_t mode, int32_t)
{
    // The old handle and reference go before the lookup, so a failure leaves an empty object,
    // never one that still refers to the previous item.
    close();
    ref.reset();
    lastError = kFileNoError;
    const FileRef* base = nullptr;
    if (parent != nullptr && parent->ref && parent->isFolder())
        base = parent->ref.get();
    else if (parent != nullptr && (name.empty() || name[0] != '/'))
        // A relative name below a file or a deleted folder would otherwise land at the root.
        return lastError = kFileNoReference;

    FileRef found;
    const int result = FindOrCreateFileInTree(base, name, 0, 0, mode, found);
    if (result != 0)
        return handleSystemError(result);
    // Success without a path is treated as no item, which keeps a reference with an empty path
    // from being stored.
    if (found.path.empty())
        return lastError = kFileNoReference;
    ref = std::make_unique<FileRef>(found);
    return lastError;
}

int32_t CFile::create(const std::string& path, int32_t mode, int32_t access)
{
    return create(static_cast<CFile*>(nullptr), path, mode, access);
}

std::unique_ptr<CFile> CFile::copyTo(const std::string& folderPath, const std::string& newName)
{
    if (!ref)
    {
        lastError = kFileNoReference;
        return nullptr;
    }
    std::string newPath;
    const int result = CopyFileOrFolder(ref->path, folderPath, newName, newPath);
    if (result != 0)
    {
        handleSystemError(result);
        return nullptr;
    }
    lastError = kFileNoError;
    // The constructor copies this local FileRef, so the new object does not depend on it. The copy
    // is returned unopened, and this object keeps its own reference.
    const FileRef copy{newPath};
    return std::make_unique<CFile>(&copy);
}

CFile* CFile::moveTo(const std::string& folderPath, const std::string& newName)
{
    if (!ref)
    {
        lastError = kFileNoReference;
        return this;
    }
    std::string newPath;
    const int result = MoveFileOrFolder(ref->path, folderPath, newName, newPath);
    // The new path is adopted before the result is looked at, so the reference follows whatever
    // location was reported even when the move also answers an error.
    if (!newPath.empty())
        ref->path = newPath;
    if (result != 0)
        handleSystemError(result);
    else
        lastError = kFileNoError;
    return this;
}

// The new name is built in steps: the old extension is added if wanted and absent, then a free
// name is chosen, then the characters are made valid. The reference changes only after the rename
// on disk succeeded.
int32_t CFile::rename(const std::string& newName, bool keepExtension, bool makeUnique)
{
    if (!ref)
        return lastError = kFileNoReference;
    std::string extension;
    splitPathAndExtension(newName, extension);
    std::string name = newName;
    const std::string current = getName(true);
    const std::string currentExtension = getExtension();
    if (keepExtension && extension.empty() && !currentExtension.empty())
        name += kExtensionSeparator + currentExtension;
    const std::string folder = parentPath();
    // A name that compares equal to the current one skips this step; otherwise the item would be
    // found to occupy its own name and be given a number.
    if (makeUnique && stringCaseCompare(name, current) != 0)
        name = createUniqueName(folder, name);
    name = createValidFileName(name);
    if (!isValidFileName(name))
        return lastError = kFileOtherError;

    const std::string target = joinPath(folder, name);
    const int result = RenameFileOrFolder(ref->path, target);
    if (result != 0)
        return handleSystemError(result);
    ref->path = target;
    return lastError = kFileNoError;
}

int32_t CFile::setFileCreatorAndType(uint32_t creator, uint32_t type)
{
    if (!ref)
        return lastError = kFileNoReference;
    SetFileCreator(*ref, creator);
    SetFileType(*ref, type);
    return lastError = kFileNoError;
}

// 0 is also the answer without a reference, and then `lastError` is set; with a reference
// `lastError` is not touched.
uint32_t CFile::getFileCreator()
{
    if (!ref)
    {
        lastError = kFileNoReference;
        return 0;
    }
    return GetFileCreator(*ref);
}

uint32_t CFile::getFileType()
{
    if (!ref)
    {
        lastError = kFileNoReference;
        return 0;
    }
    return GetFileType(*ref);
}

// Compares the stored paths as text. Two objects without a reference are equal, while two
// different paths to the same file are not.
bool CFile::isEqual(const CFile& other) const
{
    return (ref ? ref->path : std::string()) == (other.ref ? other.ref->path : std::string());
}

int32_t CFile::moveToTrash()
{
    if (!ref)
        return lastError = kFileNoReference;
    std::string trashed;
    // The leading :: picks the free function; without it the name would mean this member.
    const int result = ::moveToTrash(ref->path, trashed);
    if (result != 0)
        return handleSystemError(result);
    // The object now refers to the item at its place in the trash.
    ref->path = trashed;
    return lastError = kFileNoError;
}

// A folder must be empty, since rmdir refuses any other; deleteDirectoryTree() empties it first.
// After success the object has no reference, and after a failure it keeps the old one.
int32_t CFile::deletePermanently()
{
    close();
    if (!ref)
        return lastError = kFileNoReference;
    const int done = isFolder() ? ::rmdir(ref->path.c_str()) : ::unlink(ref->path.c_str());
    if (done != 0)
        return handleSystemError(errno);
    ref.reset();
    return lastError = kFileNoError;
}

// isFolder() also proves that `ref` is set before it is dereferenced. The folder is removed even
// if emptying it reported an error, and the removal decides the result: once the folder is gone,
// the earlier error is dropped.
int32_t CFile::deleteDirectoryTree()
{
    if (!isFolder())
        return kFileNoReference;
    const int32_t contents = deleteRecursively(*ref);
    const int32_t folder = deletePermanently();
    if (folder == kFileNoError)
        return kFileNoError;
    // The folder's own failure (not empty) says less than why its contents stayed.
    if (contents != kFileNoError)
        lastError = contents;
    return lastError;
}

const FileRef* CFile::getFileRef() const
{
    return ref.get();
}

// lstat looks at the item itself, so a symbolic link whose target is missing still exists.
bool CFile::exists() const
{
    struct stat info = {};
    return ref && ::lstat(ref->path.c_str(), &info) == 0;
}

bool CFile::isFolder() const
{
    return ref && IsFolder(*ref);
}

// Unlike exists(), this follows symbolic links. Folders, devices and failures answer 0, the same
// as an empty file, and `lastError` is not changed.
uint64_t CFile::getSize() const
{
    struct stat info = {};
    if (!ref || ::stat(ref->path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

// Reads the last error, not the position. Reading exactly 10 bytes from a 10-byte file does not
// yet report the end; the next read does, and a later successful read or seek clears it again. An
// object that is not open counts as at its end.
bool CFile::getEOF()
{
    if (!checkOpen())
        return true;
    return lastError == kFileEndOfFile;
}

std::string CFile::getName(bool withExtension)
{
    const std::string path = getFullPath();
    std::string name;
    // A trailing slash stays part of the name: "/a/b/" gives "b/", and "/" gives "/".
    if (!path.empty() && path.back() == '/')
    {
        const size_t slash = path.size() > 1 ? path.rfind('/', path.size() - 2) : std::string::npos;
        name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    else
    {
        const size_t slash = path.rfind('/');
        name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    if (withExtension)
        return name;
    std::string extension;
    return splitPathAndExtension(name, extension);
}

std::string CFile::getFullPath()
{
    if (!ref)
    {
        lastError = kFileNoReference;
        return {};
    }
    return ref->path;
}

// The last slash is dropped with the name, so "/a/b" gives "/a" but "/a" gives an empty string,
// where parentPath() answers "/". A path ending in a slash also gives an empty string.
std::string CFile::getPathWithoutName()
{
    const std::string path = getFullPath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return {};
    return path.substr(0, slash);
}

std::string CFile::getExtension()
{
    std::string extension;
    splitPathAndExtension(getFullPath(), extension);
    return extension;
}

// Compares whole components, with backslashes counted as slashes. The answer has no leading slash:
// "/a/b/c" and "/a/b/d" give "a/b", and "/ab" and "/ac" give an empty string.
std::string CFile::getCommonPath(const std::string& otherPath)
{
    std::string mine = getFullPath();
    std::string other = otherPath;
    std::replace(mine.begin(), mine.end(), '\\', '/');
    std::replace(other.begin(), other.end(), '\\', '/');
    const std::vector<std::string> a = splitAtSlashes(mine);
    const std::vector<std::string> b = splitAtSlashes(other);
    std::string common;
    for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
        common += (i == 0 ? "" : "/") + a[i];
    return common;
}

// On failure the three outputs are left untouched, which is why the single getters below start
// them at 0.
void CFile::getFileTimes(double& creation, double& modification, double& access)
{
    if (!ref)
    {
        lastError = kFileNoReference;
        return;
    }
    struct statx info = {};
    if (::statx(AT_FDCWD, ref->path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
    {
        handleSystemError(errno);
        return;
    }
    // The later of the content and attribute changes counts as the modification. With a content
    // change at 100 and an attribute change at 150, the modification is 150 and the substitute
    // creation time 100.
    const statx_timestamp& changed = earlier(info.stx_mtime, info.stx_ctime) ? info.stx_ctime : info.stx_mtime;
    const statx_timestamp& first = earlier(info.stx_mtime, info.stx_ctime) ? info.stx_mtime : info.stx_ctime;
    // The mask tells whether the file system really supplied a birth time; asking for it does not
    // guarantee one.
    creation = sinceJan1st1900((info.stx_mask & STATX_BTIME) ? info.stx_btime : first);
    modification = sinceJan1st1900(changed);
    access = sinceJan1st1900(info.stx_atime);
}

double CFile::getCreationTime()
{
    double creation = 0, modification = 0, access = 0;
    getFileTimes(creation, modification, access);
    return creation;
}

double CFile::getModificationTime()
{
    double creation = 0, modification = 0, access = 0;
    getFileTimes(creation, modification, access);
    return modification;
}

double CFile::getAccessTime()
{
    double creation = 0, modification = 0, access = 0;
    getFileTimes(creation, modification, access);
    return access;
}

std::string CFile::getCreationTimeString()
{
    return getTimeAsString(getCreationTime());
}

std::string CFile::getModificationTimeString()
{
    return getTimeAsString(getModificationTime());
}

std::string CFile::getAccessTimeString()
{
    return getTimeAsString(getAccessTime());
}

std::string CFile::getTimeAsString(double seconds)
{
    // Adding the negative constant returns to Unix time. floor rounds towards the past before 1970
    // too, so -0.5 becomes -1, where a plain cast would give 0.
    const double unixTime = std::floor(seconds + mJan1st1900);
    // NaN and infinities must be caught here, because casting them to an integer type is
    // undefined.
    if (!std::isfinite(unixTime))
        return {};
    const auto moment = static_cast<std::time_t>(unixTime);
    std::tm local = {};
    if (::localtime_r(&moment, &local) == nullptr)
        return {};
    // Never setlocale: the host owns the process locale.
    locale_t timeLocale = ::newlocale(LC_TIME_MASK, "", nullptr);
    // The empty name takes the locale from the environment, which fails if that locale is not
    // installed; "C" is then the substitute.
    if (timeLocale == nullptr)
        timeLocale = ::newlocale(LC_TIME_MASK, "C", nullptr);
    if (timeLocale == nullptr)
        return {};
    char text[128];
    // strftime_l answers 0 when the text does not fit, and the returned string is then empty.
    const size_t length = ::strftime_l(text, sizeof text, "%x %X", &local, timeLocale);
    ::freelocale(timeLocale);
    return std::string(text, length);
}

// Never creates a file, as no O_CREAT is passed. An earlier handle is closed first, so after a
// failed attempt to open a file the object is not open. The new descriptor stays local until it
// has passed the checks below.
int32_t CFile::open(int32_t access)
{
    if (!ref)
        return lastError = kFileNoReference;
    if (isFolder())
        return kFileIsFolder;
    close();
    // O_NONBLOCK keeps a FIFO without a writer from hanging the open; fstat then refuses it.
    const int flags = (access == kFileReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int opened = -1;
    do
        opened = ::open(ref->path.c_str(), flags);
    while (opened < 0 && errno == EINTR);
    // EISDIR is still possible after the test above, if the path became a folder in between.
    if (opened < 0)
        return errno == EISDIR ? kFileIsFolder : handleSystemError(errno);

    struct stat info = {};
    // Checking the descriptor, not the path, makes sure that the item examined is the one opened.
    // errno is saved at once, because the close calls below may change it.
    int result = ::fstat(opened, &info) != 0 ? errno : 0;
    // Opening a folder for reading succeeds on Linux, so it has to be recognised here as well.
    if (result == 0 && S_ISDIR(info.st_mode))
    {
        ::close(opened);
        return kFileIsFolder;
    }
    if (result == 0 && !S_ISREG(info.st_mode))
        result = kFileResultNotRegular;
    // Left on, O_NONBLOCK could make reads of a locked or remote file answer EAGAIN.
    if (result == 0 && !clearNonBlocking(opened))
        result = errno;
    if (result != 0)
    {
        ::close(opened);
        return handleSystemError(result);
    }
    fd = opened;
    return lastError = kFileNoError;
}

// May be called repeatedly; setting `fd` to -1 keeps a descriptor number from being closed twice.
// The answer tells whether there is a reference, and `lastError` is left alone, so callers can
// close without losing an earlier error.
int32_t CFile::close()
{
    if (fd >= 0)
    {
        ::close(fd);
        fd = -1;
    }
    return ref ? kFileNoError : kFileNoReference;
}

int32_t CFile::clear()
{
    if (!checkOpen())
        return lastError;
    lastError = kFileNoError;
    // POSIX keeps the offset past a truncation, and the next write would leave a hole.
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        handleSystemError(errno);
    return lastError;
}

// Continues after short reads until `count` bytes have arrived. At the end of the file or on an
// error it answers the bytes obtained so far and sets `lastError`, so a caller should check both.
// A null buffer is accepted for a count of 0.
uint64_t CFile::read(uint8_t* buffer, uint64_t count)
{
    if (!checkOpen())
        return 0;
    lastError = kFileNoError;
    if (buffer == nullptr && count > 0)
    {
        lastError = kFileOtherError;
        return 0;
    }
    uint64_t done = 0;
    while (done < count)
    {
        // One call asks for at most 1 GiB; a request for 2.5 GiB takes at least three rounds.
        const ssize_t got = ::read(fd, buffer + done, std::min<uint64_t>(count - done, 1 << 30));
        // A signal interrupted the call before any data was transferred, so the same piece is
        // asked for again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            handleSystemError(errno);
            return done;
        }
        if (got == 0)
        {
            handleSystemError(kFileResultEndOfFile);
            return done;
        }
        done += static_cast<uint64_t>(got);
    }
    return done;
}

std::unique_ptr<uint8_t[]> CFile::readAll(uint64_t& size)
{
    size = 0;
    const int64_t position = getPosition();
    // Position 0 is also getPosition()'s failure answer, so the error code must decide.
    if (lastError != kFileNoError)
        return nullptr;
    const uint64_t total = getSize();
    // A seek may have gone past the end; this test keeps the unsigned subtraction below from
    // wrapping. Size 100 at position 40 leaves 60 bytes.
    if (total <= static_cast<uint64_t>(position))
        return nullptr;
    const uint64_t remaining = total - static_cast<uint64_t>(position);
    // The nothrow form turns a failed allocation into an error code, in keeping with the class's
    // rule not to throw.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[remaining]);
    if (!buffer)
    {
        lastError = kFileOtherError;
        return nullptr;
    }
    // `size` is what was really read, which may be less than the buffer holds if the file shrank
    // meanwhile; `lastError` then tells of the early end.
    size = read(buffer.get(), remaining);
    if (size == 0)
        return nullptr;
    return buffer;
}

// Mirrors read(): repeats after short writes and interruptions, and on an error answers the bytes
// already written, which stay in the file.
uint64_t CFile::write(const uint8_t* buffer, uint64_t count)
{
    if (!checkOpen())
        return 0;
    lastError = kFileNoError;
    if (buffer == nullptr && count > 0)
    {
        lastError = kFileOtherError;
        return 0;
    }
    uint64_t done = 0;
    while (done < count)
    {
        const ssize_t written = ::write(fd, buffer + done, std::min<uint64_t>(count - done, 1 << 30));
        if (written < 0 && errno == EINTR)
            continue;
        // Writing 0 bytes is treated as an I/O error, since trying again could loop forever.
        if (written <= 0)
        {
            handleSystemError(written < 0 ? errno : EIO);
            return done;
        }
        done += static_cast<uint64_t>(written);
    }
    return done;
}

uint64_t CFile::read(char* buffer, uint64_t count)
{
    return read(reinterpret_cast<uint8_t*>(buffer), count);
}

uint64_t CFile::write(const char* buffer, uint64_t count)
{
    return write(reinterpret_cast<const uint8_t*>(buffer), count);
}

int64_t CFile::seek(int32_t mode, int64_t offset)
{
    if (!checkOpen())
        return 0;
    lastError = kFileNoError;
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // The mode indexes `whence`, so it must be within 0 to 2 before the table is used.
    if (mode < kFileSeekFromStart || mode > kFileSeekFromEnd)
    {
        lastError = kFileOtherError;
        return 0;
    }
    if (::lseek(fd, offset, whence[mode]) < 0)
    {
        // The only EINVAL left is a position before the start.
        handleSystemError(errno == EINVAL ? kFileResultEndOfFile : errno);
        return 0;
    }
    // This is the argument, not the new position: from position 5, a seek of 10 from the current
    // place answers 10, while getPosition() then gives 15.
    return offset;
}

int64_t CFile::getPosition()
{
    if (!checkOpen())
        return 0;
    lastError = kFileNoError;
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0)
    {
        handleSystemError(errno);
        return 0;
    }
    return position;
}

int32_t CFile::revealInFileManager()
{
    if (!ref)
        return kFileNoReference;
    return fileErrorFromResult(::revealInFileManager(ref->path));
}

std::string CFile::createUniqueName(const CFile* folder, const std::string& name)
{
    return createUniqueName(folder && folder->ref ? folder->ref->path : std::string(), name);
}

// Tries the name itself, then numbered forms. Nothing is created or reserved here.
std::string CFile::createUniqueName(const std::string& folderPath, const std::string& name)
{
    std::string candidate = name;
    struct stat info = {};
    // lstat also counts a dangling symbolic link as taken. Any failure of lstat ends the search,
    // not just a missing item.
    for (unsigned number = 1; ::lstat(joinPath(folderPath, candidate).c_str(), &info) == 0; ++number)
        candidate = numberedFileName(name, number);
    return candidate;
}

std::string CFile::createValidFileName(const std::string& name)
{
    return ::createValidFileName(name);
}

// Returns the object to the state of a default-constructed one.
void CFile::init()
{
    close();
    ref.reset();
    lastError = kFileNotCreated;
}

std::unique_ptr<FileRef> CFile::getSpecialFolder(int32_t folder)
{
    std::string path;
    switch (folder)
    {
    case kFolderLocalPresets:
    case kFolderLocalApplicationSupport:
        path = getSystemDataHome();
        break;
    case kFolderUserPresets:
    case kFolderUserApplicationSupport:
        path = getUserDataHome();
        break;
    case kFolderUserDocuments:
        path = getUserDocumentsFolder();
        break;
    case kFolderUserTemporary:
        path = getPrivateTemporaryFolder();
        break;
    case kFolderUserTrash:
        path = getUserTrashFolder();
        // Without this test an empty answer would turn into "/files" at the root.
        if (!path.empty())
            path += "/files";
        break;
    // Leaves the path empty, which is reported below as ENOENT; an unknown number instead returns
    // without touching `lastError`.
    case kFolderLocalDocuments:
        break;
    default:
        return nullptr;
    }
    FileRef found;
    const int result = path.empty() ? ENOENT : MakeFileRef(path, found);
    // A path that exists but is not a folder gives result 0, so ENOTDIR is supplied for it.
    if (result != 0 || !IsFolder(found))
    {
        handleSystemError(result != 0 ? result : ENOTDIR);
        return nullptr;
    }
    return std::make_unique<FileRef>(found);
}

// Answers the code without storing it; deleteDirectoryTree() decides whether it becomes the last
// error.
int32_t CFile::deleteRecursively(const FileRef& folder)
{
    return fileErrorFromResult(DeleteFolderContents(folder.path));
}

// With 0 the answer is the earlier error, not necessarily success, so callers pass failures or set
// `lastError` beforehand, as clear() does.
int32_t CFile::handleSystemError(int result)
{
    if (result != 0)
        lastError = fileErrorFromResult(result);
    return lastError;
}

// A failure leaves its reason in `lastError`. Success does not reset it: the operations do that
// themselves, and getEOF() depends on the old value still being there.
bool CFile::checkOpen()
{
    if (!ref)
        lastError = kFileNoReference;
    else if (fd < 0)
        lastError = kFileNotOpen;
    else
        return true;
    return false;
}

// Needs a reference; rename() checks for one first. "/a/b" gives "/a", and "/a" gives "/", not an
// empty string.
std::string CFile::parentPath() const
{
    const size_t slash = ref->path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : ref->path.substr(0, slash);
}
