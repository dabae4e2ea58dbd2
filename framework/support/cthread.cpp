#include "cthread.h"

#include <algorithm>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>
#include <vector>

const char* const CThread::kExecutionFinished = "Execution Finished";
const char* const CThread::kExecutionProgressing = "Execution Progressing";

const int32_t CThread::kPlatformThreadPriority[4] = {10, 99, 100, 101};

namespace
{
// Raising a thread's nice value needs no privilege, lowering it does; a failure just
// leaves the worker at its creator's value.
constexpr int kNiceValue[4] = {10, 1, 0, 0};

thread_local const CThread* currentWorker = nullptr;
} // namespace

CThread::~CThread()
{
    waitForTermination();
}

void CThread::addListener(Listener* listener)
{
    std::lock_guard lock(listenerMutex);
    Broadcaster::addListener(listener);
}

void CThread::removeListener(Listener* listener)
{
    std::lock_guard lock(listenerMutex);
    Broadcaster::removeListener(listener);
}

void CThread::broadcast(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f, void* p)
{
    std::lock_guard lock(listenerMutex);
    // A listener may change the list from inside listen(): walk a copy and skip any
    // listener that has been removed meanwhile.
    std::vector<Listener*> snapshot;
    snapshot.reserve(listeners.size());
    for (size_t i = 0; i < listeners.size(); ++i)
        snapshot.push_back(listeners[i]);
    for (Listener* listener : snapshot)
    {
        if (listeners.contains(listener))
            listener->listen(sender, message, i1, i2, f, p);
    }
}

bool CThread::setPriority(ThreadPriority p)
{
    if (running)
        return false;
    // Out-of-range values, negative ones included, would index past the weight table.
    priority = (p >= kPriorityLowest && p <= kPriorityHigh) ? p : kPriorityNormal;
    return true;
}

bool CThread::setThreadFinishedCallback(ThreadFinishedCallback function, void* userData)
{
    if (running)
        return false;
    finishedCallback = function;
    finishedUserData = userData;
    return true;
}

bool CThread::run()
{
    if (running || isWorkerThread())
        return false;
    // The previous worker may still be in its callback or broadcast.
    if (thread.joinable())
        thread.join();

    running = true;
    terminating = false;
    beenExecuted = false;
    try
    {
        thread = std::thread(&CThread::threadEntry, this);
    }
    catch (const std::system_error&)
    {
        running = false;
        return false;
    }
    return true;
}

void CThread::stop()
{
    terminating = true;
}

int32_t CThread::callThreadExecution()
{
    beenExecuted = true;
    const int32_t result = execute();
    // Read before the thread counts as idle, when the owner may set a new callback.
    const ThreadFinishedCallback callback = finishedCallback;
    void* const userData = finishedUserData;
    running = false;
    if (callback)
        callback(this, userData);
    broadcast(kExecutionFinished, 0, 0, 0.0f, nullptr);
    return result;
}

int32_t CThread::execute()
{
    return 0;
}

bool CThread::isRunning() const
{
    return running;
}

bool CThread::hasBeenExecuted() const
{
    return beenExecuted;
}

bool CThread::isTerminating() const
{
    return terminating;
}

void CThread::waitForTermination()
{
    if (running)
        stop();
    if (isWorkerThread())
        return;
    if (thread.joinable())
        thread.join();
}

void CThread::threadEntry()
{
    currentWorker = this;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNiceValue[priority.load()]);
    try
    {
        callThreadExecution();
    }
    catch (...)
    {
        // Escaping the thread would end the host; the run ends without callback or broadcast.
        running = false;
    }
    currentWorker = nullptr;
}

bool CThread::isWorkerThread() const
{
    return currentWorker == this;
}
