#include "cbaseobject.h"

#include <atomic>

namespace VSTGUI
{
namespace
{
std::atomic<int32> liveObjects{0};
}

CBaseObject::CBaseObject()
{
    liveObjects.fetch_add(1, std::memory_order_relaxed);
}

// A copy is a new object with its own single reference.
CBaseObject::CBaseObject(const CBaseObject&) : CBaseObject() {}

CBaseObject::~CBaseObject()
{
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

void CBaseObject::forget()
{
    if (nbReference.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

CMessageResult CBaseObject::notify(CBaseObject*, const char*)
{
    return kMessageUnknown;
}

int32 CBaseObject::getLiveObjectCount()
{
    return liveObjects.load(std::memory_order_relaxed);
}
} // namespace VSTGUI
