#pragma once

#include <pthread.h>

// A recursive lock that lends its owner the priority of a waiting thread, so a low-priority
// drawing thread holding it cannot stall a higher one for long.
class CriticalSection
{
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter();
    // True when the lock was taken without waiting.
    bool tryEnter();
    void exit();

private:
    pthread_mutex_t mutex;
};
