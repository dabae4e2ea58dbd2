#include "allocationcounter.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
thread_local bool counting = false;
thread_local size_t allocations = 0;
thread_local size_t allocatedBytes = 0;
thread_local size_t locks = 0;

void* allocate(std::size_t size)
{
    if (counting)
        ++allocations, allocatedBytes += size;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations, allocatedBytes += size;
    const std::size_t align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc(align, rounded ? rounded : align))
        return memory;
    throw std::bad_alloc();
}
} // namespace

AllocationScope::AllocationScope() : start(allocations), startBytes(allocatedBytes), startLocks(locks)
{
    counting = true;
}

AllocationScope::~AllocationScope()
{
    counting = false;
}

size_t AllocationScope::count() const
{
    return allocations - start;
}

size_t AllocationScope::bytes() const
{
    return allocatedBytes - startBytes;
}

size_t AllocationScope::lockCount() const
{
    return locks - startLocks;
}

bool AllocationScope::countsLocks()
{
#if defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

#if !defined(__SANITIZE_THREAD__)
// Mutexes taken on a counting thread, by this program or a module it loaded. The thread
// sanitizer has its own form of this function, so there the count stays 0.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static const Lock next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (counting)
        ++locks;
    return next(mutex);
}
#endif

// The replaceable global forms; the test executable exports them, so a loaded module's
// allocations come through here too.
void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
