#pragma once

#include "ccontainer.h"

// An overlay over the whole editor, such as an about box. While shown it takes every click in
// the window; a click that none of its children takes toggles its first CVisibler, so the
// overlay closes itself through its parameter.
class CSplashContainer : public CContainer
{
public:
    CSplashContainer(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);
    explicit CSplashContainer(const VSTGUI::CViewContainer& other);

    void draw(VSTGUI::CDrawContext* context) override;
    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS_NOCOPY(CSplashContainer, CContainer)
    VSTGUI::CBaseObject* newCopy() const override
    {
        return new CSplashContainer(static_cast<const CViewContainer&>(*this));
    }

private:
    bool shown() const { return isVisible() && getAlphaValue() > 0; }
};
