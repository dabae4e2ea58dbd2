#include "cviewcontainer.h"

#include "cbitmap.h"
#include "ccontrol.h"
#include "cdrawcontext.h"
#include "cframe.h"

#include <algorithm>
#include <utility>

namespace VSTGUI
{
CViewContainer::CViewContainer(const CRect& size, CFrame*, CBitmap* background) : CView(size)
{
    setBackground(background);
}

CViewContainer::CViewContainer(const CViewContainer& other)
    : CView(other), backgroundColor(other.backgroundColor), backgroundOffset(other.backgroundOffset)
{
    for (CView* child : other.children)
        if (auto* copy = static_cast<CView*>(child->newCopy()))
            addView(copy);
}

CViewContainer::~CViewContainer()
{
    removeAll(true);
}

bool CViewContainer::addView(CView* view)
{
    return addView(view, nullptr);
}

bool CViewContainer::addView(CView* view, const CRect& area, bool enabled)
{
    if (!addView(view))
        return false;
    view->setMouseableArea(area);
    view->setMouseEnabled(enabled);
    return true;
}

bool CViewContainer::addView(CView* view, CView* before)
{
    if (!view || view == this || view->getParentView() || isChild(view))
        return false;
    auto place = std::find(children.begin(), children.end(), before);
    children.insert(place, view);
    if (isAttached())
    {
        view->attached(this);
        view->invalid();
    }
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto found = std::find(children.begin(), children.end(), view);
    if (found == children.end())
        return false;
    view->invalid();
    forgetCapture(view);
    children.erase(found);
    if (view->isAttached())
        view->removed(this);
    if (withForget)
        view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    // Topmost first, so each removal sees a consistent tree.
    while (!children.empty())
        CViewContainer::removeView(children.back(), withForget);
    return true;
}

void CViewContainer::forgetCapture(CView* view)
{
    if (mouseDownView == view)
        mouseDownView = nullptr;
    if (dragView == view)
        dragView = nullptr;
    if (frame)
        frame->onViewRemoved(view);
}

CView* CViewContainer::getView(int32 index) const
{
    if (index < 0 || index >= getNbViews())
        return nullptr;
    return children[size_t(index)];
}

bool CViewContainer::isChild(CView* view, bool deep) const
{
    for (CView* child : children)
    {
        if (child == view)
            return true;
        if (deep)
            if (auto* container = dynamic_cast<CViewContainer*>(child);
                container && container->isChild(view, true))
                return true;
    }
    return false;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    const CPoint local = toLocal(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (!child->isVisible() || !local.isInside(child->getViewSize()))
            continue;
        if (deep)
            if (auto* container = dynamic_cast<CViewContainer*>(child))
                if (CView* inner = container->getViewAt(local, true))
                    return inner;
        return child;
    }
    return nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    if (backgroundColor == color)
        return;
    backgroundColor = color;
    invalid();
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, size);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    // Transparency leaves out the colour only: a page's picture is still its background.
    if (!getTransparency() && backgroundColor.alpha != 0)
    {
        context->setFillColor(backgroundColor);
        context->drawRect(updateRect, kDrawFilled);
    }
    // The picture is laid over the whole container and clipped to the update area: a tiled
    // picture laid into the update area alone would frame every partial redraw with its edges.
    if (background)
    {
        context->pushClipRect(updateRect);
        background->draw(context, size, backgroundOffset);
        context->popClipRect();
    }
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CRect area = updateRect;
    area.bound(size);
    if (area.isEmpty())
        return;

    context->pushClipRect(area);
    const float savedAlpha = context->getGlobalAlpha();
    context->setGlobalAlpha(savedAlpha * getAlphaValue());
    drawBackgroundRect(context, area);

    const CPoint savedOffset = context->getOffset();
    const CPoint origin = getContentOrigin();
    context->setOffset(savedOffset + origin);
    CRect localArea = area;
    localArea.offset(-origin.x, -origin.y);
    for (CView* child : children)
    {
        if (!child->isVisible() || !child->checkUpdate(localArea))
            continue;
        CRect childArea = localArea;
        childArea.bound(child->getViewSize());
        // Each child is clipped to itself, so a careless draw cannot paint over a sibling.
        context->pushClipRect(childArea);
        const float childAlpha = context->getGlobalAlpha();
        context->setGlobalAlpha(childAlpha *
                                (dynamic_cast<CViewContainer*>(child) ? 1 : child->getAlphaValue()));
        child->drawRect(context, childArea);
        context->setGlobalAlpha(childAlpha);
        context->popClipRect();
    }
    context->setOffset(savedOffset);
    context->setGlobalAlpha(savedAlpha);
    context->popClipRect();
    setDirty(false);
}

void CViewContainer::invalidateDirtyViews()
{
    if (!isVisible())
        return;
    if (CView::isDirty())
    {
        invalid();
        return;
    }
    // Every child is asked through its own isDirty, containers too: one may lay itself out
    // there before it answers.
    for (CView* child : std::vector<CView*>(children))
    {
        if (!child->isVisible() || !child->isDirty())
            continue;
        if (auto* container = dynamic_cast<CViewContainer*>(child))
            container->invalidateDirtyViews();
        else
            child->invalid();
    }
}

bool CViewContainer::isDirty() const
{
    if (CView::isDirty())
        return true;
    return std::any_of(children.begin(), children.end(),
                       [](CView* child) { return child->isVisible() && child->isDirty(); });
}

CView* CViewContainer::childAt(const CPoint& local, const CButtonState& buttons) const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (child->isVisible() && child->getMouseEnabled() && child->hitTest(local, buttons))
            return child;
    }
    return nullptr;
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CPoint local = toLocal(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        CPoint childWhere = local;
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(childWhere, buttons))
            continue;

        // Modified and double clicks are offered to the control's listener before the control.
        if (auto* control = dynamic_cast<CControl*>(child);
            control && control->getListener() && (buttons.getModifierState() || buttons.isDoubleClick()))
        {
            if (control->getListener()->controlModifierClicked(control, buttons) != 0)
                return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        // A click inside the view that holds the focus, or one of its children, keeps it there.
        if (child->wantsFocus() && frame)
            if (CView* focus = frame->getFocusView(); focus != child)
                if (auto* container = dynamic_cast<CViewContainer*>(child);
                    !container || !container->isChild(focus, true))
                    frame->setFocusView(child);

        // Held across the call: the child may remove itself while handling the click.
        child->remember();
        const CMouseEventResult result = child->onMouseDown(childWhere, buttons);
        const bool stillChild = std::find(children.begin(), children.end(), child) != children.end();
        child->forget();
        if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented)
        {
            if (result == kMouseEventHandled && stillChild)
                mouseDownView = child;
            return result;
        }
        // An opaque view hides what lies below it even when it ignores the click.
        if (!child->getTransparency())
            return result;
    }
    return kMouseEventNotHandled;
}

void CViewContainer::releaseMouseCapture()
{
    if (auto* container = dynamic_cast<CViewContainer*>(std::exchange(mouseDownView, nullptr)))
        container->releaseMouseCapture();
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!mouseDownView)
        return kMouseEventNotHandled;
    CView* view = mouseDownView;
    mouseDownView = nullptr;
    CPoint local = toLocal(where);
    view->remember();
    const CMouseEventResult result = view->onMouseUp(local, buttons);
    view->forget();
    return result;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CPoint local = toLocal(where);
    if (mouseDownView)
    {
        CView* view = mouseDownView;
        view->remember();
        const CMouseEventResult result = view->onMouseMoved(local, buttons);
        view->forget();
        // The captured view may let go of the mouse before the button is released.
        if (result == kMouseMoveEventHandledButDontNeedMoreEvents && mouseDownView == view)
            mouseDownView = nullptr;
        return result;
    }
    // Moves with a button held belong to the view that took the press: when none did, they
    // belong to none, or a sweep from empty space would drag every control it crosses. Only
    // what a press opens for itself (a pop-up run while the press is handled) follows them.
    if (buttons.getButtonState() && !(frame && frame->isHandlingMouseDown()))
        return kMouseEventNotHandled;
    if (CView* child = childAt(local, buttons))
        return child->onMouseMoved(local, buttons);
    return kMouseEventNotHandled;
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons)
{
    const CPoint local = toLocal(where);
    if (CView* child = childAt(local, buttons))
        return child->onWheel(local, axis, distance, buttons);
    return false;
}

int32 CViewContainer::onKeyDown(VstKeyCode& keyCode)
{
    // The frame asked the focus view already.
    CView* skip = frame ? frame->getFocusView() : nullptr;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it != skip && (*it)->isVisible())
            if (const int32 result = (*it)->onKeyDown(keyCode); result != -1)
                return result;
    return -1;
}

int32 CViewContainer::onKeyUp(VstKeyCode& keyCode)
{
    CView* skip = frame ? frame->getFocusView() : nullptr;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it != skip && (*it)->isVisible())
            if (const int32 result = (*it)->onKeyUp(keyCode); result != -1)
                return result;
    return -1;
}

void CViewContainer::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    const CPoint local = toLocal(where);
    dragView = childAt(local, CButtonState());
    if (dragView)
        dragView->onDragEnter(drag, local);
}

void CViewContainer::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    if (CView* view = std::exchange(dragView, nullptr))
        view->onDragLeave(drag, toLocal(where));
}

void CViewContainer::onDragMove(CDragContainer* drag, const CPoint& where)
{
    const CPoint local = toLocal(where);
    CView* view = childAt(local, CButtonState());
    if (view != dragView)
    {
        if (CView* old = std::exchange(dragView, view))
            old->onDragLeave(drag, local);
        if (view)
            view->onDragEnter(drag, local);
    }
    if (dragView)
        dragView->onDragMove(drag, local);
}

bool CViewContainer::onDrop(CDragContainer* drag, const CPoint& where)
{
    const CPoint local = toLocal(where);
    CView* view = childAt(local, CButtonState());
    if (CView* old = std::exchange(dragView, nullptr); old && old != view)
        old->onDragLeave(drag, local);
    return view && view->onDrop(drag, local);
}

CPoint& CViewContainer::localToFrame(CPoint& point) const
{
    if (!parentView)
        return point;
    point.offset(getContentOrigin());
    return parentView->localToFrame(point);
}

CPoint& CViewContainer::frameToLocal(CPoint& point) const
{
    if (!parentView)
        return point;
    const CPoint origin = getContentOrigin();
    point.offset(-origin.x, -origin.y);
    return parentView->frameToLocal(point);
}

bool CViewContainer::attached(CView* parent)
{
    if (!CView::attached(parent))
        return false;
    for (CView* child : children)
        child->attached(this);
    return true;
}

bool CViewContainer::removed(CView* parent)
{
    if (!isAttached())
        return false;
    mouseDownView = nullptr;
    for (CView* child : children)
        child->removed(this);
    return CView::removed(parent);
}

// A container passes nothing down to its children: a view that wants its children told does
// so itself, and a message travelling up (a closing text edit's) never comes back down.
CMessageResult CViewContainer::notify(CBaseObject*, const char*)
{
    return kMessageUnknown;
}
} // namespace VSTGUI
