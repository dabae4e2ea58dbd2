#include "xserver.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace VSTGUI::harness
{
namespace
{
bool displayAnswers()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool ok = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return ok;
}

const char* findXvfb()
{
    for (const char* path : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (access(path, X_OK) == 0)
            return path;
    return nullptr;
}
} // namespace

XServer::XServer()
{
    if (const char* display = std::getenv("DISPLAY"))
    {
        hadDisplay = true;
        previousDisplay = display;
        if (*display && displayAnswers())
        {
            ready = true;
            return;
        }
    }
    ready = startXvfb() && displayAnswers();
    if (!ready && why.empty())
        why = "the X server started here does not answer";
}

bool XServer::startXvfb()
{
    const char* xvfb = findXvfb();
    if (!xvfb)
    {
        why = "no X display and no Xvfb installed";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0)
    {
        why = "no pipe for Xvfb";
        return false;
    }
    const std::string fd = std::to_string(fds[1]);
    // The size of the screen an editor must fit. Without -noreset the server resets when its last client leaves and refuses the next
    // one for a moment.
    const char* argv[] = {xvfb,         "-displayfd", fd.c_str(), "-screen",  "0",
                          "1366x768x24", "-nolisten",  "tcp",      "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Its output would hold the test's pipes open after the test ends.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, xvfb, &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0)
    {
        close(fds[0]);
        pid = -1;
        why = "Xvfb could not be started";
        return false;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0)
    {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
    {
        why = "Xvfb gave no display number";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

XServer::~XServer()
{
    if (pid > 0)
    {
        kill(pid, SIGTERM);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        if (hadDisplay)
            setenv("DISPLAY", previousDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
}
} // namespace VSTGUI::harness
