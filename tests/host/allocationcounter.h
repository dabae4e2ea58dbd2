#pragma once

#include <cstddef>

// Counts the C++ allocations made on this thread while a scope is open, including those a
// loaded plug-in module makes: the audio thread must not allocate.
class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    size_t count() const;

private:
    size_t start;
};
