#pragma once

#include <atomic>
#include <cstdint>

// Intrusive reference count shared by types, type sets, converters and codecs.
// Atomic because one type serves every instance of the process, and programs that
// hold types are also made on the library's scan thread.
class RefCountObject
{
public:
    RefCountObject() = default;
    RefCountObject(const RefCountObject&) {}
    RefCountObject& operator=(const RefCountObject&) { return *this; }
    virtual ~RefCountObject() = default;

    virtual void remember() { refCount.fetch_add(1, std::memory_order_relaxed); }
    virtual void forget()
    {
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    virtual int32_t getRefCount() const { return refCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> refCount{1};
};
