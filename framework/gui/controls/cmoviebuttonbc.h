#pragma once

#include "cbuttons.h"

// An on/off button previewing its new value while pressed: the press flips 0 and 1, leaving the
// button restores the value it had at the press, coming back flips it again; every change is
// reported at once and the value at release stays.
class CMovieButtonBC : public VSTGUI::CMovieButton
{
public:
    CMovieButtonBC(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                   VSTGUI::CBitmap* background, const VSTGUI::CPoint& offset = VSTGUI::CPoint());
    ~CMovieButtonBC() override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

private:
    float valueAtMouseDown = 0;
};
