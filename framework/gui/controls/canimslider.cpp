/*
 * Shows a slider as one frame of a vertical film strip and turns mouse drags into values. The
 * frame height and the frame count are shared state: constructors and setters refresh them, and
 * frameOffset turns them and the value into a strip position that both draw and getFrameIndex use.
 * A press records where the drag starts, in place, value and buttons, then runs the move handler
 * once itself. Later moves compute the value from that record, and the release closes the edit
 * that the press opened.
 */
#include "canimslider.h"

#include "cbitmap.h"
#include "cdrawcontext.h"
#include "cframe.h"
#include "cknob.h"

#include <algorithm>
#include <cmath>

using VSTGUI::CButtonState;
using VSTGUI::CCoord;
using VSTGUI::CMouseEventResult;
using VSTGUI::CPoint;

namespace
{
// The opacity above which a pixel of a masked slider takes the mouse.
constexpr uint8_t kTransparentAlpha = 7;
} // namespace

CAnimSlider::CAnimSlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                         VSTGUI::int32 minPos, VSTGUI::int32 maxPos, VSTGUI::CBitmap* background,
                         VSTGUI::int32 style)
    : CSlider(size, listener, tag, minPos, maxPos, nullptr, background, CPoint(), style)
{
    inverted = (style & (VSTGUI::kRight | VSTGUI::kBottom)) ? 1 : 0;
    // One frame is as high as the view until setHeightOfOneImage says otherwise: a 20 pixel view
    // over a 200 pixel strip gives 10 frames.
    heightOfOneImage = size.getHeight();
    countFrames();
}

CAnimSlider::CAnimSlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                         const CPoint& offsetHandle, VSTGUI::int32 rangeHandle, VSTGUI::CBitmap* background,
                         VSTGUI::int32 style)
    : CSlider(size, listener, tag, offsetHandle, rangeHandle, nullptr, background, CPoint(), style)
{
    heightOfOneImage = size.getHeight();
    countFrames();
}

// The division drops a partial frame: 205 pixels at 20 each count as 10. With a background but a
// frame height of 0 the old count stays, which avoids dividing by zero.
void CAnimSlider::countFrames()
{
    if (!background)
        subPixmaps = 0;
    else if (heightOfOneImage != 0)
        subPixmaps = VSTGUI::int32(background->getHeight() / heightOfOneImage);
}

void CAnimSlider::setHeightOfOneImage(const CCoord& height)
{
    heightOfOneImage = height;
    // Without a background countFrames would reset the count to 0, so a count given by
    // setNumSubPixmaps is kept instead.
    if (background && height != 0)
        countFrames();
}

void CAnimSlider::setNumSubPixmaps(VSTGUI::int32 count)
{
    // Taken as given, since frameOffset limits it to the frames the strip holds. The next
    // countFrames overwrites it, so it has to be set after the background and the frame height.
    subPixmaps = count;
    invalid();
}

void CAnimSlider::setHandleSize(const VSTGUI::CRect& handleRect)
{
    offsetHandle = handleRect.getTopLeft();
    CSlider::setHandleSize(handleRect.getWidth(), handleRect.getHeight());
}

void CAnimSlider::setBackground(VSTGUI::CBitmap* bitmap)
{
    CSlider::setBackground(bitmap);
    // A frame height of 0 falls back to the view's height before the frames are counted.
    if (heightOfOneImage == 0)
        heightOfOneImage = size.getHeight();
    if (bitmap && heightOfOneImage != 0)
        countFrames();
}

bool CAnimSlider::sizeToFit()
{
    if (!background)
        return false;
    // The top-left corner stays. The height is that of one frame, not of the strip, and the
    // mouseable area follows because hitTest checks it first.
    VSTGUI::CRect fitted = size;
    fitted.setWidth(background->getWidth());
    fitted.setHeight(heightOfOneImage);
    setViewSize(fitted);
    setMouseableArea(fitted);
    return true;
}

// With 10 frames of 20 pixels the total is 180. A value halfway gives 90, the loop stops at 100
// and steps back to 80, which is frame 4. The maximum gives 180, which no step exceeds, so it
// stays and draws frame 9.
CCoord CAnimSlider::frameOffset() const
{
    const float extent = getRange();
    double v = extent != 0 ? (value - vmin) / extent : 0;
    // The negated comparisons also catch NaN, which then draws the first frame.
    if (!(v >= 0) || !(heightOfOneImage > 0) || !background)
        return 0;
    // A strip shorter than its frame count shows the frames it has.
    const auto held = VSTGUI::int32(background->getHeight() / heightOfOneImage);
    // At least one frame, so that the total cannot turn negative when the count is 0.
    const VSTGUI::int32 frames = std::max(1, std::min(subPixmaps, held));
    v = std::min(v, 1.0);
    const double total = std::trunc(heightOfOneImage) * (frames - 1);
    if (inverted)
        v = 1 - v;
    double y = total * v;
    // Down to the top of the frame it falls in; only the end itself shows the last frame.
    for (double d = 0; d <= total; d += heightOfOneImage)
        if (d > y)
        {
            y = std::max(0.0, d - heightOfOneImage);
            break;
        }
    return y;
}

VSTGUI::int32 CAnimSlider::getFrameIndex() const
{
    return heightOfOneImage > 0 ? VSTGUI::int32(frameOffset() / heightOfOneImage) : 0;
}

void CAnimSlider::draw(VSTGUI::CDrawContext* context)
{
    if (!background)
    {
        CSlider::draw(context);
        return;
    }
    background->draw(context, size, CPoint(0, frameOffset()));
    setDirty(false);
}

CMouseEventResult CAnimSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Only the left button drags: no gesture opens that no release would close.
    if (!buttons.isLeftButton())
        return VSTGUI::kMouseEventNotHandled;
    // The edit opens before the default value check, so that a reset also lies inside a gesture.
    // That path closes it at once, as its result asks for no release event.
    beginEdit();
    if (checkDefaultValue(buttons))
    {
        endEdit();
        return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const VSTGUI::int32 mode = frame ? frame->getKnobMode() : VSTGUI::kCircularMode;
    bFreeClick = mode == VSTGUI::kCircularMode;
    const bool across = style & VSTGUI::kHorizontal;
    if (bFreeClick)
    {
        // The value jumps to the click: the drag starts at the handle's minimum place.
        dragStart = across ? size.left - 1 + offsetHandle.x + widthOfSlider / 2
                           : size.top - 1 + offsetHandle.y + heightOfSlider / 2;
        // On a reversed axis the start of the travel stands for the maximum, and onMouseMoved
        // subtracts from there.
        dragStartValue = (style & (VSTGUI::kRight | VSTGUI::kBottom)) ? vmax : vmin;
    }
    else
    {
        // Relative drag: the press itself has a delta of 0 and leaves the value alone.
        dragStart = across ? where.x : where.y;
        dragStartValue = value;
    }
    // Must be stored before onMouseMoved runs, which would otherwise see changed buttons, restart
    // the drag at the pointer and lose the jump to the click.
    dragButtons = buttons.getButtonState();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CAnimSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return VSTGUI::kMouseEventHandled;
    const bool across = style & VSTGUI::kHorizontal;
    if (buttons.getButtonState() != dragButtons)
    {
        // Another button pressed or released: the drag goes on from here, without a jump.
        dragStartValue = value;
        dragButtons = buttons.getButtonState();
        dragStart = across ? where.x : where.y;
    }
    double delta = across ? where.x - dragStart : where.y - dragStart;
    if ((across && (style & VSTGUI::kRight)) || (!across && (style & VSTGUI::kBottom)))
        delta = -delta;
    const float zoom = (buttons & VSTGUI::kZoomModifier) ? zoomFactor : 1.f;
    const float extent = getRange();
    // A slider with no range or no travel stays where it is.
    if (extent == 0 || rangeHandle == 0 || zoom == 0)
        return VSTGUI::kMouseEventHandled;
    // Always counted from the fixed start, so moving past an end and back adds no drift. With a
    // travel of 100 pixels, a range of 1 and a start of 0.2, 30 pixels give 0.5; a zoom factor of
    // 10 makes that 0.23.
    value = float(delta / (zoom * rangeHandle / extent)) + dragStartValue;
    bounceValue();
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
    return VSTGUI::kMouseEventHandled;
}

CMouseEventResult CAnimSlider::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return VSTGUI::kMouseEventHandled;
}

bool CAnimSlider::hitTest(const CPoint& where, const CButtonState&)
{
    if (!where.isInside(mouseableArea))
        return false;
    if (!maskedHitTest || !background || !background->isLoaded())
        return true;
    // The first frame as drawn over the view, at the pixel under the pointer.
    const auto x = VSTGUI::int32(std::floor(where.x - size.left));
    const auto y = VSTGUI::int32(std::floor(where.y - size.top));
    if (x >= size.getWidth() || y >= size.getHeight())
        return false;
    // Alpha 8 is the lowest that takes the mouse.
    return background->getPixel(x, y).alpha > kTransparentAlpha;
}
