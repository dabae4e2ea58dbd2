#include "fileselector.h"

#include "pluginidentity.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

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

// The lines of a chooser's answer that are paths.
std::vector<std::string> pathsIn(const std::string& output)
{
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

// A chooser program running beside the caller, its output read without waiting.
class ChooserSession : public FileSelectorSession
{
public:
    ChooserSession(pid_t child, int output, std::string program)
        : child(child), output(output), program(std::move(program))
    {
    }
    ~ChooserSession() override
    {
        if (child > 0)
        {
            ::kill(child, SIGTERM);
            // A chooser deaf to SIGTERM must not hold the caller's thread: a moment's grace,
            // then one it cannot ignore.
            if (!reapedWithin(kTerminationGraceMs))
            {
                ::kill(child, SIGKILL);
                while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR)
                {
                }
            }
        }
        if (output >= 0)
            ::close(output);
    }
    ChooserSession(const ChooserSession&) = delete;
    ChooserSession& operator=(const ChooserSession&) = delete;

    bool poll(std::vector<std::string>& files) override
    {
        files.clear();
        drain();
        if (child <= 0)
            return true;
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0 || (ended < 0 && errno == EINTR))
            return false;
        // ECHILD: a host that ignores SIGCHLD (or reaps every child itself) took the status;
        // the chooser has ended, and what it wrote is its answer.
        const bool statusTaken = ended < 0 && errno == ECHILD;
        child = 0;
        drain();
        if (statusTaken || (ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0))
            files = pathsIn(text);
        // Both choosers end with 1 when cancelled; anything else but an answer is a failure
        // (no display, a broken install), which the user must hear of.
        else if (ended > 0 && WIFSIGNALED(status))
            failureText = program + " was stopped by signal " + std::to_string(WTERMSIG(status)) + ".";
        else if (ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 1)
            failureText = program + " could not show the chooser (it ended with status " +
                          std::to_string(WEXITSTATUS(status)) + ").";
        return true;
    }

    std::string failure() const override { return failureText; }

private:
    static constexpr int kTerminationGraceMs = 100;

    // True once the child has ended (or another took its status) within `milliseconds`.
    bool reapedWithin(int milliseconds)
    {
        for (int waited = 0;; waited += 5)
        {
            const pid_t ended = ::waitpid(child, nullptr, WNOHANG);
            if (ended > 0 || (ended < 0 && errno != EINTR))
                return true;
            if (waited >= milliseconds)
                return false;
            ::usleep(5000);
        }
    }

    void drain()
    {
        char buffer[4096];
        while (output >= 0)
        {
            const ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0)
            {
                ::close(output);
                output = -1;
                return;
            }
            // Paths, not a stream: more than this is no answer of a chooser.
            if (text.size() < (1u << 20))
                text.append(buffer, static_cast<size_t>(n));
        }
    }

    pid_t child;
    int output;
    std::string program;
    std::string text;
    std::string failureText;
};

// Starts the program with its output on a pipe the caller reads without waiting.
std::unique_ptr<FileSelectorSession> startChooser(const std::string& program,
                                                  const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return nullptr;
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
        return nullptr;
    }
    ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    return std::make_unique<ChooserSession>(child, pipeEnds[0], arguments.front());
}

// A session whose answer is there from the start.
class AnsweredSession : public FileSelectorSession
{
public:
    explicit AnsweredSession(std::vector<std::string> files) : files(std::move(files)) {}
    bool poll(std::vector<std::string>& answer) override
    {
        answer = files;
        return true;
    }

private:
    std::vector<std::string> files;
};

std::string filterText(const FileSelectorRequest& request, bool forZenity)
{
    std::string patterns;
    std::vector<std::string> listed;
    for (const std::string& extension : request.extensions)
    {
        // Two types may share an extension; the filter names it once.
        if (std::find(listed.begin(), listed.end(), extension) != listed.end())
            continue;
        listed.push_back(extension);
        patterns += (patterns.empty() ? "*." : " *.") + extension;
    }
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
    const std::string proposed = request.style == FileSelectorRequest::kSave && !request.proposedName.empty()
                                     ? request.proposedName
                                     : "";
    const std::string folderWithSlash = folder.empty() || folder.back() == '/' ? folder : folder + "/";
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
        if (!proposed.empty())
            argv.push_back((folder.empty() ? std::string() : folderWithSlash) + proposed);
        else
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
    if (!folder.empty() || !proposed.empty())
        argv.push_back("--filename=" + folderWithSlash + proposed);
    if (request.style != FileSelectorRequest::kFolder && !request.extensions.empty())
        argv.push_back("--file-filter=" + filterText(request, true));
    return argv;
}

const char* const kNoFileSelectorTitle = "No file chooser";
const char* const kNoFileSelectorMessage = "Install zenity (or kdialog) to load and save files.";
const char* const kFileSelectorFailedTitle = "The file chooser failed";

std::unique_ptr<FileSelectorSession> FileSelector::start(const FileSelectorRequest& request)
{
    return std::make_unique<AnsweredSession>(run(request));
}

std::unique_ptr<FileSelectorSession> DesktopFileSelector::start(const FileSelectorRequest& request)
{
    for (const char* program : {"zenity", "kdialog"})
    {
        const std::string path = findOnPath(program);
        if (!path.empty())
            return startChooser(path, arguments(program, request));
    }
    return nullptr;
}

std::vector<std::string> DesktopFileSelector::run(const FileSelectorRequest& request)
{
    std::unique_ptr<FileSelectorSession> session = start(request);
    if (!session)
    {
        std::fprintf(stderr, "%s: %s\n", kPlugInName, kNoFileSelectorMessage);
        return {};
    }
    std::vector<std::string> files;
    while (!session->poll(files))
        ::usleep(10000);
    return files;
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
