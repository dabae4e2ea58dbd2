#pragma once

#include "ccontrol.h"

namespace VSTGUI
{
// A handle picture moving along one axis over a background. The handle occupies the stretch
// from minPos to maxPos (view-relative pixels along the axis); kLeft or kTop puts the
// minimum at that end, kRight or kBottom at the other. A click jumps the handle's centre to
// the pointer; Shift drags finely. Wheel and arrow keys step the value in its own units.
class CSlider : public CControl
{
public:
    CSlider(const CRect& size, CControlListener* listener, int32 tag, int32 iMinPos, int32 iMaxPos,
            CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(),
            int32 style = kLeft | kHorizontal);
    // The handle starts at `offsetHandle` (view-relative) and travels `rangeHandle` pixels,
    // handle included, over the whole value range.
    CSlider(const CRect& size, CControlListener* listener, int32 tag, const CPoint& offsetHandle,
            int32 rangeHandle, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(),
            int32 style = kLeft | kHorizontal);
    CSlider(const CSlider& other);
    ~CSlider() override;

    // Also takes the picture's size as the handle's.
    void setHandle(CBitmap* bitmap);
    // The handle's size without a picture of its own (a film strip draws it).
    void setHandleSize(CCoord width, CCoord height);
    CCoord getHandleWidth() const { return widthOfSlider; }
    CCoord getHandleHeight() const { return heightOfSlider; }
    // Pixels along the axis the handle spans over the whole range, handle included.
    CCoord getHandleRange() const { return rangeHandle; }
    CCoord getHandleStart() const { return minPos; }
    // Off, a click beside the handle does nothing and the handle moves only when dragged.
    void setFreeClick(bool state) { bFreeClick = state; }
    bool getFreeClick() const { return bFreeClick; }
    CBitmap* getHandle() const { return handle; }
    void setOffsetHandle(const CPoint& point) { offsetHandle = point; }
    const CPoint& getOffsetHandle() const { return offsetHandle; }
    void setZoomFactor(float factor) { zoomFactor = factor; }
    float getZoomFactor() const { return zoomFactor; }
    int32 getStyle() const { return style; }
    // The handle's rectangle for the current value, in the parent's coordinates.
    CRect getHandleRect() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    int32 onKeyDown(VstKeyCode& keyCode) override;

    CLASS_METHODS(CSlider, CControl)

protected:
    bool horizontal() const { return style & kHorizontal; }
    // Whether the minimum lies at the left or top end.
    bool minimumFirst() const { return horizontal() ? !(style & kRight) : bool(style & kTop); }
    CCoord handleLength() const;
    CCoord travel() const;
    float normalizedAt(const CPoint& where) const;

    CPoint offset;
    CPoint offsetHandle;
    CBitmap* handle = nullptr;
    int32 style;
    CCoord minPos = 0;
    CCoord rangeHandle = 0;
    CCoord widthOfSlider = 0;
    CCoord heightOfSlider = 0;
    bool bFreeClick = true;
    float zoomFactor = 10.f;

    // Drag state
    CCoord grab = 0;
    CPoint lastPoint;
    float dragNormalized = 0;
};

class CHorizontalSlider : public CSlider
{
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32 tag, int32 iMinPos, int32 iMaxPos,
                      CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(),
                      int32 style = kLeft);

    CLASS_METHODS(CHorizontalSlider, CSlider)
};

class CVerticalSlider : public CSlider
{
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, int32 tag, int32 iMinPos, int32 iMaxPos,
                    CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(),
                    int32 style = kBottom);

    CLASS_METHODS(CVerticalSlider, CSlider)
};
} // namespace VSTGUI
