/*
 * Lets one button of a group write its own maximum into the shared value, by mouse, wheel or key.
 * A mouse press previews: onMouseDown keeps the entry value and onMouseMoved switches between it
 * and vmax. The wheel and the keys go through select, which is a complete edit in itself. Changes
 * also redraw the parent, because the sibling buttons depend on the same value.
 */
#include "cradiobutton.h"

using namespace VSTGUI;

CRadioButton::CRadioButton(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                           const CPoint& offset)
    : CMaskedButton(size, listener, tag, background, offset)
{
    maskedHitTest = false;
}

CRadioButton::CRadioButton(const CRect& size, CControlListener* listener, int32 tag, CCoord heightOfOneImage,
                           CBitmap* background, const CPoint& offset)
    : CMaskedButton(size, listener, tag, heightOfOneImage, background, offset)
{
    maskedHitTest = false;
}

void CRadioButton::draw(CDrawContext* context)
{
    const float real = value;
    // The base draws from `value`, so it briefly becomes 1 or 0. With vmax 3, a value of 3 draws
    // as on and 2 as off. The real value must be back before setDirty(false), which records the
    // current value as the drawn one.
    value = real == vmax ? 1.f : 0.f;
    CMaskedButton::draw(context);
    value = real;
    setDirty(false);
}

CMouseEventResult CRadioButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    entryValue = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CRadioButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    const bool wasInside = pressedInside;
    pressedInside = where.isInside(size);
    const float previous = value;
    value = pressedInside ? vmax : entryValue;
    if (value != previous)
        valueChanged();
    // On a button that was already selected the value stays at vmax, yet the pressed look still
    // changes, so crossing the edge alone also redraws.
    if (value != previous || pressedInside != wasInside)
    {
        invalid();
        // The other buttons of the group show the change too.
        if (CView* parent = getParentView())
            parent->invalid();
    }
    return kMouseEventHandled;
}

void CRadioButton::select()
{
    // Leaving early keeps an already selected button from opening an edit with no change in it.
    if (value == vmax)
        return;
    beginEdit();
    value = vmax;
    valueChanged();
    endEdit();
    invalid();
    if (CView* parent = getParentView())
        parent->invalid();
}

bool CRadioButton::onWheel(const CPoint&, const float& distance, const CButtonState&)
{
    if (!getMouseEnabled())
        return false;
    // A button can only select itself; stepping away is the other buttons' part.
    if (distance > 0)
        select();
    return true;
}

int32 CRadioButton::onKeyDown(VstKeyCode& keyCode)
{
    switch (keyCode.virt)
    {
    case VKEY_UP:
    case VKEY_RIGHT:
        select();
        return 1;
    // Taken as handled although nothing changes, as with a downward wheel turn.
    case VKEY_LEFT:
    case VKEY_DOWN:
        return 1;
    default:
        return -1;
    }
}
