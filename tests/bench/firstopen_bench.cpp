// How quickly the first instance of the built Morva.so opens, as a host sees it: 20 fresh
// processes, each loading the module from disk, timing the entry to the end of open and then
// the opening of the editor (its size and its open) in a window on an X server (a private
// Xvfb unless $DISPLAY answers). Prints the median and the worst of each beside its goal.
//
// Run as: firstopen_bench [path of Morva.so] [processes]

#include "benchhome.h"
#include "hostwindow.h"
#include "vst2host.h"
#include "xserver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
constexpr double kOpenGoalMs = 10.0;
constexpr double kEditorGoalMs = 15.0;

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One fresh process's measurement: prints "open editor" in milliseconds.
int child(const char* module)
{
    Vst2Host host;
    const double start = nowMs();
    if (!host.load(module))
    {
        std::fprintf(stderr, "%s\n", host.getError().c_str());
        return 1;
    }
    host.dispatch(effOpen);
    const double openMs = nowMs() - start;
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    host.dispatch(effSetBlockSize, 0, 256);
    host.dispatch(effMainsChanged, 0, 1);
    // The editor's time is the host's two requests, its size and the open, without the
    // window the host makes between them.
    const double sizeStart = nowMs();
    ERect* rect = nullptr;
    if (host.dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect)
        return 1;
    const double sizeMs = nowMs() - sizeStart;
    gui_test::HostWindow window{uint16_t(rect->right - rect->left), uint16_t(rect->bottom - rect->top)};
    const double editorStart = nowMs();
    if (host.dispatch(effEditOpen, 0, 0, window.handle()) != 1)
        return 1;
    const double editorMs = sizeMs + nowMs() - editorStart;
    host.dispatch(effEditClose);
    std::printf("%.3f %.3f\n", openMs, editorMs);
    return 0;
}

bool measure(const char* self, const char* module, double& openMs, double& editorMs)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string flag = "--child";
    std::string path = module;
    char* argv[] = {const_cast<char*>(self), flag.data(), path.data(), nullptr};
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    return std::sscanf(text.c_str(), "%lf %lf", &openMs, &editorMs) == 2;
}

void report(const char* what, std::vector<double> ms, double goal)
{
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    const double median = n % 2 != 0 ? ms[n / 2] : 0.5 * (ms[n / 2 - 1] + ms[n / 2]);
    std::printf("%-36s median %6.2f ms  worst %6.2f ms  (goal: median < %.0f ms)%s\n", what, median, ms.back(),
                goal, median < goal ? "" : "  MISSED");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--child")
        return child(argv[2]);
    const char* module = argc > 1 ? argv[1] : MORVA_MODULE_PATH;
    const int processes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    VSTGUI::harness::XServer server;
    if (!server.available())
    {
        std::fprintf(stderr, "no X server: %s\n", server.reason().c_str());
        return 1;
    }
    PrivateHome home("morva-firstopen-bench");
    std::vector<double> open, editor;
    for (int i = 0; i < processes; ++i)
    {
        double o = 0.0, e = 0.0;
        if (!measure("/proc/self/exe", module, o, e))
        {
            std::fprintf(stderr, "a measuring process failed\n");
            return 1;
        }
        open.push_back(o);
        editor.push_back(e);
    }
    std::printf("%d fresh processes, %s\n", processes, module);
    report("first instance, entry to end of open", open, kOpenGoalMs);
    report("opening the editor", editor, kEditorGoalMs);
    return 0;
}
