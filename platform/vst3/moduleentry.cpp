#include "moduleentry.h"

#include <mutex>

namespace
{
std::mutex entryMutex;
int entryCount = 0;

bool enter()
{
    std::lock_guard<std::mutex> lock(entryMutex);
    if (entryCount > 0)
    {
        ++entryCount;
        return true;
    }
    if (!InitModule())
        return false;
    entryCount = 1;
    return true;
}

// An exit without an entry is refused, so the count never goes below zero.
bool leave()
{
    std::lock_guard<std::mutex> lock(entryMutex);
    if (entryCount <= 0)
        return false;
    if (--entryCount > 0)
        return true;
    return DeinitModule();
}
} // namespace

extern "C" bool ModuleEntry(void*)
{
    return enter();
}

extern "C" bool ModuleExit()
{
    return leave();
}

extern "C" bool bundleEntry(void*)
{
    return enter();
}

extern "C" bool bundleExit()
{
    return leave();
}
