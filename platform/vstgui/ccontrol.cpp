/*
 * Keeps a control's number inside its range, turns clicks and wheel or key steps into new values
 * and tells one listener about them. An input that changes the value stores it first, then reports
 * it between beginEdit and endEdit, so the listener can treat it as one gesture. The need to
 * redraw comes from comparing value with oldValue, which setDirty rewrites.
 */
#include "ccontrol.h"

#include "cbitmap.h"
#include "cframe.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VSTGUI
{
CButtonState mapVstKeyModifier(int32 vstModifier)
{
    int32 state = 0;
    if (vstModifier & MODIFIER_SHIFT)
        state |= kShift;
    if (vstModifier & MODIFIER_ALTERNATE)
        state |= kAlt;
    if (vstModifier & MODIFIER_COMMAND)
        state |= kApple;
    if (vstModifier & MODIFIER_CONTROL)
        state |= kControl;
    return state;
}

void IMultiBitmapControl::autoComputeHeightOfOneImage(CBitmap* bitmap, CCoord viewHeight)
{
    // A height set earlier is kept; only an unset one takes the view's height. A 200 high bitmap
    // with frames of 50 gives 4 frames, and one shorter than a frame still counts as 1.
    if (heightOfOneImage <= 0)
        heightOfOneImage = viewHeight;
    subPixmaps = 1;
    if (bitmap && heightOfOneImage > 0)
        subPixmaps = std::max<int32>(1, int32(bitmap->getHeight() / heightOfOneImage));
}

CControl::CControl(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag)
{
    setBackground(background);
}

void CControl::setValueNormalized(float normalized)
{
    // With a range of -10 to 30, 0.25 stores -10 + 0.25 * 40 = 0.
    setValue(vmin + std::clamp(normalized, 0.0f, 1.0f) * getRange());
}

float CControl::getValueNormalized() const
{
    if (getRange() == 0)
        return 0;
    return (value - vmin) / getRange();
}

void CControl::bounceValue()
{
    // The bounds are sorted because std::clamp is undefined when the lower exceeds the upper, as
    // with vmin above vmax.
    value = std::clamp(value, std::min(vmin, vmax), std::max(vmin, vmax));
}

void CControl::setTag(int32 newTag)
{
    // Called while getTag still answers the old tag.
    if (listener)
        listener->controlTagWillChange(this);
    tag = newTag;
    if (listener)
        listener->controlTagDidChange(this);
}

void CControl::valueChanged()
{
    if (listener)
        listener->valueChanged(this);
}

void CControl::beginEdit()
{
    if (listener)
        listener->controlBeginEdit(this);
    if (frame)
    {
        frame->setFocusView(this);
        frame->beginEdit(getTag());
    }
}

void CControl::endEdit()
{
    if (frame)
        frame->endEdit(getTag());
    if (listener)
        listener->controlEndEdit(this);
}

bool CControl::checkDefaultValue(CButtonState buttons)
{
    if (buttons != (kLButton | kControl))
        return false;
    beginEdit();
    setValue(getDefaultValue());
    valueChanged();
    endEdit();
    return true;
}

bool CControl::stepValue(float distance, const CButtonState& buttons, bool normalized)
{
    float step = (buttons & kZoomModifier) ? wheelInc * 0.1f : wheelInc;
    // A wheelInc of 0.1 with zoom gives 0.01, which a valueStep of 0.05 raises to 0.05; the sign
    // is kept.
    if (std::abs(step) < valueStep)
        step = step < 0 ? -valueStep : valueStep;
    if (normalized)
        setValueNormalized(getValueNormalized() + distance * step);
    else
    {
        value += distance * step;
        bounceValue();
    }
    if (!isDirty())
        return false;
    invalid();
    beginEdit();
    valueChanged();
    endEdit();
    return true;
}

float CControl::arrowKeyDistance(const VstKeyCode& key)
{
    switch (key.virt)
    {
    case VKEY_UP:
    case VKEY_RIGHT:
        return 1;
    case VKEY_DOWN:
    case VKEY_LEFT:
        return -1;
    default:
        return 0;
    }
}

bool CControl::isDirty() const
{
    return value != oldValue || CView::isDirty();
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    // NaN differs from every value, so a forced redraw happens whatever the value is.
    oldValue = state ? std::numeric_limits<float>::quiet_NaN() : value;
}
} // namespace VSTGUI
