#pragma once

#include "cview.h"

#include <vector>

namespace VSTGUI
{
class CBitmap;

// Holds child views in adding order: drawn first to last, hit from last to first. Children
// are positioned in the container's own coordinates, whose origin is its top-left corner.
// Opaque (the default), it hides what lies below from clicks its children leave; transparent,
// it draws no background and lets those clicks through.
class CViewContainer : public CView
{
public:
    CViewContainer(const CRect& size, CFrame* frame = nullptr, CBitmap* background = nullptr);
    // Children are copied through newCopy.
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    // Takes over the caller's reference.
    virtual bool addView(CView* view);
    virtual bool addView(CView* view, const CRect& mouseableArea, bool mouseEnabled = true);
    // Inserted just below `before`, or at the top when `before` is no child.
    virtual bool addView(CView* view, CView* before);
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    int32 getNbViews() const { return int32(children.size()); }
    CView* getView(int32 index) const;
    const std::vector<CView*>& getChildren() const { return children; }
    bool isChild(CView* view, bool deep = false) const;
    // `where` in this container's own size coordinates (its parent's); the topmost visible
    // child there, the innermost one when deep.
    virtual CView* getViewAt(const CPoint& where, bool deep = false) const;

    void setBackgroundColor(const CColor& color);
    const CColor& getBackgroundColor() const { return backgroundColor; }
    void setBackgroundOffset(const CPoint& offset) { backgroundOffset = offset; }
    const CPoint& getBackgroundOffset() const { return backgroundOffset; }

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& updateRect);
    // Marks every dirty visible view invalid, so the next redraw picks it up.
    virtual void invalidateDirtyViews();
    bool isDirty() const override;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    using CView::onWheel;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    int32 onKeyDown(VstKeyCode& keyCode) override;
    int32 onKeyUp(VstKeyCode& keyCode) override;

    // Passed to the child under the point; enter and leave follow the pointer across children.
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;

    CPoint& localToFrame(CPoint& point) const override;
    CPoint& frameToLocal(CPoint& point) const override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;

    // Ends the mouse capture here and in the captured containers below, without an up event.
    void releaseMouseCapture();
    // The child that took the current mouse-down, if any.
    CView* getMouseDownView() const { return mouseDownView; }
    // The child the current drag is over, if any.
    CView* getDragView() const { return dragView; }

    CLASS_METHODS(CViewContainer, CView)

protected:
    // Where the children's origin lies in the container's size coordinates: its top-left
    // corner, moved by the scroll position in a scrolling container.
    virtual CPoint getContentOrigin() const { return size.getTopLeft(); }
    CPoint toLocal(const CPoint& where) const { return where - getContentOrigin(); }
    CView* childAt(const CPoint& local, const CButtonState& buttons) const;
    void forgetCapture(CView* view);

    std::vector<CView*> children;
    CView* mouseDownView = nullptr;
    CView* dragView = nullptr;
    CColor backgroundColor = kTransparentCColor;
    CPoint backgroundOffset;
};
} // namespace VSTGUI
