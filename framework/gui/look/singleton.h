#pragma once

#include <cstdint>
#include <mutex>

// One object per process, created on first use and counted by its users: each instance()
// call is one reference, each release() gives one back, and the last release destroys the
// object so the next user starts afresh. Any thread: hosts make and release instances, whose
// editors take the object, on more than one.
template <class T>
class Singleton
{
public:
    static T* instance()
    {
        const std::scoped_lock guard(mLock);
        if (!mInstance)
            mInstance = new T();
        ++mRefCount;
        return mInstance;
    }

    static void release()
    {
        const std::scoped_lock guard(mLock);
        if (mRefCount-- <= 1)
        {
            delete mInstance;
            mInstance = nullptr;
            mRefCount = 0;
        }
    }

    // The live object without taking a reference; null when there is none.
    static T* peek()
    {
        const std::scoped_lock guard(mLock);
        return mInstance;
    }
    static int32_t getRefCount()
    {
        const std::scoped_lock guard(mLock);
        return mRefCount;
    }

protected:
    Singleton() = default;
    virtual ~Singleton() = default;

    static inline std::mutex mLock;
    static inline T* mInstance = nullptr;
    static inline int32_t mRefCount = 0;
};
