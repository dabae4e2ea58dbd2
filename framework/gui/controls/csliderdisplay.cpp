/*
 * Shows a value as text and edits it by vertical drag, wheel, arrow keys or typing. While
 * `editing` is set, the mouse and key handlers pass their events to CEdit; otherwise they change
 * the value directly. A double click opens the text by letting takeFocus through for a moment, and
 * looseFocus turns the typed text back into a value.
 */
#include "csliderdisplay.h"

#include "cframe.h"

#include <cmath>

using VSTGUI::CButtonState;
using VSTGUI::CMouseEventResult;
using VSTGUI::CPoint;

CSliderDisplay::CSliderDisplay(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                               VSTGUI::CBitmap* background, VSTGUI::int32 style)
    : CEdit(size, listener, tag, "", background, style)
{
    // With no converters set, draw shows the stored text as it is and typed text is not converted
    // here.
    simpleConvert = nullptr;
    userConvert = nullptr;
    userData = nullptr;
    string2FloatConvert = nullptr;
    setWantsFocus(false);
}

// Takes pixels per unit but stores the inverse, which is what the getters return: 126 becomes
// 1/126 per pixel. Zero, negative, infinite or NaN input leaves the earlier resolution in place.
void CSliderDisplay::setResolution(float coarse, float fine)
{
    // A resolution of nothing would move by infinity.
    if (coarse > 0 && std::isfinite(coarse))
        coarseResolution = 1 / coarse;
    if (fine > 0 && std::isfinite(fine))
        fineResolution = 1 / fine;
}

void CSliderDisplay::draw(VSTGUI::CDrawContext* context)
{
    if (editing)
    {
        // The frame draws the open edit over the view.
        setDirty(false);
        return;
    }
    char converted[kConvertBufferSize] = {};
    const char* shown = text.c_str();
    if (userConvert || simpleConvert)
    {
        if (userConvert)
            userConvert(value, converted, userData ? userData : static_cast<VSTGUI::CView*>(this));
        else
            simpleConvert(value, converted);
        converted[sizeof converted - 1] = 0;
        shown = converted;
        // During a commit, a redraw must not replace the typed text with the old value's text,
        // because looseFocus has yet to convert it.
        if (!committing)
            setText(converted);
    }
    CEdit::drawText(context, shown, nullptr);
    setDirty(false);
}

bool CSliderDisplay::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    if (!getMouseEnabled())
        return false;
    stepValue(distance, buttons, false);
    return true;
}

VSTGUI::int32 CSliderDisplay::onKeyDown(VstKeyCode& keyCode)
{
    if (editing)
        return CEdit::onKeyDown(keyCode);
    const float distance = arrowKeyDistance(keyCode);
    if (distance == 0)
        return -1;
    stepValue(distance, VSTGUI::mapVstKeyModifier(keyCode.modifier), false);
    return 1;
}

CMouseEventResult CSliderDisplay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!isVisible() || getAlphaValue() <= 0)
        return VSTGUI::kMouseEventNotHandled;
    // An open text takes the clicks inside it.
    if (editing)
        return CEdit::onMouseDown(where, buttons);
    if (checkDefaultValue(buttons))
        return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Clearing the focus first makes setFocusView(this) a real change even when this view already
    // had it. Wanting focus is switched on only around that call, since takeFocus ignores the
    // request otherwise.
    if ((style & VSTGUI::kDoubleClickStyle) && buttons.isDoubleClick() && frame)
    {
        frame->setFocusView(nullptr);
        setWantsFocus(true);
        frame->setFocusView(this);
        setWantsFocus(false);
        return CEdit::onMouseDown(where, buttons);
    }
    beginEdit();
    dragStartPoint = where;
    dragStartValue = value;
    dragButtons = buttons;
    // A position outside the usual range makes the first onMouseMoved go through its calculation;
    // with no distance covered, it yields the start value.
    lastPoint = CPoint(-1, -1);
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSliderDisplay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (editing)
        return CEdit::onMouseMoved(where, buttons);
    if (!buttons.isLeftButton())
        return VSTGUI::kMouseEventHandled;
    // Without a new start point the whole distance would be rescaled: 63 pixels up at 1/126 is
    // 0.5, but pressing Shift would make it 0.125 and the value would jump.
    if (VSTGUI::int32(buttons) != dragButtons)
    {
        // Shift or a button changed: the drag goes on from here at the new resolution.
        dragStartPoint = lastPoint;
        dragStartValue = value;
        dragButtons = buttons;
    }
    if (where.y != lastPoint.y)
    {
        const float resolution = (buttons & VSTGUI::kZoomModifier) ? fineResolution : coarseResolution;
        // Measured from the drag's start, not added up per move, so rounding does not build up. Up
        // is positive: from y 100 to y 37 at 1/126 adds 0.5. bounceValue then limits the result to
        // the range.
        value = float((dragStartPoint.y - where.y) * resolution) + dragStartValue;
        bounceValue();
        if (isDirty())
        {
            valueChanged();
            invalid();
        }
    }
    lastPoint = where;
    return VSTGUI::kMouseEventHandled;
}

CMouseEventResult CSliderDisplay::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (editing)
        return CEdit::onMouseUp(where, buttons);
    endEdit();
    CView::onMouseUp(where, buttons);
    return VSTGUI::kMouseEventHandled;
}

void CSliderDisplay::takeFocus()
{
    if (wantsFocus())
        CEdit::takeFocus();
}

void CSliderDisplay::looseFocus()
{
    if (!editing)
    {
        CEdit::looseFocus();
        return;
    }
    // The flag has to cover the whole base call, in which the listener can ask isTextEdited, and
    // must be down again before the converted value is reported below.
    committing = true;
    CEdit::looseFocus();
    committing = false;
    if (string2FloatConvert)
    {
        char typed[kConvertBufferSize] = {};
        // Longer text is cut to fit; the zero-filled buffer keeps its last byte as terminator.
        text.copy(typed, sizeof typed - 1);
        string2FloatConvert(typed, value);
        if (isDirty())
        {
            setDirty();
            valueChanged();
        }
    }
}
