/*
 * Turns a press on one half of the view into a momentary minimum or maximum that falls back to the
 * middle on release. A press opens an edit and is then handled as a move, so onMouseMoved alone
 * picks the value while the button is held; onMouseUp restores the middle and closes the edit. The
 * wheel runs that whole cycle in one call.
 */
#include "crockerswitch.h"

#include "cbitmap.h"
#include "cdrawcontext.h"

namespace VSTGUI
{
CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                             const CPoint& offset, int32 style)
    : CRockerSwitch(size, listener, tag, size.getHeight(), background, offset, style)
{
}

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, int32 tag, CCoord height,
                             CBitmap* background, const CPoint& offset, int32 style)
    : CControl(size, listener, tag, background), offset(offset), style(style)
{
    heightOfOneImage = height;
    autoComputeHeightOfOneImage(background, size.getHeight());
    vmin = -1;
    vmax = 1;
    value = 0;
}

void CRockerSwitch::draw(CDrawContext* context)
{
    // With frames 20 pixels high, the maximum is drawn from offset.y + 40 and the middle from
    // offset.y + 20.
    const int32 frameIndex = value == vmax ? 2 : value == vmin ? 0 : 1;
    if (background)
        background->draw(context, size, CPoint(offset.x, offset.y + heightOfOneImage * frameIndex));
    setDirty(false);
}

CMouseEventResult CRockerSwitch::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CRockerSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    // Outside the view the middle stands, so dragging off the switch lets it go and dragging back
    // presses it again.
    float newValue = middle();
    if (where.isInside(size))
    {
        const bool firstHalf = (style & kVertical) ? where.y < size.top + size.getHeight() / 2
                                                   : where.x < size.left + size.getWidth() / 2;
        newValue = firstHalf ? vmin : vmax;
    }
    if (newValue != value)
    {
        value = newValue;
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CRockerSwitch::onMouseUp(CPoint&, const CButtonState&)
{
    value = middle();
    valueChanged();
    invalid();
    endEdit();
    return kMouseEventHandled;
}

bool CRockerSwitch::onWheel(const CPoint&, const float& distance, const CButtonState&)
{
    if (distance == 0)
        return false;
    beginEdit();
    // Just the sign of the distance counts. The extreme and the return to the middle are both
    // reported, inside one edit.
    value = distance > 0 ? vmax : vmin;
    valueChanged();
    value = middle();
    valueChanged();
    endEdit();
    invalid();
    return true;
}
} // namespace VSTGUI
