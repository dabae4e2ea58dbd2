/*
 * Takes sample captures from a linked scope and has the view redrawn for each one accepted.
 * copyBuffer raises an atomic flag, onIdle sees it and invalidates the view, and draw lowers it so
 * the next capture can land.
 */
#include "cscopeview.h"

#include "scope.h"

#include <algorithm>
#include <cstring>

using namespace VSTGUI;

CScopeView::CScopeView(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background)
    : CControl(size, listener, tag, background)
{
    setWantsIdle(true);
}

// The flag starts down, so a capture pending in the source is not pending here.
CScopeView::CScopeView(const CScopeView& other) : CControl(other), ScopeTarget(other)
{
    auto& source = const_cast<Buffer&>(other.buffer);
    buffer.setSize(source.getSize());
    if (source.getSize() > 0)
        std::memcpy(buffer.getData(), source.getData(), source.getSize() * sizeof(float));
}

CScopeView::~CScopeView()
{
    if (scope)
        scope->setView(nullptr);
}

void CScopeView::connect(Scope* target)
{
    // The old scope lets go first; null only unlinks.
    if (scope && scope != target)
        scope->setView(nullptr);
    scope = target;
    if (scope)
        scope->setView(this);
}

void CScopeView::copyBuffer(Buffer& source)
{
    // The main thread may still be reading the previous capture.
    if (captureWaiting.load(std::memory_order_acquire))
        return;
    // The shorter length wins: 100 samples into a buffer of 256 leave the last 156 as they were.
    const uint64_t count = std::min(source.getSize(), buffer.getSize());
    if (count > 0)
        std::memcpy(buffer.getData(), source.getData(), count * sizeof(float));
    // Release pairs with the acquire loads: whoever sees the flag up also sees the samples.
    captureWaiting.store(true, std::memory_order_release);
}

bool CScopeView::isDirty()
{
    return captureWaiting.load(std::memory_order_acquire);
}

void CScopeView::onIdle()
{
    if (captureWaiting.load(std::memory_order_acquire))
        invalid();
}

void CScopeView::draw(CDrawContext*)
{
    // Nothing of the trace is drawn; drawing only releases the capture.
    captureWaiting.store(false, std::memory_order_release);
    setDirty(false);
}

CScopeView* createCScopeView()
{
    return new CScopeView(CRect(0, 0, 16, 16), nullptr, 0, nullptr);
}
