// How quickly the first instance of the built Morva.so opens, as a host sees it: 20 fresh
// processes, each loading the module from disk, timing the entry to the end of open and then
// the opening of the editor (its size and its open) in a window on an X server (a private
// Xvfb unless $DISPLAY answers). Prints the median and the worst of each beside its goal,
// and what showing each other page the first time then costs: its tab clicked and the idles
// that take the click and draw the page.
//
// Run as: firstopen_bench [path of Morva.so] [processes]

#include "benchhome.h"
#include "hostwindow.h"
#include "vst2host.h"
#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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
constexpr int kPageCount = 8;
constexpr int kTabY = 64 + 12;
// The idles after a click on a tab: the press, the release and the drawing.
constexpr int kIdlesPerPage = 4;

int tabX(int page)
{
    return 10 + page * (114 + 4) + 57;
}

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One fresh process's measurement: prints "open editor pages worstPage" in milliseconds.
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
    double pagesMs = 0, worstPageMs = 0;
    if (Display* display = XOpenDisplay(nullptr))
    {
        for (int page = 1; page < kPageCount; ++page)
        {
            XTestFakeMotionEvent(display, -1, tabX(page), kTabY, CurrentTime);
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            // The server has sent the editor's window the click before the idles are timed.
            XSync(display, False);
            const double pageStart = nowMs();
            for (int i = 0; i < kIdlesPerPage; ++i)
                host.dispatch(effEditIdle);
            const double pageMs = nowMs() - pageStart;
            pagesMs += pageMs;
            worstPageMs = std::max(worstPageMs, pageMs);
        }
        XCloseDisplay(display);
    }
    host.dispatch(effEditClose);
    std::printf("%.3f %.3f %.3f %.3f\n", openMs, editorMs, pagesMs, worstPageMs);
    return 0;
}

struct Figures
{
    double open = 0, editor = 0, pages = 0, worstPage = 0;
};

bool measure(const char* self, const char* module, Figures& figures)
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
    return std::sscanf(text.c_str(), "%lf %lf %lf %lf", &figures.open, &figures.editor, &figures.pages,
                       &figures.worstPage) == 4;
}

// A figure without a goal passes none.
void report(const char* what, std::vector<double> ms, double goal = 0)
{
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    const double median = n % 2 != 0 ? ms[n / 2] : 0.5 * (ms[n / 2 - 1] + ms[n / 2]);
    std::printf("%-36s median %6.2f ms  worst %6.2f ms", what, median, ms.back());
    if (goal > 0)
        std::printf("  (goal: median < %.0f ms)%s", goal, median < goal ? "" : "  MISSED");
    std::printf("\n");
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
    std::vector<double> open, editor, pages, worstPage;
    for (int i = 0; i < processes; ++i)
    {
        Figures figures;
        if (!measure("/proc/self/exe", module, figures))
        {
            std::fprintf(stderr, "a measuring process failed\n");
            return 1;
        }
        open.push_back(figures.open);
        editor.push_back(figures.editor);
        pages.push_back(figures.pages);
        worstPage.push_back(figures.worstPage);
    }
    std::printf("%d fresh processes, %s\n", processes, module);
    report("first instance, entry to end of open", open, kOpenGoalMs);
    report("opening the editor", editor, kEditorGoalMs);
    report("then pages 1 to 7 shown, each once", pages);
    report("the slowest of those pages", worstPage);
    return 0;
}
