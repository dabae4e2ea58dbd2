#include "ccontrol.h"

#include "cframe.h"

#include <algorithm>
#include <limits>

namespace VSTGUI
{
CControl::CControl(const CRect& size, CControlListener* listener, int32 tag, CBitmap*)
    : CView(size), listener(listener), tag(tag)
{
}

void CControl::setValueNormalized(float normalized)
{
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
    value = std::clamp(value, std::min(vmin, vmax), std::max(vmin, vmax));
}

void CControl::setTag(int32 newTag)
{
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
