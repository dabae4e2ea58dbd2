#include "cvstguitimer.h"

#include "cframe.h"

#include <algorithm>
#include <vector>

namespace VSTGUI
{
namespace
{
std::vector<CVSTGUITimer*>& runningTimers()
{
    static std::vector<CVSTGUITimer*> timers;
    return timers;
}
} // namespace

const char* CVSTGUITimer::kMsgTimer = "timer fired";

CVSTGUITimer::CVSTGUITimer(CBaseObject* target, int32 fireTime)
    : target(target), fireTime(std::max<int32>(1, fireTime))
{
}

CVSTGUITimer::~CVSTGUITimer()
{
    stop();
}

uint32_t CVSTGUITimer::getNow()
{
    return CFrame::getDefaultTicks();
}

bool CVSTGUITimer::start()
{
    due = getNow() + uint32_t(fireTime);
    if (running)
        return true;
    running = true;
    runningTimers().push_back(this);
    return true;
}

bool CVSTGUITimer::stop()
{
    if (!running)
        return false;
    running = false;
    auto& timers = runningTimers();
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    return true;
}

bool CVSTGUITimer::setFireTime(int32 newFireTime)
{
    fireTime = std::max<int32>(1, newFireTime);
    due = getNow() + uint32_t(fireTime);
    return true;
}

void CVSTGUITimer::fireTimers(uint32_t now)
{
    const std::vector<CVSTGUITimer*> snapshot = runningTimers();
    for (CVSTGUITimer* timer : snapshot)
    {
        // An earlier target may have stopped or released this one.
        auto& timers = runningTimers();
        if (std::find(timers.begin(), timers.end(), timer) == timers.end())
            continue;
        // Wrapping difference, so the clock's overflow does not stall a timer.
        if (int32_t(now - timer->due) < 0)
            continue;
        timer->due = now + uint32_t(timer->fireTime);
        timer->remember();
        if (timer->target)
            timer->target->notify(timer, kMsgTimer);
        timer->forget();
    }
}
} // namespace VSTGUI
