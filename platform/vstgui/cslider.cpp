/*
 * Maps a value to the place of a handle along one axis and a pointer position back to a value.
 * Both main constructors reduce their arguments to minPos and rangeHandle, from which
 * getHandleRect computes the handle's place and normalizedAt the inverse. A press opens an edit
 * and fixes the grab point, moves then update the value, and the release closes the edit. Wheel
 * and arrow keys bypass this and go through stepValue.
 */
#include "cslider.h"

#include "cbitmap.h"
#include "cdrawcontext.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{
CSlider::CSlider(const CRect& size, CControlListener* listener, int32 tag, int32 iMinPos, int32 iMaxPos,
                 CBitmap* handleBitmap, CBitmap* background, const CPoint& offset, int32 style)
    : CControl(size, listener, tag, background), offset(offset), style(style)
{
    setHandle(handleBitmap);
    // The positions arrive in the parent's coordinates, like the view's own size.
    const CCoord origin = horizontal() ? size.left : size.top;
    // For a view whose left edge is at 20, positions 25 and 125 give minPos 5 and rangeHandle 100.
    minPos = iMinPos - origin;
    rangeHandle = iMaxPos - iMinPos;
    setWantsFocus(true);
}

CSlider::CSlider(const CRect& size, CControlListener* listener, int32 tag, const CPoint& handleOffset,
                 int32 range, CBitmap* handleBitmap, CBitmap* background, const CPoint& offset, int32 style)
    : CControl(size, listener, tag, background), offset(offset), offsetHandle(handleOffset), style(style)
{
    setHandle(handleBitmap);
    // The start along the axis is copied here, so a later setOffsetHandle shifts the handle only
    // across the axis.
    minPos = horizontal() ? handleOffset.x : handleOffset.y;
    rangeHandle = range;
    setWantsFocus(true);
}

CSlider::CSlider(const CSlider& other)
    : CControl(other), offset(other.offset), offsetHandle(other.offsetHandle), style(other.style),
      minPos(other.minPos), rangeHandle(other.rangeHandle), bFreeClick(other.bFreeClick),
      zoomFactor(other.zoomFactor)
{
    // The copy takes its own reference to the picture. setHandle also resets the size to the
    // picture's, so the other slider's sizes are copied after it. The drag state starts afresh.
    setHandle(other.handle);
    widthOfSlider = other.widthOfSlider;
    heightOfSlider = other.heightOfSlider;
}

CSlider::~CSlider()
{
    setHandle(nullptr);
}

void CSlider::setHandle(CBitmap* bitmap)
{
    // The new picture is retained before the old one is released, so setting the same picture
    // again can't destroy it. A null picture leaves the handle size as it was.
    if (bitmap)
        bitmap->remember();
    if (handle)
        handle->forget();
    handle = bitmap;
    if (handle)
        setHandleSize(handle->getWidth(), handle->getHeight());
}

void CSlider::setHandleSize(CCoord width, CCoord height)
{
    widthOfSlider = std::max<CCoord>(0, width);
    heightOfSlider = std::max<CCoord>(0, height);
}

CCoord CSlider::handleLength() const
{
    return horizontal() ? widthOfSlider : heightOfSlider;
}

CCoord CSlider::travel() const
{
    // A range of 100 with a handle of 20 leaves 80 pixels to move; a handle longer than the range
    // can't move.
    return std::max<CCoord>(0, rangeHandle - handleLength());
}

// With minPos 5 and a travel of 80, a normalized 0.25 puts the handle 25 pixels into the view, or
// 65 if the minimum lies at the far end. The result is rounded to whole pixels.
CRect CSlider::getHandleRect() const
{
    float normalized = std::clamp(getValueNormalized(), 0.f, 1.f);
    if (!minimumFirst())
        normalized = 1 - normalized;
    const CCoord along = minPos + std::floor(normalized * travel() + 0.5);
    const CCoord w = widthOfSlider, h = heightOfSlider;
    CRect r;
    if (horizontal())
        r = CRect(along, offsetHandle.y, along + w, offsetHandle.y + h);
    else
        r = CRect(offsetHandle.x, along, offsetHandle.x + w, along + h);
    return r.offset(size.left, size.top);
}

void CSlider::draw(CDrawContext* context)
{
    if (background)
        background->draw(context, size, offset);
    if (handle)
        handle->draw(context, getHandleRect());
    setDirty(false);
}

float CSlider::normalizedAt(const CPoint& where) const
{
    // Without travel there is no position to read, and the division below would be by zero.
    if (travel() <= 0)
        return 0;
    const CCoord pos = horizontal() ? where.x - size.left : where.y - size.top;
    // A pointer 45 pixels into the view with grab 10 and minPos 5 gives 30 / 80 = 0.375, or 0.625
    // when the minimum lies at the far end.
    float normalized = float((pos - grab - minPos) / travel());
    normalized = std::clamp(normalized, 0.f, 1.f);
    return minimumFirst() ? normalized : 1 - normalized;
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // This return and the next come before beginEdit, since no release will follow to end the
    // edit.
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    const CRect handleRect = getHandleRect();
    const bool onHandle = where.isInside(handleRect) && handleLength() > 0;
    if (!bFreeClick && !onHandle)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    // A click on the handle keeps the grab point; elsewhere the handle centres on the pointer.
    if (onHandle)
        grab = horizontal() ? where.x - handleRect.left : where.y - handleRect.top;
    else
        grab = handleLength() / 2;
    lastPoint = where;
    dragNormalized = getValueNormalized();
    // The value stays put at first for a fine drag, and for a grabbed handle when free click is
    // off. Otherwise it is taken from the pointer at once.
    if (!(buttons & kZoomModifier) && !(onHandle && !bFreeClick))
    {
        dragNormalized = normalizedAt(where);
        setValueNormalized(dragNormalized);
        if (isDirty())
        {
            valueChanged();
            invalid();
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (buttons & kZoomModifier)
    {
        // Fine dragging adds up small steps from the last point: with a travel of 80 and a zoom
        // factor of 10, 8 pixels change the value by 0.01.
        const CCoord delta = horizontal() ? where.x - lastPoint.x : where.y - lastPoint.y;
        const float step = travel() > 0 ? float(delta / (travel() * zoomFactor)) : 0;
        dragNormalized = std::clamp(dragNormalized + (minimumFirst() ? step : -step), 0.f, 1.f);
    }
    else
        dragNormalized = normalizedAt(where);
    // Updated in both modes, so pressing the modifier in mid-drag continues from the current
    // point.
    lastPoint = where;
    setValueNormalized(dragNormalized);
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

bool CSlider::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    stepValue(distance, buttons, false);
    return true;
}

int32 CSlider::onKeyDown(VstKeyCode& keyCode)
{
    const float distance = arrowKeyDistance(keyCode);
    // Zero means the key is not one the slider steps by, and -1 leaves it unhandled.
    if (distance == 0)
        return -1;
    stepValue(distance, mapVstKeyModifier(keyCode.modifier), false);
    return 1;
}

// Forces the axis bits whatever style is passed; the default style names only the end where the
// minimum lies.
CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int32 tag, int32 iMinPos,
                                     int32 iMaxPos, CBitmap* handle, CBitmap* background,
                                     const CPoint& offset, int32 style)
    : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset,
              (style & ~kVertical) | kHorizontal)
{
}

// The horizontal bit has to be cleared, because horizontal() tests that bit alone.
CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, int32 tag, int32 iMinPos,
                                 int32 iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                 int32 style)
    : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset,
              (style & ~kHorizontal) | kVertical)
{
}
} // namespace VSTGUI
