/*
 * Exercises CThread's life cycle: starting, stopping, waiting, finishing and destruction, plus the
 * broadcasts that reach its listeners. Small subclasses supply execute() bodies that wait, throw,
 * broadcast or read their own priority, while listeners and a callback note what happened on the
 * worker. The test thread reads plain fields after waitForTermination() or removeListener(), so
 * both calls have to order memory as well as control. The tests also rely on waitForTermination()
 * asking the worker to stop: WaitingThread would otherwise run to its bound.
 */
#include "cthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// Plain fields on purpose: the worker writes them and the test reads them after
// waitForTermination(), so the sanitizers check that waiting really orders the two.
struct RunLog
{
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    std::vector<CThread*> threadArguments;
    std::vector<void*> userData;
};

// Needs the RunLog itself as userData. The pointer is logged too, so a test can check that it came
// through unchanged.
void recordCallback(CThread* thread, void* userData)
{
    auto* log = static_cast<RunLog*>(userData);
    log->events.push_back("callback");
    log->threads.push_back(std::this_thread::get_id());
    log->threadArguments.push_back(thread);
    log->userData.push_back(userData);
}

class FinishedListener : public Listener
{
public:
    explicit FinishedListener(RunLog& log) : log(log) {}

    void listen(Broadcaster* sender, const char* message, int32_t, int32_t, float, void*) override
    {
        if (message != CThread::kExecutionFinished)
            return;
        log.events.push_back("finished");
        log.threads.push_back(std::this_thread::get_id());
        senders.push_back(sender);
    }

    std::vector<Broadcaster*> senders;

private:
    RunLog& log;
};

// Runs until asked to stop; bounded so a broken stop fails instead of hanging.
class WaitingThread : public CThread
{
public:
    // Waits here, not just in the base destructor: by then the derived part, which execute()
    // writes to, would already be gone.
    ~WaitingThread() override { waitForTermination(); }

    int32_t execute() override
    {
        for (int i = 0; i < 10000 && !isTerminating(); ++i)
            std::this_thread::sleep_for(1ms);
        stoppedByRequest = isTerminating();
        return 7;
    }

    bool stoppedByRequest = false;
};

class ThrowingOnceThread : public CThread
{
public:
    ~ThrowingOnceThread() override { waitForTermination(); }

    int32_t execute() override
    {
        // The first run sees 0 and throws, but the increment has already happened, so the second
        // run sees 1 and returns normally.
        if (runs++ == 0)
            throw std::runtime_error("scan failed");
        return 0;
    }

    int runs = 0;
};

TEST(CThreadTest, PriorityAndCallbackAreSetOnlyWhileIdle)
{
    WaitingThread thread;
    EXPECT_EQ(thread.getPriority(), CThread::kPriorityNormal);

    struct Case
    {
        int32_t requested;
        CThread::ThreadPriority stored;
    };
    // 7 and -1 lie outside the known priorities: they are stored as normal, yet setPriority()
    // still answers true.
    const Case cases[] = {{0, CThread::kPriorityLowest},
                          {3, CThread::kPriorityHigh},
                          {7, CThread::kPriorityNormal},
                          {1, CThread::kPriorityLow},
                          {-1, CThread::kPriorityNormal}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        EXPECT_TRUE(thread.setPriority(static_cast<CThread::ThreadPriority>(c.requested)));
        EXPECT_EQ(thread.getPriority(), c.stored);
    }

    ASSERT_TRUE(thread.setPriority(CThread::kPriorityLow));
    ASSERT_TRUE(thread.run());
    // The checks from here to the wait can count on a busy worker, as execute() keeps going until
    // it is asked to stop or its bound runs out.
    EXPECT_TRUE(thread.isRunning());
    EXPECT_FALSE(thread.setPriority(CThread::kPriorityHigh));
    EXPECT_EQ(thread.getPriority(), CThread::kPriorityLow);
    EXPECT_FALSE(thread.setThreadFinishedCallback(recordCallback, nullptr));
    EXPECT_FALSE(thread.run()) << "a second run while one is in progress";

    thread.waitForTermination();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_TRUE(thread.setPriority(CThread::kPriorityHigh));
}

// Without a worker to join, waiting must neither block nor leave a stop request behind, which is
// why isTerminating() is checked as well.
TEST(CThreadTest, WaitingOnAThreadThatNeverRanReturnsAtOnce)
{
    CThread thread;
    thread.waitForTermination();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_FALSE(thread.hasBeenExecuted());
    EXPECT_FALSE(thread.isTerminating());
}

TEST(CThreadTest, EachRunCallsBackThenBroadcastsOnceOnTheWorker)
{
    RunLog log;
    CThread thread;
    FinishedListener listener(log);
    thread.addListener(&listener);
    ASSERT_TRUE(thread.setThreadFinishedCallback(recordCallback, &log));

    ASSERT_TRUE(thread.run());
    // Not waiting: the next run must take care of the finished worker itself.
    while (thread.isRunning())
        std::this_thread::yield();
    ASSERT_TRUE(thread.run());
    thread.waitForTermination();

    EXPECT_TRUE(thread.hasBeenExecuted());
    EXPECT_FALSE(thread.isRunning());
    const std::vector<std::string> expected = {"callback", "finished", "callback", "finished"};
    EXPECT_EQ(log.events, expected);
    for (std::thread::id id : log.threads)
        EXPECT_NE(id, std::this_thread::get_id());
    // Both entries come from the first run, so callback and broadcast share one worker. Ids of
    // different runs are not compared, since the system may reuse the id of a finished thread.
    EXPECT_EQ(log.threads[0], log.threads[1]);
    EXPECT_EQ(log.threadArguments, (std::vector<CThread*>{&thread, &thread}));
    EXPECT_EQ(log.userData, (std::vector<void*>{&log, &log}));
    EXPECT_EQ(listener.senders, (std::vector<Broadcaster*>{&thread, &thread}));
}

TEST(CThreadTest, StopEndsALongExecuteAndTheNextRunClearsTheRequest)
{
    WaitingThread thread;
    ASSERT_TRUE(thread.run());
    thread.waitForTermination();
    // No stop() was called, so this shows that waitForTermination() itself asks for the stop.
    EXPECT_TRUE(thread.stoppedByRequest);
    EXPECT_TRUE(thread.isTerminating());
    EXPECT_TRUE(thread.hasBeenExecuted());
    EXPECT_FALSE(thread.isRunning());

    ASSERT_TRUE(thread.run());
    EXPECT_FALSE(thread.isTerminating());
    thread.stop();
    thread.waitForTermination();
    EXPECT_TRUE(thread.stoppedByRequest);
}

TEST(CThreadTest, AnExceptionInExecuteEndsTheRunWithoutCallbackOrBroadcast)
{
    RunLog log;
    ThrowingOnceThread thread;
    FinishedListener listener(log);
    thread.addListener(&listener);
    thread.setThreadFinishedCallback(recordCallback, &log);

    ASSERT_TRUE(thread.run());
    thread.waitForTermination();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_TRUE(thread.hasBeenExecuted());
    EXPECT_TRUE(log.events.empty());

    // The same object can run again after an exception, and this time it reports its end in the
    // usual order.
    ASSERT_TRUE(thread.run());
    thread.waitForTermination();
    EXPECT_EQ(log.events, (std::vector<std::string>{"callback", "finished"}));
}

TEST(CThreadTest, DestroyingRightAfterRunWaitsForTheLastListener)
{
    // Sleeps inside listen() so that a destructor which does not join returns while
    // the worker is still inside the object.
    class SlowListener : public Listener
    {
    public:
        void listen(Broadcaster*, const char*, int32_t, int32_t, float, void*) override
        {
            std::this_thread::sleep_for(20ms);
            returned = true;
        }
        bool returned = false;
    };

    for (int i = 0; i < 3; ++i)
    {
        SlowListener listener;
        auto thread = std::make_unique<CThread>();
        thread->addListener(&listener);
        ASSERT_TRUE(thread->run());
        // The destructor has to join: returned is a plain bool set after the 20 ms sleep, so the
        // check below holds only if the worker has got through listen().
        thread.reset();
        EXPECT_TRUE(listener.returned);
    }
}

TEST(CThreadTest, TheWorkerMayWaitForItselfButNotRestartItself)
{
    class SelfStoppingListener : public Listener
    {
    public:
        void listen(Broadcaster* sender, const char*, int32_t, int32_t, float, void*) override
        {
            auto* thread = static_cast<CThread*>(sender);
            // Called on the worker, so a real join would wait for itself forever; the call has to
            // return at once.
            thread->waitForTermination();
            // The run is still in progress while its listeners are told, so run() must refuse.
            restarted = thread->run();
            heard = true;
        }
        bool heard = false;
        // Starts as true so that a listener that was never called cannot pass for a refused
        // restart.
        bool restarted = true;
    };

    SelfStoppingListener listener;
    CThread thread;
    thread.addListener(&listener);
    ASSERT_TRUE(thread.run());
    thread.waitForTermination();
    EXPECT_TRUE(listener.heard);
    EXPECT_FALSE(listener.restarted);
}

TEST(CThreadTest, ListenersChangingTheListDuringABroadcast)
{
    class ActingListener : public Listener
    {
    public:
        void listen(Broadcaster*, const char*, int32_t, int32_t, float, void*) override
        {
            ++calls;
            if (action)
                action();
        }
        int calls = 0;
        std::function<void()> action;
    };

    CThread thread;
    ActingListener removesItself, removesNext, removed, added;
    // The listeners are called in the order added. On the first broadcast this one drops out and
    // adds another, and the second drops the third before its turn, so the calls are 1, 1, 0 and
    // 0. On the second broadcast removesNext and added are left, giving 1, 2, 0 and 1.
    removesItself.action = [&]
    {
        thread.removeListener(&removesItself);
        thread.addListener(&added);
    };
    removesNext.action = [&] { thread.removeListener(&removed); };
    thread.addListener(&removesItself);
    thread.addListener(&removesNext);
    thread.addListener(&removed);

    thread.broadcast(CThread::kExecutionProgressing, 0, 0, 0.0f, nullptr);
    EXPECT_EQ(removesItself.calls, 1);
    EXPECT_EQ(removesNext.calls, 1);
    EXPECT_EQ(removed.calls, 0);
    EXPECT_EQ(added.calls, 0) << "added during the broadcast, heard from the next one";

    thread.broadcast(CThread::kExecutionProgressing, 0, 0, 0.0f, nullptr);
    EXPECT_EQ(removesItself.calls, 1);
    EXPECT_EQ(removesNext.calls, 2);
    EXPECT_EQ(removed.calls, 0);
    EXPECT_EQ(added.calls, 1);
}

TEST(CThreadTest, ListenersComeAndGoWhileTheWorkerBroadcasts)
{
    class ProgressThread : public CThread
    {
    public:
        ~ProgressThread() override { waitForTermination(); }
        int32_t execute() override
        {
            for (int i = 0; i < 10000000 && !isTerminating(); ++i)
                broadcast(kExecutionProgressing, i, 0, 0.0f, nullptr);
            return 0;
        }
    };
    class CountingListener : public Listener
    {
    public:
        void listen(Broadcaster*, const char* message, int32_t, int32_t, float, void*) override
        {
            if (message == CThread::kExecutionProgressing)
                ++heard;
        }
        // The worker writes this plain int and the test reads it straight after removeListener(),
        // which works only if removal waits for a call in progress to return.
        int heard = 0;
    };
    class FirstHeardListener : public Listener
    {
    public:
        void listen(Broadcaster*, const char*, int32_t, int32_t, float, void*) override { heard = true; }
        std::atomic<bool> heard{false};
    };

    ProgressThread thread;
    FirstHeardListener first;
    thread.addListener(&first);
    ASSERT_TRUE(thread.run());
    // Holds the loop below back until broadcasts are really flowing; otherwise listeners could
    // come and go before the worker starts.
    while (!first.heard)
        std::this_thread::yield();

    // Keeps removed listeners alive to the end, so a late call would raise a count rather than
    // touch freed memory. The pointers keep their addresses steady while the vector grows.
    std::vector<std::unique_ptr<CountingListener>> listeners;
    std::vector<int> heardAtRemoval;
    for (int i = 0; i < 2000; ++i)
    {
        listeners.push_back(std::make_unique<CountingListener>());
        thread.addListener(listeners.back().get());
        std::this_thread::yield();
        thread.removeListener(listeners.back().get());
        heardAtRemoval.push_back(listeners.back()->heard);
    }
    thread.removeListener(&first);
    thread.waitForTermination();

    // A broadcast still running over an old list would call a removed listener.
    for (size_t i = 0; i < listeners.size(); ++i)
        ASSERT_EQ(listeners[i]->heard, heardAtRemoval[i]) << "listener " << i;
}

TEST(CThreadTest, PriorityBecomesTheWorkersNiceValue)
{
    // -1 is a valid nice value as well as the error return, so errno has to be cleared first and
    // checked afterwards.
    errno = 0;
    const int ownNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno != 0 || ownNice != 0)
        GTEST_SKIP() << "runs only from nice value 0";

    class NiceProbe : public CThread
    {
    public:
        int32_t execute() override
        {
            // On Linux the nice value belongs to the thread, hence gettid() and not the process
            // id.
            niceValue = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
            return 0;
        }
        // Lies outside the nice range of -20 to 19, so a probe that never ran cannot match.
        int niceValue = -100;
    };

    // Indexed by priority number: 0 gives nice 10, 1 gives 1, while 2 and 3 both stay at 0.
    const int expected[4] = {10, 1, 0, 0};
    for (int priority = 0; priority < 4; ++priority)
    {
        SCOPED_TRACE(priority);
        NiceProbe probe;
        probe.setPriority(static_cast<CThread::ThreadPriority>(priority));
        ASSERT_TRUE(probe.run());
        probe.waitForTermination();
        EXPECT_EQ(probe.niceValue, expected[priority]);
    }
}
} // namespace
