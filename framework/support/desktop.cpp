#include "desktop.h"

#include "filenames.h"
#include "filetree.h"
#include "xdgfolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
std::mutex launcherMutex;
DesktopLauncher currentLauncher;

std::mutex childrenMutex;
std::vector<pid_t> children;

int launch(const std::vector<std::string>& arguments)
{
    DesktopLauncher launcher;
    {
        const std::lock_guard<std::mutex> lock(launcherMutex);
        launcher = currentLauncher;
    }
    return launcher ? launcher(arguments) : spawnDetached(arguments);
}

int makePrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
    {
        struct stat info = {};
        if (::lstat(path.c_str(), &info) != 0)
            return errno;
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    if (errno != ENOENT)
        return errno;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return ENOENT;
    if (const int result = makePrivateFolder(path.substr(0, slash)))
        return result;
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

std::string deletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    ::localtime_r(&now, &local);
    // Room for any int the fields could hold, so nothing is ever cut.
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

int writeInfoFile(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        done += static_cast<size_t>(written);
    }
    return 0;
}
} // namespace

DesktopLauncher setDesktopLauncher(DesktopLauncher launcher)
{
    const std::lock_guard<std::mutex> lock(launcherMutex);
    std::swap(currentLauncher, launcher);
    return launcher;
}

int spawnDetached(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments[0].empty())
        return EINVAL;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const std::lock_guard<std::mutex> lock(childrenMutex);
    // Only our own children: the host may be waiting for its own.
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](pid_t child) { return ::waitpid(child, nullptr, WNOHANG) != 0; }),
                   children.end());
    pid_t child = 0;
    const int result = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (result == 0)
        children.push_back(child);
    return result;
}

std::string fileURI(const std::string& path)
{
    return "file://" + percentEncodePath(path);
}

int revealInFileManager(const std::string& path)
{
    const std::string item = normalizeAbsolutePath(path);
    if (item.empty())
        return EINVAL;
    const size_t slash = item.rfind('/');
    const std::string folder = slash == 0 ? "/" : item.substr(0, slash);
    return launch({"xdg-open", fileURI(folder)});
}

int openURL(const std::string& url)
{
    if (url.empty() || url[0] == '-')
        return EINVAL;
    return launch({"xdg-open", url});
}

int moveToTrash(const std::string& path, std::string& trashedPath)
{
    const std::string source = normalizeAbsolutePath(path);
    if (source.empty() || source == "/")
        return EINVAL;
    struct stat info = {};
    if (::lstat(source.c_str(), &info) != 0)
        return errno;
    const std::string trash = getUserTrashFolder();
    if (trash.empty())
        return ENOENT;
    const std::string files = trash + "/files";
    const std::string infos = trash + "/info";
    if (const int result = makePrivateFolder(files))
        return result;
    if (const int result = makePrivateFolder(infos))
        return result;

    const std::string name = source.substr(source.rfind('/') + 1);
    const std::string record =
        "[Trash Info]\nPath=" + percentEncodePath(source) + "\nDeletionDate=" + deletionDate() + "\n";
    for (unsigned number = 0;; ++number)
    {
        const std::string candidate = number == 0 ? name : numberedFileName(name, number);
        const std::string target = joinPath(files, candidate);
        struct stat existing = {};
        if (::lstat(target.c_str(), &existing) == 0)
            continue;
        // The info file is the reservation: made exclusively, so two trashing processes
        // never settle on the same name.
        const std::string infoPath = joinPath(infos, candidate + ".trashinfo");
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return errno;
        int result = writeInfoFile(fd, record);
        if (::close(fd) != 0 && result == 0)
            result = errno;
        if (result == 0)
            result = RenameFileOrFolder(source, target);
        if (result != 0)
            ::unlink(infoPath.c_str());
        if (result == EEXIST)
            continue;
        if (result == 0)
            trashedPath = target;
        return result;
    }
}

bool openLink(const std::string& url)
{
    // A "file:" or a handler's own scheme could start a program.
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (url.size() > std::strlen(scheme) && url.compare(0, std::strlen(scheme), scheme) == 0)
            return openURL(url) == 0;
    return false;
}
