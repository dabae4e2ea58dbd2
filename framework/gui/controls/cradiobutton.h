#pragma once

#include "cmaskedbutton.h"

// One button of a group sharing a tag: a click sets the parameter to this button's own value
// (its maximum), and the button shows "on" whenever the parameter has that value.
class CRadioButton : public CMaskedButton
{
public:
    CRadioButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                 VSTGUI::CBitmap* background, const VSTGUI::CPoint& offset = VSTGUI::CPoint());
    CRadioButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                 VSTGUI::CCoord heightOfOneImage, VSTGUI::CBitmap* background,
                 const VSTGUI::CPoint& offset = VSTGUI::CPoint());

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    using CMaskedButton::onWheel;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::int32 onKeyDown(VstKeyCode& keyCode) override;
    // The group's value may be any other button's, so it is never clamped to this one's range.
    void setValue(float newValue) override { value = newValue; }
    void bounceValue() override {}

    CLASS_METHODS(CRadioButton, CMaskedButton)

protected:
    // Selects this button as one gesture, reported when it was not selected.
    void select();

    float entryValue = 0;
};
