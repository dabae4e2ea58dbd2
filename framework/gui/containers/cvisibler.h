#pragma once

#include "ccontrol.h"

// An invisible control that shows its parent container while its parameter has one value and
// hides it otherwise: pages and overlays switch through it. The value is never clamped, so any
// value of a parameter without a range picks a page.
class CVisibler : public VSTGUI::CControl
{
public:
    CVisibler(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
              VSTGUI::CBitmap* background = nullptr);

    // Normal: the parent shows at the maximum; otherwise it shows at every other value.
    virtual void setNormal(bool state) { normal = state; }
    virtual bool getNormal() const { return normal; }
    // Stores the value and hands it to the listener, which sends it to the parameter.
    virtual void forwardValue(float newValue);

    void setValue(float newValue) override;
    void bounceValue() override {}
    void draw(VSTGUI::CDrawContext*) override { setDirty(false); }
    // It shows nothing of its own (setValue redraws the parent it switches), so a new value
    // never makes the page around it look changed.
    bool isDirty() const override { return false; }

    CLASS_METHODS(CVisibler, CControl)

private:
    bool normal = true;
};
