/*
 * Draws a two-frame on/off button and works out its value from where the pointer is. onMouseDown
 * stores the value, opens the edit and hands over to onMouseMoved, which derives the value from
 * the stored one each time, so repeated moves inside the button cannot toggle it again.
 */
#include "cmoviebuttonbc.h"

#include "cbitmap.h"

using VSTGUI::CButtonState;
using VSTGUI::CMouseEventResult;
using VSTGUI::CPoint;

CMovieButtonBC::CMovieButtonBC(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                               VSTGUI::CBitmap* background, const CPoint& offset)
    : CMovieButton(size, listener, tag, background, offset)
{
}

CMovieButtonBC::~CMovieButtonBC() = default;

void CMovieButtonBC::draw(VSTGUI::CDrawContext* context)
{
    bounceValue();
    if (background)
        background->draw(context, size, CPoint(0, value != 0 ? heightOfOneImage : 0), 1.f);
    setDirty(false);
}

CMouseEventResult CMovieButtonBC::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return VSTGUI::kMouseEventNotHandled;
    // Must be stored before onMouseMoved runs. A stored 0 gives 1 inside and 0 outside; a stored 1
    // gives 0 inside and 1 outside.
    valueAtMouseDown = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CMovieButtonBC::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return VSTGUI::kMouseEventHandled;
    // Edges count as inside.
    if (where.isInside(size))
        value = valueAtMouseDown == 0 ? 1.f : 0.f;
    else
        value = valueAtMouseDown;
    if (isDirty() && listener)
        listener->valueChanged(this);
    if (isDirty())
        invalid();
    return VSTGUI::kMouseEventHandled;
}
