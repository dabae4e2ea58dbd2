#pragma once

#include "ccontrol.h"

namespace VSTGUI
{
enum CKnobMode : int32
{
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2,
};

// A rotary control. Angles are in radians on the screen, clockwise from the positive x axis:
// the value's range spans rangeAngle from startAngle. The frame's knob mode picks circular,
// relative circular or linear dragging; Alt swaps linear and circular, Shift drags finely.
// Wheel and arrow keys step the normalized value by the wheel increment.
class CKnob : public CControl
{
public:
    CKnob(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset = CPoint());
    CKnob(const CKnob& other);
    ~CKnob() override;

    void setStartAngle(float angle) { startAngle = angle; }
    float getStartAngle() const { return startAngle; }
    void setRangeAngle(float angle) { rangeAngle = angle; }
    float getRangeAngle() const { return rangeAngle; }
    void setZoomFactor(float factor) { zoomFactor = factor; }
    float getZoomFactor() const { return zoomFactor; }
    void setInsetValue(CCoord inset) { insetValue = inset; }
    CCoord getInsetValue() const { return insetValue; }
    void setColorHandle(CColor color) { colorHandle = color; }
    CColor getColorHandle() const { return colorHandle; }
    void setColorShadowHandle(CColor color) { colorShadowHandle = color; }
    CColor getColorShadowHandle() const { return colorShadowHandle; }
    void setHandleBitmap(CBitmap* bitmap);
    CBitmap* getHandleBitmap() const { return handleBitmap; }

    // Points in the view's own coordinates (origin at its top-left corner).
    virtual void valueToPoint(CPoint& point) const;
    virtual float valueFromPoint(CPoint& point) const;

    void draw(CDrawContext* context) override;
    virtual void drawHandle(CDrawContext* context);
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    int32 onKeyDown(VstKeyCode& keyCode) override;

    CLASS_METHODS(CKnob, CControl)

protected:
    // Pixels of linear drag across the whole range.
    static constexpr float kRange = 200.f;

    CPoint offset;
    CBitmap* handleBitmap = nullptr;
    CColor colorHandle = kWhiteCColor;
    CColor colorShadowHandle = kGreyCColor;
    CCoord insetValue = 3;
    float startAngle;
    float rangeAngle;
    float zoomFactor = 1.5f;

    // Drag state
    CPoint firstPoint;
    CPoint lastPoint;
    float startValue = 0;
    float entryState = 0;
    float range = kRange;
    float coef = 0;
    CButtonState oldButton;
    bool modeLinear = false;
    // From a press the knob took to its release: moves outside one change nothing.
    bool dragging = false;
};

// A knob drawn as one frame of a vertical film strip; the frame follows the normalized value.
class CAnimKnob : public CKnob, public IMultiBitmapControl
{
public:
    CAnimKnob(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
              const CPoint& offset = CPoint());
    CAnimKnob(const CRect& size, CControlListener* listener, int32 tag, int32 subPixmaps,
              CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());

    void setBackground(CBitmap* bitmap) override;
    void setInverseBitmap(bool state) { inverseBitmap = state; }
    bool getInverseBitmap() const { return inverseBitmap; }
    // The frame the current value draws.
    int32 getFrameIndex() const;

    void draw(CDrawContext* context) override;

    CLASS_METHODS(CAnimKnob, CKnob)

private:
    bool inverseBitmap = false;
};
} // namespace VSTGUI
