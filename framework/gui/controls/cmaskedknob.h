#pragma once

#include "cknob.h"

// A film-strip knob that takes the mouse only where its first frame is opaque. It follows the
// pointer around its centre or along a straight line, as the frame's knob mode and Alt choose
// (or its style fixes), and may spring back to a fixed value on release. Values are in the
// parameter's real units.
class CMaskedKnob : public VSTGUI::CAnimKnob
{
public:
    // Style bits.
    static constexpr long kHorizontalStyle = 1;
    static constexpr long kVerticalStyle = 2;
    static constexpr long kAlwaysCircularStyle = 0x10000;

    CMaskedKnob(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                VSTGUI::CBitmap* background, const VSTGUI::CPoint& offset = VSTGUI::CPoint());
    CMaskedKnob(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                VSTGUI::int32 subPixmaps, VSTGUI::CCoord heightOfOneImage, VSTGUI::CBitmap* background,
                const VSTGUI::CPoint& offset = VSTGUI::CPoint());

    virtual void setStyle(long newStyle);
    long getStyle() const { return style; }
    virtual void setSpring(float newValue) { springValue = newValue; }
    float getSpring() const { return springValue; }
    virtual void setHasSpring(bool state) { hasSpring = state; }
    bool getHasSpring() const { return hasSpring; }
    // Off, the whole rectangle takes the mouse.
    virtual void setMaskedHitTest(bool state) { maskedHitTest = state; }
    bool getMaskedHitTest() const { return maskedHitTest; }

    // The value under a point relative to the view's top-left corner: the angle around the
    // centre (half the width on both axes), clockwise from straight down, over the range angle.
    // Raised to the minimum; the dead zone past the maximum gives more than the maximum.
    float valueFromPoint(VSTGUI::CPoint& point) const override;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = VSTGUI::CButtonState()) override;

    CLASS_METHODS(CMaskedKnob, CAnimKnob)

protected:
    long style = 0;
    bool hasSpring = false;
    float springValue = 0.5f;
    bool maskedHitTest = true;
};
