#pragma once

#include "cmaskedbutton.h"

namespace VSTGUI
{
class CVSTGUITimer;
}

// An increment or decrement button: one step when pressed, the first repeat 250 ms later,
// then one every 100 ms while it is held with the pointer over it. The steps run on the
// frames' timers and their clock.
class CSpinButton : public CMaskedButton
{
public:
    static constexpr VSTGUI::int32 kFirstRepeatMs = 250;
    static constexpr VSTGUI::int32 kRepeatMs = 100;

    CSpinButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                VSTGUI::CBitmap* background, const VSTGUI::CPoint& offset = VSTGUI::CPoint());
    CSpinButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                VSTGUI::CCoord heightOfOneImage, VSTGUI::CBitmap* background,
                const VSTGUI::CPoint& offset = VSTGUI::CPoint());
    // The copy is not held down.
    CSpinButton(const CSpinButton& other);
    ~CSpinButton() override;

    // +1 counts up, -1 down.
    virtual void setDirection(float newDirection) { direction = newDirection; }
    virtual float getDirection() const { return direction; }
    // The step's multiplier while Shift is held.
    virtual void setZoomFactor(float factor) { zoomFactor = factor; }
    virtual float getZoomFactor() const { return zoomFactor; }
    // One step from the current value, kept within the range; reported when it moved.
    virtual void spinValue();

    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    using CMaskedButton::onWheel;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::int32 onKeyDown(VstKeyCode& keyCode) override;

    bool isSpinning() const { return spinning; }

    CLASS_METHODS(CSpinButton, CMaskedButton)

protected:
    void releaseTimer();
    // The wheel and the keys: `steps` whole steps, with the zoom factor when asked.
    void stepValue(float steps, bool zoom);

    float direction = 1;
    float zoomFactor = 1.5f;
    VSTGUI::CVSTGUITimer* timer = nullptr;
    bool spinning = false;
    float currentValue = 0;
    float increment = 0;
};
