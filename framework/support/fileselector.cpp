#include "fileselector.h"

#include "pluginidentity.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
std::mutex selectorMutex;
std::shared_ptr<FileSelector> currentSelector;

// The program's full path when it is an executable file in a PATH folder.
std::string findOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size())
    {
        const size_t end = folders.find(':', start);
        const std::string folder =
            folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? folders.size() + 1 : end + 1;
        if (folder.empty() || folder[0] != '/')
            continue;
        const std::string candidate = folder + "/" + program;
        struct stat info = {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Runs the program and answers what it wrote to its output, once it has ended with 0.
bool runForOutput(const std::string& program, const std::vector<std::string>& arguments, std::string& output)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int started = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (started != 0)
    {
        ::close(pipeEnds[0]);
        return false;
    }
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Paths, not a stream: more than this is no answer of a chooser.
        if (output.size() < (1u << 20))
            output.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string filterText(const FileSelectorRequest& request, bool forZenity)
{
    std::string patterns;
    for (const std::string& extension : request.extensions)
        patterns += (patterns.empty() ? "*." : " *.") + extension;
    if (forZenity)
        return patterns;
    const std::string name = request.typeNames.empty() ? std::string() : request.typeNames.front();
    return name.empty() ? patterns : name + " (" + patterns + ")";
}
} // namespace

std::vector<std::string> DesktopFileSelector::arguments(const std::string& program,
                                                        const FileSelectorRequest& request)
{
    const std::string folder = request.initialFolder.empty() ? std::string() : request.initialFolder;
    std::vector<std::string> argv{program};
    if (program == "kdialog")
    {
        switch (request.style)
        {
        case FileSelectorRequest::kLoad:
            argv.push_back("--getopenfilename");
            break;
        case FileSelectorRequest::kSave:
            argv.push_back("--getsavefilename");
            break;
        case FileSelectorRequest::kFolder:
            argv.push_back("--getexistingdirectory");
            break;
        }
        argv.push_back(folder.empty() ? "." : folder);
        if (request.style != FileSelectorRequest::kFolder && !request.extensions.empty())
            argv.push_back(filterText(request, false));
        if (request.multiple && request.style == FileSelectorRequest::kLoad)
        {
            argv.push_back("--multiple");
            argv.push_back("--separate-output");
        }
        argv.push_back("--title");
        argv.push_back(request.title);
        return argv;
    }
    argv.push_back("--file-selection");
    argv.push_back("--title=" + request.title);
    if (request.style == FileSelectorRequest::kSave)
    {
        argv.push_back("--save");
        argv.push_back("--confirm-overwrite");
    }
    if (request.style == FileSelectorRequest::kFolder)
        argv.push_back("--directory");
    if (request.multiple && request.style == FileSelectorRequest::kLoad)
    {
        argv.push_back("--multiple");
        argv.push_back("--separator=\n");
    }
    if (!folder.empty())
        argv.push_back("--filename=" + folder + (folder.back() == '/' ? "" : "/"));
    if (request.style != FileSelectorRequest::kFolder && !request.extensions.empty())
        argv.push_back("--file-filter=" + filterText(request, true));
    return argv;
}

std::vector<std::string> DesktopFileSelector::run(const FileSelectorRequest& request)
{
    for (const char* program : {"zenity", "kdialog"})
    {
        const std::string path = findOnPath(program);
        if (path.empty())
            continue;
        std::string output;
        if (!runForOutput(path, arguments(program, request), output))
            return {};
        std::vector<std::string> files;
        size_t start = 0;
        while (start < output.size())
        {
            const size_t end = output.find('\n', start);
            const std::string line =
                output.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? output.size() : end + 1;
            if (!line.empty() && line[0] == '/')
                files.push_back(line);
        }
        return files;
    }
    std::fprintf(stderr, "%s: no file dialog is available; install zenity or kdialog.\n", kPlugInName);
    return {};
}

std::shared_ptr<FileSelector> setFileSelector(std::shared_ptr<FileSelector> selector)
{
    const std::lock_guard<std::mutex> lock(selectorMutex);
    std::swap(currentSelector, selector);
    return selector;
}

std::shared_ptr<FileSelector> getFileSelector()
{
    const std::lock_guard<std::mutex> lock(selectorMutex);
    if (!currentSelector)
        currentSelector = std::make_shared<DesktopFileSelector>();
    return currentSelector;
}
