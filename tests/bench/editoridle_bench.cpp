// What the open editor costs a host while nobody touches it: the built Morva.so loaded from
// disk, its editor in a window on an X server (a private Xvfb unless $DISPLAY answers), idled
// 50 times a second as hosts do. For each page it prints the process's processor time as a
// share of one core, the X server's repaints of the editor's window (XDamage) and the ratio
// to the first page, whose goal is at most 1.5.
//
// Run as: editoridle_bench [path of Morva.so] [seconds per page]

#include "benchhome.h"
#include "damagecounter.h"
#include "hostwindow.h"
#include "vst2host.h"
#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
constexpr double kRatioGoal = 1.5;
constexpr int kPageCount = 8;
constexpr int kTabY = 66 + 12;
constexpr auto kIdlePeriod = std::chrono::milliseconds(20);

int tabX(int page)
{
    return 10 + page * (114 + 4) + 57;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv)
{
    const char* module = argc > 1 ? argv[1] : MORVA_MODULE_PATH;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    VSTGUI::harness::XServer server;
    if (!server.available())
    {
        std::fprintf(stderr, "no X server: %s\n", server.reason().c_str());
        return 1;
    }
    PrivateHome home("morva-idle-bench");
    Vst2Host host;
    if (!host.load(module))
    {
        std::fprintf(stderr, "%s\n", host.getError().c_str());
        return 1;
    }
    host.start(48000.0f, 256);
    ERect* rect = nullptr;
    if (host.dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect)
        return 1;
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    gui_test::HostWindow window{uint16_t(width), uint16_t(height)};
    if (host.dispatch(effEditOpen, 0, 0, window.handle()) != 1)
        return 1;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    auto idleFor = [&](double span)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(span);
        auto next = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < end)
        {
            host.dispatch(effEditIdle);
            next += kIdlePeriod;
            std::this_thread::sleep_until(next);
        }
    };
    idleFor(1.0);
    auto damage = std::make_unique<gui_test::DamageCounter>(
        display, gui_test::DamageCounter::childOf(display, Window(window.window)));

    std::printf("%-6s %10s %12s %8s\n", "page", "cpu %", "repaints/s", "ratio");
    double first = 0;
    bool met = true;
    for (int page = 0; page < kPageCount; ++page)
    {
        XTestFakeMotionEvent(display, -1, tabX(page), kTabY, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        // Off every control, so no hover display changes while the page rests.
        XTestFakeMotionEvent(display, -1, width - 3, height - 3, CurrentTime);
        XFlush(display);
        idleFor(1.0);
        damage->take();
        const double before = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        idleFor(seconds);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double share = (processCpuSeconds() - before) / wall * 100;
        const int repaints = damage->take();
        if (page == 0)
            first = share;
        const double ratio = first > 0 ? share / first : 0;
        met = met && ratio <= kRatioGoal;
        std::printf("%-6d %10.2f %12.1f %8.2f%s\n", page, share, damage->available() ? repaints / wall : -1.0,
                    ratio, ratio <= kRatioGoal ? "" : "  MISSED");
    }
    std::printf("goal: every page at most %.1f times page 0: %s\n", kRatioGoal, met ? "held" : "MISSED");
    // Before the window it watches goes.
    damage.reset();
    host.dispatch(effEditClose);
    XCloseDisplay(display);
    host.unload();
    return 0;
}
