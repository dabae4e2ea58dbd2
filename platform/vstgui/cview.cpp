#include "cview.h"

#include "cbitmap.h"
#include "cframe.h"

#include <cstring>

namespace VSTGUI
{
CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

// A copy starts detached: it belongs to no tree until added.
CView::CView(const CView& other)
    : CBaseObject(other), size(other.size), mouseableArea(other.mouseableArea), attributes(other.attributes),
      alphaValue(other.alphaValue), visible(other.visible), mouseEnabled(other.mouseEnabled),
      transparent(other.transparent), focusWanted(other.focusWanted), idleWanted(other.idleWanted)
{
    setBackground(other.background);
}

CView::~CView()
{
    if (background)
        background->forget();
}

void CView::setBackground(CBitmap* bitmap)
{
    if (bitmap == background)
        return;
    if (bitmap)
        bitmap->remember();
    if (background)
        background->forget();
    background = bitmap;
    invalid();
}

void CView::setViewSize(const CRect& rect, bool invalidate)
{
    if (invalidate)
        invalid();
    // A mouseable area left at the old size follows the new one; a custom one stays.
    if (mouseableArea == size)
        mouseableArea = rect;
    size = rect;
    if (invalidate)
        invalid();
}

bool CView::sizeToFit()
{
    if (!background || !background->isLoaded())
        return false;
    CRect fitted = size;
    fitted.setWidth(background->getWidth());
    fitted.setHeight(background->getHeight());
    setViewSize(fitted);
    setMouseableArea(fitted);
    return true;
}

bool CView::hitTest(const CPoint& where, const CButtonState&)
{
    return where.isInside(mouseableArea);
}

CPoint& CView::localToFrame(CPoint& point) const
{
    if (parentView)
        return parentView->localToFrame(point);
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    if (parentView)
        return parentView->frameToLocal(point);
    return point;
}

VSTGUIEditorInterface* CView::getEditor() const
{
    return frame ? frame->getEditor() : nullptr;
}

bool CView::attached(CView* parent)
{
    if (attachedFlag)
        return false;
    parentView = parent;
    frame = parent ? parent->getFrame() : nullptr;
    attachedFlag = true;
    if (idleWanted && frame)
        frame->addIdleView(this);
    return true;
}

bool CView::removed(CView*)
{
    if (!attachedFlag)
        return false;
    if (frame)
        frame->removeIdleView(this);
    parentView = nullptr;
    frame = nullptr;
    attachedFlag = false;
    return true;
}

void CView::setWantsIdle(bool state)
{
    if (idleWanted == state)
        return;
    idleWanted = state;
    if (!attachedFlag || !frame)
        return;
    if (state)
        frame->addIdleView(this);
    else
        frame->removeIdleView(this);
}

void CView::setVisible(bool state)
{
    if (visible == state)
        return;
    // Invalidated while visible, so the area it leaves or takes is redrawn either way.
    if (visible)
        invalid();
    visible = state;
    if (visible)
        invalid();
}

void CView::setAlphaValue(float alpha)
{
    if (alphaValue == alpha)
        return;
    alphaValue = alpha;
    invalid();
}

void CView::draw(CDrawContext* context)
{
    if (background)
        background->draw(context, size);
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
}

void CView::invalidRect(const CRect& rect)
{
    if (!attachedFlag || !frame || !visible)
        return;
    CRect r = rect;
    CPoint origin = r.getTopLeft();
    if (parentView)
        parentView->localToFrame(origin);
    r.moveTo(origin);
    frame->invalidRect(r);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

bool CView::onWheel(const CPoint&, const float&, const CButtonState&)
{
    return false;
}

bool CView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                    const CButtonState& buttons)
{
    return axis == kMouseWheelAxisY && onWheel(where, distance, buttons);
}

int32 CView::onKeyDown(VstKeyCode&)
{
    return -1;
}

int32 CView::onKeyUp(VstKeyCode&)
{
    return -1;
}

void CView::onDragEnter(CDragContainer*, const CPoint&) {}

void CView::onDragLeave(CDragContainer*, const CPoint&) {}

void CView::onDragMove(CDragContainer*, const CPoint&) {}

bool CView::onDrop(CDragContainer*, const CPoint&)
{
    return false;
}

bool CView::setAttribute(CViewAttributeID id, int32 inSize, const void* inData)
{
    if (inSize < 0 || (inSize > 0 && !inData))
        return false;
    const char* bytes = static_cast<const char*>(inData);
    attributes[id].assign(bytes, bytes + inSize);
    return true;
}

bool CView::getAttributeSize(CViewAttributeID id, int32& outSize) const
{
    auto found = attributes.find(id);
    if (found == attributes.end())
        return false;
    outSize = int32(found->second.size());
    return true;
}

bool CView::getAttribute(CViewAttributeID id, int32 inSize, void* outData, int32& outSize) const
{
    auto found = attributes.find(id);
    if (found == attributes.end() || inSize < int32(found->second.size()) ||
        (!outData && !found->second.empty()))
        return false;
    outSize = int32(found->second.size());
    if (outSize > 0)
        std::memcpy(outData, found->second.data(), found->second.size());
    return true;
}

bool CView::removeAttribute(CViewAttributeID id)
{
    return attributes.erase(id) > 0;
}
} // namespace VSTGUI
