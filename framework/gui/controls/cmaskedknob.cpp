/*
 * Turns mouse drags into knob values, either from the pointer's angle around the centre or from
 * its distance along a line. onMouseDown opens the edit, chooses the mode for the whole drag and
 * passes the press on to onMouseMoved; onMouseUp applies the spring and closes the edit. The
 * dragging flag ties the three together, so moves and releases outside a drag change nothing.
 */
#include "cmaskedknob.h"

#include "cbitmap.h"
#include "cframe.h"

#include <cmath>
#include <numbers>
#include <utility>

using VSTGUI::CButtonState;
using VSTGUI::CMouseEventResult;
using VSTGUI::CPoint;

namespace
{
// The opacity from which a pixel of the first frame takes the mouse.
constexpr uint8_t kOpaqueAlpha = 16;
// How much finer a drag with Shift is than a plain one.
constexpr float kFineDragFactor = 5;
} // namespace

CMaskedKnob::CMaskedKnob(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                         VSTGUI::CBitmap* background, const CPoint& offset)
    : CAnimKnob(size, listener, tag, background, offset)
{
    zoomFactor = kFineDragFactor;
}

CMaskedKnob::CMaskedKnob(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                         VSTGUI::int32 subPixmaps, VSTGUI::CCoord heightOfOneImage, VSTGUI::CBitmap* background,
                         const CPoint& offset)
    : CAnimKnob(size, listener, tag, subPixmaps, heightOfOneImage, background, offset)
{
    zoomFactor = kFineDragFactor;
}

void CMaskedKnob::setStyle(long newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    setDirty();
}

float CMaskedKnob::valueFromPoint(CPoint& point) const
{
    // Guards the division by rangeAngle below.
    if (rangeAngle == 0)
        return vmin;
    const double c = size.getWidth() / 2;
    // The swapped arguments make straight down 0, left π/2, up π and right 3π/2. With startAngle
    // 3π/4 and rangeAngle 3π/2, straight up gives (3π/4) / (3π/2) = 0.5 of the range.
    double a = std::atan2(c - point.x, point.y - c);
    if (a < 0)
        a += 2 * std::numbers::pi;
    const double v = vmin + getRange() * (startAngle - std::numbers::pi + a) / rangeAngle;
    return float(std::max(v, double(vmin)));
}

CMouseEventResult CMaskedKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    beginEdit();
    if (checkDefaultValue(buttons))
    {
        // Resetting to the default is a complete gesture, so the edit closes here and no drag
        // starts.
        endEdit();
        return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    dragging = true;
    firstPoint = where;
    // A point unlike the press lets the closing onMouseMoved call set the value at once in
    // circular mode. Linear mode stores the press itself, so that call changes nothing.
    lastPoint = CPoint(-1, -1);
    startValue = oldValue;
    modeLinear = false;
    entryState = value;
    range = kRange;
    coef = getRange() * 0.005f;
    oldButton = buttons;

    const VSTGUI::int32 mode = frame ? frame->getKnobMode() : VSTGUI::kCircularMode;
    const bool alt = buttons & VSTGUI::kAlt;
    // Alt swaps the frame's mode for this drag. A horizontal or vertical style forces linear even
    // against Alt or the circular style.
    const bool linearWanted = mode == VSTGUI::kLinearMode ? !alt : alt;
    const bool linear = buttons.isLeftButton() && ((linearWanted && !(style & kAlwaysCircularStyle)) ||
                                                   (style & (kHorizontalStyle | kVerticalStyle)));
    if (linear)
    {
        if (buttons & VSTGUI::kZoomModifier)
            range = kRange * zoomFactor;
        lastPoint = where;
        modeLinear = true;
        coef = getRange() / range;
    }
    else
    {
        CPoint local = where - size.getTopLeft();
        startValue = valueFromPoint(local);
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CMaskedKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging || !buttons.isLeftButton())
        return VSTGUI::kMouseEventHandled;
    if (where == lastPoint)
        return VSTGUI::kMouseEventHandled;
    // Stored before the circular branch makes the point relative to the view, so the next
    // comparison uses the same coordinates.
    lastPoint = where;
    if (modeLinear)
    {
        // Right and up both raise the value: 10 right and 5 up count as 15.
        const VSTGUI::CCoord diff = (where.x - firstPoint.x) + (firstPoint.y - where.y);
        if (buttons != oldButton)
        {
            // A modifier pressed or released mid-drag keeps the value where it is.
            range = kRange;
            if (buttons & VSTGUI::kZoomModifier)
                range *= zoomFactor;
            const float newCoef = getRange() / range;
            // Moves the base by what the new coefficient takes away: at a distance of 20, going
            // from 0.005 to 0.001 adds 0.08, and 0.08 + 20 * 0.001 equals the old 20 * 0.005.
            entryState += float(diff * (coef - newCoef));
            coef = newCoef;
            oldButton = buttons;
        }
        value = entryState + float(diff * coef);
        bounceValue();
    }
    else
    {
        where = where - size.getTopLeft();
        const float v = valueFromPoint(where);
        // A jump of more than half the range means the pointer crossed the gap. In a range of 0 to
        // 1, going from 0.95 to 0.02 holds the maximum, and startValue stays 0.95 until the
        // pointer comes back near it.
        const float half = getRange() / 2;
        // Across the gap at the bottom of the dial the knob stays at the end it came from.
        if (startValue - v > half)
            value = vmax;
        else if (v - startValue > half)
            value = vmin;
        else
        {
            value = v;
            startValue = v;
        }
        // The dead zone past the maximum points beyond it.
        bounceValue();
    }
    if (value != oldValue)
        valueChanged();
    if (isDirty())
        invalid();
    return VSTGUI::kMouseEventHandled;
}

CMouseEventResult CMaskedKnob::onMouseUp(CPoint&, const CButtonState&)
{
    // A release after a reset to the default finds no drag, so endEdit is not called a second
    // time.
    if (!std::exchange(dragging, false))
        return VSTGUI::kMouseEventHandled;
    if (hasSpring)
    {
        // Reported before endEdit, so the spring back belongs to the same gesture as the drag.
        value = springValue;
        if (value != oldValue)
            valueChanged();
    }
    endEdit();
    return VSTGUI::kMouseEventHandled;
}

bool CMaskedKnob::hitTest(const CPoint& where, const CButtonState&)
{
    if (!where.isInside(size))
        return false;
    if (!maskedHitTest || !background || !background->isLoaded())
        return true;
    // The first frame's pixel, one row above the pointer as the strip is sampled.
    const auto x = VSTGUI::int32(std::floor(where.x - size.left));
    const auto y = VSTGUI::int32(std::floor(where.y - size.top)) - 1;
    // The first frame is tested whatever the value, so the area that takes the mouse does not
    // change as the knob turns.
    return background->getPixel(x, y).alpha >= kOpaqueAlpha;
}
