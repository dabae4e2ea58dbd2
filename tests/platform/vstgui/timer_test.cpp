#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::harness;

class Ticker : public CBaseObject
{
public:
    CMessageResult notify(CBaseObject* sender, const char* message) override
    {
        if (std::strcmp(message, CVSTGUITimer::kMsgTimer) != 0)
            return kMessageUnknown;
        ++fired;
        auto* timer = static_cast<CVSTGUITimer*>(sender);
        if (fired == stopAfter)
            timer->stop();
        if (fired == releaseAfter)
            timer->forget();
        return kMessageNotified;
    }
    int fired = 0;
    int stopAfter = 0;
    int releaseAfter = 0;
};

TEST(TimerTest, FiresOncePerPeriodFromTheFramesIdle)
{
    ManualClock clock;
    auto* frame = new CFrame(CRect(0, 0, 10, 10), nullptr, nullptr);
    Ticker ticker;
    auto* timer = new CVSTGUITimer(&ticker, 100);
    timer->start();
    frame->idle();
    EXPECT_EQ(ticker.fired, 0);
    clock.advance(99);
    frame->idle();
    EXPECT_EQ(ticker.fired, 0);
    clock.advance(1);
    frame->idle();
    frame->idle();
    EXPECT_EQ(ticker.fired, 1);
    timer->setFireTime(20);
    clock.advance(20);
    frame->idle();
    EXPECT_EQ(ticker.fired, 2);
    timer->stop();
    clock.advance(1000);
    frame->idle();
    EXPECT_EQ(ticker.fired, 2);
    timer->forget();
    frame->forget();
}

TEST(TimerTest, ATargetMayStopOrReleaseItsTimerWhileItFires)
{
    ManualClock clock;
    Ticker stopping;
    stopping.stopAfter = 1;
    auto* stopped = new CVSTGUITimer(&stopping, 10);
    stopped->start();
    Ticker releasing;
    releasing.releaseAfter = 2;
    auto* released = new CVSTGUITimer(&releasing, 10);
    released->start();
    for (int i = 0; i < 5; ++i)
    {
        clock.advance(10);
        CVSTGUITimer::fireTimers(ManualClock::now());
    }
    EXPECT_EQ(stopping.fired, 1);
    EXPECT_EQ(releasing.fired, 2) << "a released timer fired again";
    EXPECT_FALSE(stopped->isRunning());
    stopped->forget();
}
} // namespace
