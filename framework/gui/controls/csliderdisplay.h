#pragma once

#include "cedit.h"

// A text field showing its parameter's value text that changes the value when dragged up or
// down (finely with Shift), by the wheel and by the arrow keys. With the DoubleClick style a
// double click opens it for a typed value; a single click never does.
class CSliderDisplay : public CEdit
{
public:
    CSliderDisplay(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                   VSTGUI::CBitmap* background = nullptr, VSTGUI::int32 style = 0);

    // Pixels of vertical drag per unit of value, without and with Shift.
    virtual void setResolution(float coarse, float fine);
    float getCoarseResolution() const { return coarseResolution; }
    float getFineResolution() const { return fineResolution; }
    float getValue() const override { return value; }
    // True while a typed text is being committed: the listener then takes the text.
    virtual bool isTextEdited() const { return committing; }

    void draw(VSTGUI::CDrawContext* context) override;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::int32 onKeyDown(VstKeyCode& keyCode) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    // The focus opens the text only when the double click asked for it, not when a drag's
    // gesture makes this the focus view.
    void takeFocus() override;
    void looseFocus() override;

    CLASS_METHODS(CSliderDisplay, CEdit)

protected:
    // Value change per pixel.
    float coarseResolution = 1.f / 126;
    float fineResolution = 1.f / 504;
    bool committing = false;
    VSTGUI::CPoint dragStartPoint;
    float dragStartValue = 0;
    VSTGUI::CPoint lastPoint;
    VSTGUI::int32 dragButtons = 0;
};
