#include "cknob.h"

#include "cbitmap.h"
#include "cdrawcontext.h"
#include "cframe.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace VSTGUI
{
CKnob::CKnob(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background, CBitmap* handle,
             const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset), startAngle(float(3 * std::numbers::pi / 4)),
      rangeAngle(float(3 * std::numbers::pi / 2))
{
    setHandleBitmap(handle);
    setWantsFocus(true);
}

CKnob::CKnob(const CKnob& other)
    : CControl(other), offset(other.offset), colorHandle(other.colorHandle),
      colorShadowHandle(other.colorShadowHandle), insetValue(other.insetValue), startAngle(other.startAngle),
      rangeAngle(other.rangeAngle), zoomFactor(other.zoomFactor)
{
    setHandleBitmap(other.handleBitmap);
}

CKnob::~CKnob()
{
    setHandleBitmap(nullptr);
}

void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    if (bitmap)
        bitmap->remember();
    if (handleBitmap)
        handleBitmap->forget();
    handleBitmap = bitmap;
}

void CKnob::valueToPoint(CPoint& point) const
{
    const double alpha = startAngle + getValueNormalized() * rangeAngle;
    const CPoint c(size.getWidth() / 2, size.getHeight() / 2);
    point.x = std::floor(c.x + std::cos(alpha) * (c.x - insetValue) + 0.5);
    point.y = std::floor(c.y + std::sin(alpha) * (c.y - insetValue) + 0.5);
}

float CKnob::valueFromPoint(CPoint& point) const
{
    const double half = rangeAngle * 0.5;
    const double middle = startAngle + half;
    const CPoint c(size.getWidth() / 2, size.getHeight() / 2);
    const double xr = std::max(1.0, c.x - insetValue), yr = std::max(1.0, c.y - insetValue);
    double alpha = std::atan2((point.y - c.y) / yr, (point.x - c.x) / xr) - middle;
    alpha = std::remainder(alpha, 2 * std::numbers::pi);
    if (rangeAngle == 0)
        return vmin;
    const double v = std::clamp(alpha / rangeAngle + 0.5, 0.0, 1.0);
    return float(vmin + v * getRange());
}

void CKnob::draw(CDrawContext* context)
{
    if (background)
        background->draw(context, size, offset);
    drawHandle(context);
    setDirty(false);
}

void CKnob::drawHandle(CDrawContext* context)
{
    CPoint where;
    valueToPoint(where);
    if (handleBitmap)
    {
        const CCoord w = handleBitmap->getWidth(), h = handleBitmap->getHeight();
        CRect r(size.left + where.x - w / 2, size.top + where.y - h / 2, 0, 0);
        handleBitmap->draw(context, r.setWidth(w).setHeight(h));
        return;
    }
    const CPoint origin(size.getWidth() / 2, size.getHeight() / 2);
    where.offset(size.left - 1, size.top);
    CPoint from = origin + size.getTopLeft();
    context->setLineWidth(1);
    context->setDrawMode(kAntiAliasing);
    context->setFrameColor(colorShadowHandle);
    context->drawLine(from + CPoint(-1, 0), where);
    where.offset(1, -1);
    context->setFrameColor(colorHandle);
    context->drawLine(from, where);
    context->setDrawMode(kAliasing);
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    dragging = true;
    firstPoint = where;
    lastPoint = CPoint(-1, -1);
    startValue = getValueNormalized();
    entryState = value;
    range = kRange;
    if (buttons & kZoomModifier)
        range *= zoomFactor;
    coef = getRange() / range;
    oldButton = buttons;

    const int32 mode = frame ? frame->getKnobMode() : kCircularMode;
    modeLinear = (mode == kLinearMode) != bool(buttons & kAlt);
    if (!modeLinear)
    {
        CPoint local = where - size.getTopLeft();
        // Relative circular dragging starts from the current value wherever the click lands.
        if (mode == kRelativCircularMode)
            startValue =
                getValueNormalized() - (valueFromPoint(local) - vmin) / (getRange() ? getRange() : 1);
        else
            startValue = 0;
    }
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (modeLinear)
    {
        const CCoord diff = (firstPoint.y - where.y) + (where.x - firstPoint.x);
        if (buttons != oldButton)
        {
            // Changing the modifiers mid-drag keeps the value where it is.
            range = kRange;
            if (buttons & kZoomModifier)
                range *= zoomFactor;
            const float newCoef = getRange() / range;
            entryState += float(diff * (coef - newCoef));
            coef = newCoef;
            oldButton = buttons;
        }
        value = entryState + float(diff * coef);
        bounceValue();
    }
    else
    {
        CPoint local = where - size.getTopLeft();
        const float pointed = getRange() ? (valueFromPoint(local) - vmin) / getRange() : 0;
        if (frame && frame->getKnobMode() == kRelativCircularMode)
        {
            float normalized = startValue + pointed;
            normalized = std::clamp(normalized, 0.f, 1.f);
            value = vmin + normalized * getRange();
        }
        else
            value = vmin + pointed * getRange();
        bounceValue();
    }
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
    lastPoint = where;
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint&, const CButtonState&)
{
    if (std::exchange(dragging, false))
        endEdit();
    return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    stepValue(distance, buttons, true);
    return true;
}

int32 CKnob::onKeyDown(VstKeyCode& keyCode)
{
    const float distance = arrowKeyDistance(keyCode);
    if (distance == 0)
        return -1;
    stepValue(distance, mapVstKeyModifier(keyCode.modifier), true);
    return 1;
}

//------------------------------------------------------------------------------------------------

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                     const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    heightOfOneImage = size.getHeight();
    autoComputeHeightOfOneImage(background, size.getHeight());
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32 tag, int32 subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    this->subPixmaps = std::max<int32>(1, subPixmaps);
    this->heightOfOneImage = heightOfOneImage;
}

void CAnimKnob::setBackground(CBitmap* bitmap)
{
    CKnob::setBackground(bitmap);
    autoComputeHeightOfOneImage(bitmap, size.getHeight());
}

int32 CAnimKnob::getFrameIndex() const
{
    float normalized = std::clamp(getValueNormalized(), 0.f, 1.f);
    if (inverseBitmap)
        normalized = 1 - normalized;
    // A strip shorter than its frame count shows the frames it has.
    int32 frames = std::max<int32>(1, subPixmaps);
    if (background && heightOfOneImage > 0)
        frames = std::clamp(int32(background->getHeight() / heightOfOneImage), 1, frames);
    return int32(std::floor(normalized * float(frames - 1) + 0.001f));
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (background && heightOfOneImage > 0)
        background->draw(context, size, CPoint(offset.x, offset.y + heightOfOneImage * getFrameIndex()));
    setDirty(false);
}
} // namespace VSTGUI
