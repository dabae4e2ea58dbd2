#pragma once

#include "ccontrol.h"
#include "cviewcontainer.h"

namespace VSTGUI
{
class CScrollView;

// A scroll bar whose value (0..1) is the scroll position and whose scroller shows the visible
// share of the scrolled extent.
class CScrollbar : public CControl
{
public:
    enum ScrollbarDirection
    {
        kHorizontal,
        kVertical,
    };

    CScrollbar(const CRect& size, CControlListener* listener, int32 tag, ScrollbarDirection direction,
               const CRect& scrollSize);

    ScrollbarDirection getDirection() const { return direction; }
    void setScrollSize(const CRect& newSize);
    const CRect& getScrollSize() const { return scrollSize; }
    // The visible part of the scrolled extent, which sets the scroller's length.
    void setVisibleSize(CCoord visible);
    CCoord getVisibleSize() const { return visibleSize; }

    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setScrollerColor(const CColor& color) { scrollerColor = color; }
    CColor getScrollerColor() const { return scrollerColor; }
    void setBackgroundColor(const CColor& color) { backgroundColor = color; }
    CColor getBackgroundColor() const { return backgroundColor; }

    CRect getScrollerRect() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;

    CLASS_METHODS(CScrollbar, CControl)

protected:
    CCoord extent() const;
    CCoord trackLength() const;
    CCoord scrollerLength() const;
    void setScrollValue(float normalized);

    ScrollbarDirection direction;
    CRect scrollSize;
    CCoord visibleSize = 0;
    CColor frameColor = kBlackCColor;
    CColor scrollerColor = kGreyCColor;
    CColor backgroundColor = kWhiteCColor;
    CCoord grab = 0;
    bool dragging = false;
};

// The container inside a scroll view: its size is the visible area, its children live in the
// scrolled extent and are placed by the scroll offset.
class CScrollContainer : public CViewContainer
{
public:
    CScrollContainer(const CRect& size, const CRect& containerSize, CFrame* frame);

    void setScrollOffset(CPoint offset);
    const CPoint& getScrollOffset() const { return offset; }
    void setContainerSize(const CRect& newSize);
    const CRect& getContainerSize() const { return containerSize; }
    CPoint getContentOrigin() const override { return size.getTopLeft() - offset; }
    // A closing text edit reaches the scroll view, which placed it.
    CMessageResult notify(CBaseObject* sender, const char* message) override;

    CLASS_METHODS_NOCOPY(CScrollContainer, CViewContainer)
    CBaseObject* newCopy() const override { return nullptr; }

private:
    CRect containerSize;
    CPoint offset;
};

// A view of a larger extent, with scroll bars as its style asks. Views added to it go into
// the scrolled extent.
class CScrollView : public CViewContainer, public CControlListener
{
public:
    enum Style : int32
    {
        kHorizontalScrollbar = 1 << 0,
        kVerticalScrollbar = 1 << 1,
        kDontDrawFrame = 1 << 2,
    };
    // Wheel distance 1 scrolls this many pixels.
    static constexpr CCoord kWheelStep = 16;

    CScrollView(const CRect& size, const CRect& containerSize, CFrame* frame, int32 style,
                CCoord scrollbarWidth = 16, CBitmap* background = nullptr);
    ~CScrollView() override;

    bool addView(CView* view) override;
    bool addView(CView* view, const CRect& mouseableArea, bool mouseEnabled = true) override;
    bool addView(CView* view, CView* before) override;
    bool removeView(CView* view, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;

    virtual void setContainerSize(const CRect& containerSize, bool keepVisibleArea = false);
    const CRect& getContainerSize() const { return container->getContainerSize(); }
    // The visible part of the scrolled extent, in its own coordinates.
    CRect getVisibleClientRect() const;
    const CPoint& getScrollOffset() const { return container->getScrollOffset(); }
    // Clamped to the extent.
    virtual void setScrollOffset(CPoint offset);
    void resetScrollOffset() { setScrollOffset(CPoint()); }
    // Scrolls the least that shows `rect` (scrolled-extent coordinates).
    virtual void makeRectVisible(const CRect& rect);

    CScrollbar* getVerticalScrollbar() const { return vsb; }
    CScrollbar* getHorizontalScrollbar() const { return hsb; }
    CScrollContainer* getScrollContainer() const { return container; }
    int32 getStyle() const { return style; }
    CCoord getScrollbarWidth() const { return scrollbarWidth; }

    void setViewSize(const CRect& rect, bool invalid = true) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;
    using CViewContainer::onWheel;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    void valueChanged(CControl* control) override;

    CLASS_METHODS_NOCOPY(CScrollView, CViewContainer)
    CBaseObject* newCopy() const override { return nullptr; }

protected:
    void layoutParts();
    void updateScrollbars();

    CScrollContainer* container = nullptr;
    CScrollbar* vsb = nullptr;
    CScrollbar* hsb = nullptr;
    int32 style;
    CCoord scrollbarWidth;
};
} // namespace VSTGUI
