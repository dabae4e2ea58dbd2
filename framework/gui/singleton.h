#pragma once

#include <cstdint>

// One object per process, created on first use and counted by its users: each instance()
// call is one reference, each release() gives one back, and the last release destroys the
// object so the next user starts afresh. Main thread only.
template <class T>
class Singleton
{
public:
    static T* instance()
    {
        if (!mInstance)
            mInstance = new T();
        ++mRefCount;
        return mInstance;
    }

    static void release()
    {
        if (mRefCount-- <= 1)
        {
            delete mInstance;
            mInstance = nullptr;
            mRefCount = 0;
        }
    }

    // The live object without taking a reference; null when there is none.
    static T* peek() { return mInstance; }
    static int32_t getRefCount() { return mRefCount; }

protected:
    Singleton() = default;
    virtual ~Singleton() = default;

    static inline T* mInstance = nullptr;
    static inline int32_t mRefCount = 0;
};
