/*
 * Shows a window onto a larger extent and keeps the scroll bars in step with it. The scroll view
 * owns an inner container, which holds the scroll offset and the added views, and up to two bars,
 * which hold the same position as a share from 0 to 1. A scroll set by code or wheel goes to the
 * container first and is then copied to the bars by updateScrollbars; a moved bar comes back
 * through valueChanged, which sets the container alone. A change of size runs layoutParts, which
 * places the parts before it refreshes the bars.
 */
#include "cscrollview.h"

#include "cdrawcontext.h"
#include "ctextedit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI
{
CScrollbar::CScrollbar(const CRect& size, CControlListener* listener, int32 tag, ScrollbarDirection direction,
                       const CRect& scrollSize)
    : CControl(size, listener, tag), direction(direction), scrollSize(scrollSize)
{
    value = 0;
}

void CScrollbar::setScrollSize(const CRect& newSize)
{
    scrollSize = newSize;
    setDirty();
}

void CScrollbar::setVisibleSize(CCoord visible)
{
    visibleSize = visible;
    setDirty();
}

CCoord CScrollbar::extent() const
{
    return direction == kHorizontal ? scrollSize.getWidth() : scrollSize.getHeight();
}

// Leaves one pixel free at each end of the bar: a bar 102 pixels long has a track of 100.
CCoord CScrollbar::trackLength() const
{
    return std::max<CCoord>(0, (direction == kHorizontal ? size.getWidth() : size.getHeight()) - 2);
}

CCoord CScrollbar::scrollerLength() const
{
    // With a track of 100, 50 visible out of 200 gives a scroller of 25; out of 5000 it would be 1
    // and is raised to 8. When nothing is hidden the scroller fills the track. The lower bound is
    // itself limited to the track, because std::clamp needs its bounds in order.
    const CCoord track = trackLength();
    if (extent() <= 0 || visibleSize >= extent())
        return track;
    // Long enough to grab even over a very large extent.
    return std::clamp(track * visibleSize / extent(), std::min<CCoord>(track, 8), track);
}

CRect CScrollbar::getScrollerRect() const
{
    // The value is spread over the track less the scroller. With a travel of 75, value 0.5 gives
    // 37.5, rounded to 38, plus the free pixel at the start: 39.
    const CCoord travel = trackLength() - scrollerLength();
    const CCoord start = 1 + std::floor(std::clamp(value, 0.f, 1.f) * travel + 0.5);
    CRect r = size;
    if (direction == kHorizontal)
    {
        r.left = size.left + start;
        r.right = r.left + scrollerLength();
        r.inset(0, 1);
    }
    else
    {
        r.top = size.top + start;
        r.bottom = r.top + scrollerLength();
        r.inset(1, 0);
    }
    return r;
}

void CScrollbar::draw(CDrawContext* context)
{
    context->setFillColor(backgroundColor);
    context->drawRect(size, kDrawFilled);
    context->setFillColor(scrollerColor);
    context->drawRect(getScrollerRect(), kDrawFilled);
    context->setFrameColor(frameColor);
    context->setLineWidth(1);
    context->drawRect(size, kDrawStroked);
    setDirty(false);
}

// The listener hears of the new position only if the control is dirty after the assignment.
void CScrollbar::setScrollValue(float normalized)
{
    value = std::clamp(normalized, 0.f, 1.f);
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
}

CMouseEventResult CScrollbar::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // grab is the distance from the scroller's start to the pointer, held for the whole drag so
    // the scroller doesn't jump under the mouse. It must be set before onMouseMoved is called,
    // which subtracts it.
    const CRect scroller = getScrollerRect();
    const CCoord pos = direction == kHorizontal ? where.x : where.y;
    const CCoord scrollerStart = direction == kHorizontal ? scroller.left : scroller.top;
    if (where.isInside(scroller))
        grab = pos - scrollerStart;
    else
    {
        // A click in the track moves the scroller's middle there.
        grab = scrollerLength() / 2;
        onMouseMoved(where, buttons);
    }
    dragging = true;
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    const CCoord travel = trackLength() - scrollerLength();
    // A scroller that fills its track has nowhere to go, and the division below would be by zero.
    if (travel <= 0)
        return kMouseEventHandled;
    // The inverse of getScrollerRect, with the same free pixel taken off. A pointer 60 pixels into
    // the bar with a grab of 12.5 and a travel of 75 gives 46.5 / 75 = 0.62.
    const CCoord pos = (direction == kHorizontal ? where.x - size.left : where.y - size.top) - 1 - grab;
    setScrollValue(float(pos / travel));
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseUp(CPoint&, const CButtonState&)
{
    dragging = false;
    return kMouseEventHandled;
}

bool CScrollbar::onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&)
{
    // Converts wheel pixels to a share of the hidden length: with 160 pixels hidden, distance 1
    // moves the value by 0.1 towards the start. With nothing hidden the wheel is left unhandled.
    const CCoord hidden = extent() - visibleSize;
    if (hidden <= 0)
        return false;
    setScrollValue(value - float(distance * CScrollView::kWheelStep / hidden));
    return true;
}

//------------------------------------------------------------------------------------------------

CScrollContainer::CScrollContainer(const CRect& size, const CRect& containerSize, CFrame* frame)
    : CViewContainer(size, frame), containerSize(containerSize)
{
    setTransparency(true);
}

void CScrollContainer::setScrollOffset(CPoint newOffset)
{
    // The largest offset is the extent less the visible size, or 0 if the extent is smaller. An
    // extent 500 high seen through 120 pixels scrolls to at most 380. Rounding down afterwards
    // keeps the content on whole pixels and can't leave the range.
    newOffset.x = std::clamp(newOffset.x, 0.0, std::max(0.0, containerSize.getWidth() - size.getWidth()));
    newOffset.y = std::clamp(newOffset.y, 0.0, std::max(0.0, containerSize.getHeight() - size.getHeight()));
    newOffset.x = std::floor(newOffset.x);
    newOffset.y = std::floor(newOffset.y);
    if (newOffset == offset)
        return;
    offset = newOffset;
    invalid();
}

void CScrollContainer::setContainerSize(const CRect& newSize)
{
    containerSize = newSize;
    // A smaller extent may put the current offset out of range, so it is clamped again. That call
    // returns early when the offset stays the same, hence the separate redraw.
    setScrollOffset(offset);
    invalid();
}

CMessageResult CScrollContainer::notify(CBaseObject* sender, const char* message)
{
    // Passed on once, up to the scroll view, and never back to where it came from.
    if (parentView && sender != parentView)
        return parentView->notify(sender, message);
    return CViewContainer::notify(sender, message);
}

//------------------------------------------------------------------------------------------------

CScrollView::CScrollView(const CRect& size, const CRect& containerSize, CFrame* frame, int32 style,
                         CCoord scrollbarWidth, CBitmap* background)
    : CViewContainer(size, frame, background), style(style),
      scrollbarWidth(std::max<CCoord>(0, scrollbarWidth))
{
    // The parts start with empty rectangles and get their real ones from layoutParts. They are
    // added through CViewContainer::addView because this class's own addView would put them into
    // the scrolled extent.
    container = new CScrollContainer(CRect(), containerSize, frame);
    CViewContainer::addView(container, nullptr);
    if (style & kVerticalScrollbar)
    {
        vsb = new CScrollbar(CRect(), this, 0, CScrollbar::kVertical, containerSize);
        CViewContainer::addView(vsb, nullptr);
    }
    if (style & kHorizontalScrollbar)
    {
        hsb = new CScrollbar(CRect(), this, 0, CScrollbar::kHorizontal, containerSize);
        CViewContainer::addView(hsb, nullptr);
    }
    layoutParts();
}

// The qualified removeAll takes out the container and the bars, where this class's own override
// would only empty the container.
CScrollView::~CScrollView()
{
    // The scroll bars report to this view; they go before it stops being one.
    CViewContainer::removeAll(true);
}

// Works in coordinates relative to this view. A framed view of 200 by 100 with a vertical bar 16
// wide gives the container (1, 1, 183, 99) and the bar (183, 1, 199, 99). With both bars, the
// corner where they would meet stays free.
void CScrollView::layoutParts()
{
    const CCoord inset = (style & kDontDrawFrame) ? 0 : 1;
    CRect visible(inset, inset, size.getWidth() - inset, size.getHeight() - inset);
    if (vsb)
        visible.right -= scrollbarWidth;
    if (hsb)
        visible.bottom -= scrollbarWidth;
    // A view smaller than its frame and bars gets an empty visible area instead of an inverted
    // one.
    visible.right = std::max(visible.left, visible.right);
    visible.bottom = std::max(visible.top, visible.bottom);
    container->setViewSize(visible, false);
    container->setMouseableArea(visible);
    if (vsb)
    {
        const CRect r(visible.right, visible.top, visible.right + scrollbarWidth, visible.bottom);
        vsb->setViewSize(r, false);
        vsb->setMouseableArea(r);
    }
    if (hsb)
    {
        const CRect r(visible.left, visible.bottom, visible.right, visible.bottom + scrollbarWidth);
        hsb->setViewSize(r, false);
        hsb->setMouseableArea(r);
    }
    // A larger visible area lowers the greatest offset: with an extent of 500 and a view grown
    // from 100 to 200, offset 400 becomes 300. This has to come before the bars read the offset.
    container->setScrollOffset(container->getScrollOffset());
    updateScrollbars();
}

// Copies the container's state to the bars. It uses setValue and not setScrollValue, which calls
// valueChanged. Offset 100 with 400 hidden gives 0.25; with nothing hidden the value is 0, which
// also avoids a division by zero.
void CScrollView::updateScrollbars()
{
    const CRect& extent = container->getContainerSize();
    const CPoint& offset = container->getScrollOffset();
    if (vsb)
    {
        vsb->setScrollSize(extent);
        vsb->setVisibleSize(container->getHeight());
        const CCoord hidden = extent.getHeight() - container->getHeight();
        vsb->setValue(hidden > 0 ? float(offset.y / hidden) : 0.f);
        vsb->invalid();
    }
    if (hsb)
    {
        hsb->setScrollSize(extent);
        hsb->setVisibleSize(container->getWidth());
        const CCoord hidden = extent.getWidth() - container->getWidth();
        hsb->setValue(hidden > 0 ? float(offset.x / hidden) : 0.f);
        hsb->invalid();
    }
}

// This and the other overrides for adding and removing views act on the inner container, so they
// don't reach the bars.
bool CScrollView::addView(CView* view)
{
    return container->addView(view);
}

bool CScrollView::addView(CView* view, const CRect& mouseableArea, bool mouseEnabled)
{
    return container->addView(view, mouseableArea, mouseEnabled);
}

bool CScrollView::addView(CView* view, CView* before)
{
    return container->addView(view, before);
}

bool CScrollView::removeView(CView* view, bool withForget)
{
    return container->removeView(view, withForget);
}

bool CScrollView::removeAll(bool withForget)
{
    return container->removeAll(withForget);
}

void CScrollView::setContainerSize(const CRect& containerSize, bool keepVisibleArea)
{
    const CPoint offset = container->getScrollOffset();
    container->setContainerSize(containerSize);
    if (!keepVisibleArea)
        container->setScrollOffset(offset);
    updateScrollbars();
}

CRect CScrollView::getVisibleClientRect() const
{
    const CPoint& offset = container->getScrollOffset();
    return CRect(offset, container->getViewSize().getSize());
}

void CScrollView::setScrollOffset(CPoint offset)
{
    container->setScrollOffset(offset);
    updateScrollbars();
}

// Each axis moves by one edge at most, and not at all if both edges are in view. With 100 to 200
// visible, a rectangle from 180 to 230 gives offset 130. setScrollOffset clamps the result.
void CScrollView::makeRectVisible(const CRect& rect)
{
    const CRect visible = getVisibleClientRect();
    CPoint offset = container->getScrollOffset();
    if (rect.top < visible.top)
        offset.y = rect.top;
    else if (rect.bottom > visible.bottom)
        offset.y = rect.bottom - visible.getHeight();
    if (rect.left < visible.left)
        offset.x = rect.left;
    else if (rect.right > visible.right)
        offset.x = rect.right - visible.getWidth();
    setScrollOffset(offset);
}

void CScrollView::setViewSize(const CRect& rect, bool invalidate)
{
    // The base class stores the new size first, as layoutParts reads it.
    CViewContainer::setViewSize(rect, invalidate);
    layoutParts();
}

void CScrollView::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    CViewContainer::drawBackgroundRect(context, updateRect);
    // Drawn over the background, in the one-pixel border that layoutParts leaves around the parts.
    if (!(style & kDontDrawFrame))
    {
        context->setFrameColor(kBlackCColor);
        context->setLineWidth(1);
        context->drawRect(size, kDrawStroked);
    }
}

bool CScrollView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                          const CButtonState& buttons)
{
    // Child views, the bars among them, get the wheel first; the view scrolls only if none of them
    // takes it.
    if (CViewContainer::onWheel(where, axis, distance, buttons))
        return true;
    CPoint offset = container->getScrollOffset();
    if (axis == kMouseWheelAxisY)
        offset.y -= distance * kWheelStep;
    else
        offset.x -= distance * kWheelStep;
    // Must be a copy: getScrollOffset returns a reference, which would follow the change. If
    // clamping leaves the offset as it was, as at the end of the extent, the wheel is reported as
    // unhandled.
    const CPoint before = container->getScrollOffset();
    setScrollOffset(offset);
    return container->getScrollOffset() != before;
}

// The inverse of updateScrollbars. It doesn't refresh the bars, so a dragged bar keeps its exact
// value: 0.5 of 401 hidden pixels scrolls to 200, which written back would turn the value into
// about 0.499.
void CScrollView::valueChanged(CControl* control)
{
    const CRect& extent = container->getContainerSize();
    CPoint offset = container->getScrollOffset();
    if (control == vsb)
        offset.y = control->getValue() * std::max<CCoord>(0, extent.getHeight() - container->getHeight());
    else if (control == hsb)
        offset.x = control->getValue() * std::max<CCoord>(0, extent.getWidth() - container->getWidth());
    container->setScrollOffset(offset);
}
} // namespace VSTGUI
