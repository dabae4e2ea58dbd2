#pragma once

// The host side of a plug-in's view on Linux: the plug frame a view asks to resize, with the
// run loop the view registers its descriptors and timers on. run() is the host's main loop
// for a while: it waits on the descriptors with poll and fires the timers that are due.

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <functional>
#include <vector>

class HostPlugFrame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    using Clock = std::chrono::steady_clock;

    HostPlugFrame() = default;
    ~HostPlugFrame();
    HostPlugFrame(const HostPlugFrame&) = delete;
    HostPlugFrame& operator=(const HostPlugFrame&) = delete;

    // IPlugFrame: records the size and tells the view, as a host does once its window has it.
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    // IRunLoop
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // Runs the loop until the time is up or `done` answers true; answers whether it did.
    bool run(std::chrono::milliseconds duration, const std::function<bool()>& done = {});

    struct Watch
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        Steinberg::Linux::TimerInterval interval;
        Clock::time_point due;
    };
    const std::vector<Watch>& getWatches() const { return watches; }
    const std::vector<Timer>& getTimers() const { return timers; }
    size_t getTimerCalls() const { return timerCalls; }

    // The sizes the view asked for, in order; a test may also be told of each.
    std::vector<Steinberg::ViewRect> resizes;
    std::function<void(const Steinberg::ViewRect&)> onResize;

private:
    void runOnce(Clock::time_point until);

    std::vector<Watch> watches;
    std::vector<Timer> timers;
    size_t timerCalls = 0;
};
