#include "cbuttons.h"

#include "cbitmap.h"
#include "cdrawcontext.h"

namespace VSTGUI
{
namespace
{
bool isPressKey(const VstKeyCode& key)
{
    return key.virt == VKEY_RETURN || key.virt == VKEY_ENTER || key.virt == VKEY_SPACE;
}
} // namespace

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                         const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset)
{
    heightOfOneImage = size.getHeight();
    autoComputeHeightOfOneImage(background, size.getHeight());
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32 tag, CCoord height,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset)
{
    heightOfOneImage = height;
    autoComputeHeightOfOneImage(background, size.getHeight());
}

void CKickButton::draw(CDrawContext* context)
{
    const CPoint where(offset.x, offset.y + (value == vmax ? heightOfOneImage : 0));
    if (background)
        background->draw(context, size, where);
    setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    entryState = value;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    value = where.isInside(size) ? vmax : vmin;
    if (isDirty())
        invalid();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const CButtonState&)
{
    // A press released over the button reports the maximum, then the return to the minimum.
    if (value == vmax)
        valueChanged();
    value = vmin;
    valueChanged();
    if (isDirty())
        invalid();
    endEdit();
    return kMouseEventHandled;
}

int32 CKickButton::onKeyDown(VstKeyCode& keyCode)
{
    if (!isPressKey(keyCode) || keyCode.modifier != 0)
        return -1;
    if (value != vmax)
    {
        beginEdit();
        value = vmax;
        invalid();
        valueChanged();
    }
    return 1;
}

int32 CKickButton::onKeyUp(VstKeyCode& keyCode)
{
    if (!isPressKey(keyCode) || value != vmax)
        return -1;
    value = vmin;
    invalid();
    valueChanged();
    endEdit();
    return 1;
}

//------------------------------------------------------------------------------------------------

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                           const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset)
{
    heightOfOneImage = size.getHeight();
    autoComputeHeightOfOneImage(background, size.getHeight());
}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, int32 tag, CCoord height,
                           CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset)
{
    heightOfOneImage = height;
    autoComputeHeightOfOneImage(background, size.getHeight());
}

void CMovieButton::draw(CDrawContext* context)
{
    const CPoint where(offset.x, offset.y + (value == vmax ? heightOfOneImage : 0));
    if (background)
        background->draw(context, size, where);
    setDirty(false);
}

CMouseEventResult CMovieButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    entryState = value;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CMovieButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    const float previous = value;
    if (where.isInside(size))
        value = entryState == vmax ? vmin : vmax;
    else
        value = entryState;
    // The preview is the value: each change is reported as it happens.
    if (value != previous)
        valueChanged();
    if (isDirty())
        invalid();
    return kMouseEventHandled;
}

CMouseEventResult CMovieButton::onMouseUp(CPoint&, const CButtonState&)
{
    if (isDirty())
        invalid();
    endEdit();
    return kMouseEventHandled;
}

int32 CMovieButton::onKeyDown(VstKeyCode& keyCode)
{
    if (!isPressKey(keyCode) || keyCode.modifier != 0)
        return -1;
    beginEdit();
    value = value == vmax ? vmin : vmax;
    invalid();
    valueChanged();
    endEdit();
    return 1;
}
} // namespace VSTGUI
