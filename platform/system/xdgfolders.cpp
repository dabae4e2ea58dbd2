/*
 * Turns environment variables, the password database and the user-dirs file into absolute folder
 * paths, and makes folders on request. Values from outside pass through absoluteOrEmpty, so a
 * relative one counts as missing and the caller's fallback takes over. The fallbacks below the
 * home go through belowHome and so end in getHomeFolder. An empty string means failure throughout
 * and is passed up rather than joined with a suffix. The only state kept between calls is the
 * private temporary folder, guarded by its own mutex.
 */
#include "xdgfolders.h"

#include "plugininfo.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Trailing slashes are cut so that callers can append "/name" directly: "/data//" becomes "/data",
// while "/" keeps its one character.
std::string absoluteOrEmpty(const std::string& value)
{
    if (value.empty() || value[0] != '/')
        return {};
    std::string path = value;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string fromEnvironment(const char* variable)
{
    const char* value = std::getenv(variable);
    return absoluteOrEmpty(value ? value : "");
}

// The relative part must begin with "/". A home of "/" is dropped before joining, so "/.config"
// comes out and not "//.config".
std::string belowHome(const std::string& relative)
{
    const std::string home = getHomeFolder();
    if (home.empty())
        return {};
    return (home == "/" ? std::string() : home) + relative;
}

bool isFolder(const std::string& path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Uses lstat, so a symlink is refused even when it points to a suitable folder. The mask 077
// covers the group and other bits: mode 0700 passes, 0750 does not.
bool isPrivateFolder(const std::string& path)
{
    struct stat info = {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

// The whole of a small regular file; a FIFO, device or folder (or a larger file) reads as
// nothing, without blocking.
std::string readSmallFile(const std::string& path, size_t maxSize)
{
    int fd = -1;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOCTTY
    // keeps a terminal from becoming the controlling one. The type is checked only afterwards, on
    // the open descriptor.
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return {};
    std::string text;
    struct stat info = {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) <= maxSize)
    {
        // One byte more than allowed, so a file that grew after fstat fills the extra byte and is
        // dropped below instead of being returned cut short.
        std::vector<char> buffer(maxSize + 1);
        size_t total = 0;
        while (total < buffer.size())
        {
            const ssize_t got = ::read(fd, buffer.data() + total, buffer.size() - total);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            total += static_cast<size_t>(got);
        }
        if (total <= maxSize)
            text.assign(buffer.data(), total);
    }
    ::close(fd);
    return text;
}
} // namespace

std::string getHomeFolder()
{
    std::string home = fromEnvironment("HOME");
    if (!home.empty())
        return home;
    // The strings of the entry point into this buffer, so it has to outlive the copy made for the
    // return value.
    std::vector<char> buffer(16384);
    passwd entry = {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return absoluteOrEmpty(found->pw_dir);
    return {};
}

std::string getUserDataHome()
{
    const std::string path = fromEnvironment("XDG_DATA_HOME");
    return path.empty() ? belowHome("/.local/share") : path;
}

std::string getUserConfigHome()
{
    const std::string path = fromEnvironment("XDG_CONFIG_HOME");
    return path.empty() ? belowHome("/.config") : path;
}

std::string getSystemDataHome()
{
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    if (dirs != nullptr)
    {
        const std::string list(dirs);
        // Only the first entry counts. Without a colon, find gives npos and substr takes the whole
        // list; "share:/opt/share" starts with a relative entry and falls through to the default.
        const std::string first = absoluteOrEmpty(list.substr(0, list.find(':')));
        if (!first.empty())
            return first;
    }
    return "/usr/local/share";
}

std::string getUserDocumentsFolder()
{
    const std::string config = getUserConfigHome();
    if (!config.empty())
    {
        const std::string text = readSmallFile(config + "/user-dirs.dirs", 1 << 16);
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        for (size_t start = 0; start < text.size();)
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            // Moved on before the checks, since each continue below relies on it. After a last
            // line without a newline, start is one past the size and the loop ends.
            start = end + 1;
            line.erase(0, line.find_first_not_of(" \t"));
            if (line.compare(0, key.size(), key) != 0)
                continue;
            const size_t close = line.find('"', key.size());
            if (close == std::string::npos)
                continue;
            const std::string value = line.substr(key.size(), close - key.size());
            if (value == "$HOME")
                return getHomeFolder();
            // substr(5) drops "$HOME" but keeps the slash belowHome needs: with the home
            // "/home/me", "$HOME/Docs/" becomes "/home/me/Docs/" and then loses its trailing
            // slash.
            if (value.compare(0, 6, "$HOME/") == 0)
                return absoluteOrEmpty(belowHome(value.substr(5)));
            if (!absoluteOrEmpty(value).empty())
                return absoluteOrEmpty(value);
        }
    }
    return belowHome("/Documents");
}

std::string getUserTrashFolder()
{
    const std::string data = getUserDataHome();
    return data.empty() ? std::string() : data + "/Trash";
}

namespace
{
// One instance lives as a function-local static, so its destructor runs when the statics are torn
// down. rmdir refuses a folder that still has entries.
struct PrivateFolder
{
    // An empty folder goes with the module; anything left inside is kept for its owner.
    ~PrivateFolder()
    {
        if (!path.empty())
            ::rmdir(path.c_str());
    }

    std::mutex mutex;
    std::string path;
};
} // namespace

std::string getPrivateTemporaryFolder()
{
    static PrivateFolder made;
    // Held over the check and the creation, so threads arriving together share one folder; the
    // returned copy is also made under it.
    const std::lock_guard<std::mutex> lock(made.mutex);
    std::string& folder = made.path;
    if (!folder.empty() && isPrivateFolder(folder))
        return folder;
    folder.clear();
    std::string base = fromEnvironment("XDG_RUNTIME_DIR");
    if (base.empty() || !isPrivateFolder(base))
        base = "/tmp";
    std::string pattern = (base == "/" ? std::string() : base) + "/" + kPlugInFileNamePrefix + "-XXXXXX";
    // mkdtemp writes the chosen characters over the six X in place, so the pattern holds the real
    // path only after success.
    if (::mkdtemp(pattern.data()) != nullptr)
        folder = pattern;
    return folder;
}

bool makeFolderPath(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    // Starts at 1 to skip the root: "/a/b/c" makes "/a" and "/a/b" here and the full path after
    // the loop. mkdir failing on a folder that exists is the normal case.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    ::mkdir(path.c_str(), 0755);
    return isFolder(path);
}
