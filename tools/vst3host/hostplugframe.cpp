#include "hostplugframe.h"

#include <poll.h>

#include <algorithm>

using namespace Steinberg;

HostPlugFrame::~HostPlugFrame()
{
    for (Watch& watch : watches)
        watch.handler->release();
    for (Timer& timer : timers)
        timer.handler->release();
}

tresult PLUGIN_API HostPlugFrame::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
    QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
    QUERY_INTERFACE(iid, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API HostPlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (!view || !newSize)
        return kInvalidArgument;
    resizes.push_back(*newSize);
    if (onResize)
        onResize(*newSize);
    view->onSize(newSize);
    return kResultTrue;
}

tresult PLUGIN_API HostPlugFrame::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (!handler || fd < 0)
        return kInvalidArgument;
    handler->addRef();
    watches.push_back({handler, fd});
    return kResultTrue;
}

tresult PLUGIN_API HostPlugFrame::unregisterEventHandler(Linux::IEventHandler* handler)
{
    auto found = std::find_if(watches.begin(), watches.end(), [&](const Watch& w) { return w.handler == handler; });
    if (found == watches.end())
        return kResultFalse;
    watches.erase(found);
    handler->release();
    return kResultTrue;
}

tresult PLUGIN_API HostPlugFrame::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    handler->addRef();
    timers.push_back({handler, milliseconds, Clock::now() + std::chrono::milliseconds(milliseconds)});
    return kResultTrue;
}

tresult PLUGIN_API HostPlugFrame::unregisterTimer(Linux::ITimerHandler* handler)
{
    auto found = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
    if (found == timers.end())
        return kResultFalse;
    timers.erase(found);
    handler->release();
    return kResultTrue;
}

bool HostPlugFrame::run(std::chrono::milliseconds duration, const std::function<bool()>& done)
{
    const Clock::time_point end = Clock::now() + duration;
    while (!(done && done()))
    {
        if (Clock::now() >= end)
            return false;
        runOnce(end);
    }
    return true;
}

void HostPlugFrame::runOnce(Clock::time_point until)
{
    Clock::time_point wake = until;
    for (const Timer& timer : timers)
        wake = std::min(wake, timer.due);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();

    std::vector<pollfd> descriptors;
    for (const Watch& watch : watches)
        descriptors.push_back({watch.fd, POLLIN, 0});
    ::poll(descriptors.data(), descriptors.size(), int(std::max<long long>(wait, 0)));

    // A handler may unregister itself or another from inside its call: each is looked up
    // again before it is called.
    std::vector<Watch> ready;
    for (size_t i = 0; i < descriptors.size(); ++i)
        if (descriptors[i].revents & (POLLIN | POLLHUP | POLLERR))
            ready.push_back(watches[i]);
    for (const Watch& watch : ready)
    {
        auto registered = std::find_if(watches.begin(), watches.end(), [&](const Watch& w)
                                       { return w.handler == watch.handler && w.fd == watch.fd; });
        if (registered != watches.end())
        {
            Linux::IEventHandler* handler = watch.handler;
            handler->addRef();
            handler->onFDIsSet(watch.fd);
            handler->release();
        }
    }

    const Clock::time_point now = Clock::now();
    std::vector<Linux::ITimerHandler*> due;
    for (Timer& timer : timers)
        if (timer.due <= now)
        {
            due.push_back(timer.handler);
            timer.due = now + std::chrono::milliseconds(timer.interval);
        }
    for (Linux::ITimerHandler* handler : due)
    {
        if (std::none_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; }))
            continue;
        handler->addRef();
        ++timerCalls;
        handler->onTimer();
        handler->release();
    }
}
