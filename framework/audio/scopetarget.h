#pragma once

#include "buffer.h"

// What a Scope delivers its captures to (the editor's scope view). Both calls come on the
// audio thread, so an implementation must neither allocate, lock nor wait: it copies into
// storage of its own and hands the copy to the drawing thread through an atomic flag.
class ScopeTarget
{
public:
    virtual ~ScopeTarget() = default;
    virtual void copyBuffer(Buffer& source) = 0;
    // True while the last copy has not been drawn yet; the scope then waits.
    virtual bool isDirty() = 0;
};
