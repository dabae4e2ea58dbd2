#pragma once

#include "broadcaster.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// A worker that runs execute() once per run() on its own thread and broadcasts
// kExecutionFinished from that thread when it ends.
//
// run(), waitForTermination() and the destructor belong to the thread that owns the
// object. A derived class whose execute() uses its own members calls
// waitForTermination() in its destructor, before those members go away. The object
// must not be destroyed from its own worker (from execute, the callback or a listener).
class CThread : public Broadcaster
{
public:
    enum ThreadPriority : int32_t
    {
        kPriorityLowest = 0,
        kPriorityLow = 1,
        kPriorityNormal = 2,
        kPriorityHigh = 3,
    };

    using ThreadFinishedCallback = void (*)(CThread* thread, void* userData);

    static const char* const kExecutionFinished;
    static const char* const kExecutionProgressing;

    // Task weight of each priority. On Linux the priority becomes the worker's nice
    // value instead: +10, +1, 0, 0.
    static const int32_t kPlatformThreadPriority[4];

    CThread() = default;
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
    ~CThread() override;

    // The list is changed on the owner's thread while the worker broadcasts, so these
    // hold a lock; removeListener() returns only when no broadcast is still calling
    // that listener. Listeners may add or remove listeners from inside listen(), but
    // must not wait there for a thread that is changing the list.
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override;
    using Broadcaster::broadcast;
    void broadcast(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f,
                   void* p) override;

    // Both only while not running; they answer whether the thread was idle.
    virtual bool setPriority(ThreadPriority priority);
    virtual bool setThreadFinishedCallback(ThreadFinishedCallback function, void* userData);

    // Starts a run. Refused (false) while a run is in progress, when called from the
    // worker itself, or when no thread can be started.
    virtual bool run();
    // Raises the stop request; execute() polls isTerminating() and returns early.
    virtual void stop();
    // The worker's body: execute(), then the finished callback and broadcast.
    virtual int32_t callThreadExecution();
    virtual int32_t execute();

    virtual bool isRunning() const;
    virtual bool hasBeenExecuted() const;
    virtual bool isTerminating() const;

    // When running, requests a stop. Returns once the worker has ended, after its last
    // callback and broadcast; on the worker itself it returns at once.
    virtual void waitForTermination();

    ThreadPriority getPriority() const { return priority.load(std::memory_order_relaxed); }

private:
    void threadEntry();
    bool isWorkerThread() const;

    std::thread thread;
    ThreadFinishedCallback finishedCallback = nullptr;
    void* finishedUserData = nullptr;
    std::atomic<ThreadPriority> priority{kPriorityNormal};
    std::atomic<bool> running{false};
    std::atomic<bool> terminating{false};
    std::atomic<bool> beenExecuted{false};
    std::recursive_mutex listenerMutex;
};
