#pragma once

#include "cslider.h"

// A slider drawn as a film strip: one whole picture per position instead of a handle over a
// background. It is dragged along its axis, relatively, or from the clicked place in the
// circular knob mode. Right (horizontal) or Bottom (vertical) puts the maximum at the start of
// the axis and reverses the strip.
class CAnimSlider : public VSTGUI::CSlider, public VSTGUI::IMultiBitmapControl
{
public:
    // minPos and maxPos: the ends of the handle's travel, in pixels; the travel covers the
    // whole value range.
    CAnimSlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                VSTGUI::int32 minPos, VSTGUI::int32 maxPos, VSTGUI::CBitmap* background,
                VSTGUI::int32 style = VSTGUI::kLeft | VSTGUI::kHorizontal);
    CAnimSlider(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                const VSTGUI::CPoint& offsetHandle, VSTGUI::int32 rangeHandle, VSTGUI::CBitmap* background,
                VSTGUI::int32 style = VSTGUI::kLeft | VSTGUI::kHorizontal);

    void setHeightOfOneImage(const VSTGUI::CCoord& height) override;
    void setNumSubPixmaps(VSTGUI::int32 count) override;
    // The handle's place in a frame: its offset and its size.
    using CSlider::setHandleSize;
    virtual void setHandleSize(const VSTGUI::CRect& handleRect);
    // Set, only the background's opaque pixels (of its first frame) take the mouse.
    virtual void setMaskedHitTest(bool state) { maskedHitTest = state; }
    virtual bool getMaskedHitTest() const { return maskedHitTest; }
    bool getInverted() const { return inverted != 0; }
    // The frame the current value draws: the frames the strip has, not more.
    VSTGUI::int32 getFrameIndex() const;

    void setBackground(VSTGUI::CBitmap* bitmap) override;
    bool sizeToFit() override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = VSTGUI::CButtonState()) override;

    CLASS_METHODS(CAnimSlider, CSlider)

protected:
    // The frames a strip of the background's height holds.
    void countFrames();
    // The strip's vertical offset for the current value.
    VSTGUI::CCoord frameOffset() const;

    bool maskedHitTest = false;
    VSTGUI::int32 inverted = 0;
    VSTGUI::int32 dragButtons = 0;
    double dragStart = 0;
    float dragStartValue = 0;
};
