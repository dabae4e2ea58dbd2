#pragma once

#include "ccontrol.h"

namespace VSTGUI
{
// A momentary button of two frames stacked vertically: pressed while the left button is held
// over it, back to the minimum on release.
class CKickButton : public CControl, public IMultiBitmapControl
{
public:
    CKickButton(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                const CPoint& offset = CPoint());
    CKickButton(const CRect& size, CControlListener* listener, int32 tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown(VstKeyCode& keyCode) override;
    int32 onKeyUp(VstKeyCode& keyCode) override;

    CLASS_METHODS(CKickButton, CControl)

protected:
    CPoint offset;
    float entryState = 0;
};

// A toggle of two frames: a press flips between minimum and maximum at once; moving off the
// button before release undoes the flip, moving back flips it again. Every change is reported
// as it happens; the release only ends the gesture.
class CMovieButton : public CControl, public IMultiBitmapControl
{
public:
    CMovieButton(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                 const CPoint& offset = CPoint());
    CMovieButton(const CRect& size, CControlListener* listener, int32 tag, CCoord heightOfOneImage,
                 CBitmap* background, const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown(VstKeyCode& keyCode) override;

    CLASS_METHODS(CMovieButton, CControl)

protected:
    CPoint offset;
    float entryState = 0;
};
} // namespace VSTGUI
