#pragma once

#include "cmaskedbutton.h"

#include <string>

// A button that opens its web or mail link when released over it.
class CURLButton : public CMaskedButton
{
public:
    CURLButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
               VSTGUI::CBitmap* background, const VSTGUI::CPoint& offset = VSTGUI::CPoint());
    CURLButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
               VSTGUI::CCoord heightOfOneImage, VSTGUI::CBitmap* background,
               const VSTGUI::CPoint& offset = VSTGUI::CPoint());

    virtual void setLink(const std::string& text) { link = text; }
    virtual const std::string& getLink() const { return link; }
    // Hands the link to the desktop, which takes web and mail addresses only, so a layout
    // cannot start a program; answers whether it was handed on.
    virtual bool openLink();

    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS(CURLButton, CMaskedButton)

protected:
    std::string link;
};
