#pragma once

#include "vstguitypes.h"

#include <atomic>
#include <cstring>

namespace VSTGUI
{
// Reference counted from 1 at construction; the last forget deletes. Every live object is
// counted so tests can check that a tree of views is released completely. The count is
// atomic: the stock fonts and the registry's bitmaps are shared by every instance in the
// process, and hosts make and release instances on more than one thread.
class CBaseObject
{
public:
    CBaseObject();
    CBaseObject(const CBaseObject&);
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    virtual ~CBaseObject();

    virtual void remember() { nbReference.fetch_add(1, std::memory_order_relaxed); }
    virtual void forget();
    int32 getNbReference() const { return nbReference.load(std::memory_order_relaxed); }

    // Answers true for the object's own class name and every base class's name.
    virtual bool isTypeOf(const char* name) const { return std::strcmp(name, "CBaseObject") == 0; }
    virtual CBaseObject* newCopy() const { return nullptr; }
    virtual CMessageResult notify(CBaseObject* sender, const char* message);

    static int32 getLiveObjectCount();

private:
    std::atomic<int32> nbReference{1};
};
} // namespace VSTGUI

// isTypeOf by class name, chaining to the base; newCopy through the copy constructor.
#define CLASS_METHODS(name, parent)                                                                          \
    bool isTypeOf(const char* className) const override                                                      \
    {                                                                                                        \
        return std::strcmp(className, #name) == 0 || parent::isTypeOf(className);                            \
    }                                                                                                        \
    CBaseObject* newCopy() const override                                                                    \
    {                                                                                                        \
        return new name(*this);                                                                              \
    }

#define CLASS_METHODS_NOCOPY(name, parent)                                                                   \
    bool isTypeOf(const char* className) const override                                                      \
    {                                                                                                        \
        return std::strcmp(className, #name) == 0 || parent::isTypeOf(className);                            \
    }
