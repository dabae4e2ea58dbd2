#pragma once

#include "ccontrol.h"

namespace VSTGUI
{
// A three-position switch that springs back to the middle: pressing the left (or top) half
// sets the minimum, the other half the maximum, release the middle. Three frames stacked
// vertically: minimum, middle, maximum.
class CRockerSwitch : public CControl, public IMultiBitmapControl
{
public:
    CRockerSwitch(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                  const CPoint& offset = CPoint(), int32 style = kHorizontal);
    CRockerSwitch(const CRect& size, CControlListener* listener, int32 tag, CCoord heightOfOneImage,
                  CBitmap* background, const CPoint& offset = CPoint(), int32 style = kHorizontal);

    int32 getStyle() const { return style; }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;

    CLASS_METHODS(CRockerSwitch, CControl)

protected:
    float middle() const { return (vmin + vmax) / 2; }

    CPoint offset;
    int32 style;
};
} // namespace VSTGUI
