#pragma once

#include <cstddef>

// Counts the C++ allocations and the mutex locks made on this thread while a scope is open,
// including those a loaded plug-in module makes: the audio thread must do neither.
class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    size_t count() const;
    // What those allocations asked for in all.
    size_t bytes() const;
    size_t lockCount() const;
    // Whether locks can be counted in this build.
    static bool countsLocks();

private:
    size_t start;
    size_t startBytes;
    size_t startLocks;
};
