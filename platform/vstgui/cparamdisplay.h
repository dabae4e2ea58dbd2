#pragma once

#include "ccontrol.h"
#include "cfontdesc.h"

namespace VSTGUI
{
// A control that shows its value as text over its background, with a frame unless its style
// says otherwise. Subclasses change the text by overriding drawText.
class CParamDisplay : public CControl
{
public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32 style = 0);
    CParamDisplay(const CParamDisplay& other);
    ~CParamDisplay() override;

    // Holds a reference.
    virtual void setFont(CFontDesc* font);
    CFontDesc* getFont() const { return fontID; }
    virtual void setFontColor(CColor color);
    CColor getFontColor() const { return fontColor; }
    virtual void setBackColor(CColor color);
    CColor getBackColor() const { return backColor; }
    virtual void setFrameColor(CColor color);
    CColor getFrameColor() const { return frameColor; }
    virtual void setShadowColor(CColor color);
    CColor getShadowColor() const { return shadowColor; }
    virtual void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
    virtual void setStyle(int32 newStyle);
    int32 getStyle() const { return style; }
    virtual void setTextTransparency(bool state) { textTransparencyEnabled = state; }
    bool getTextTransparency() const { return textTransparencyEnabled; }
    void setAntialias(bool state) { antialias = state; }
    bool getAntialias() const { return antialias; }

    void draw(CDrawContext* context) override;
    // Background (picture, else the back colour unless the text is transparent) and frame.
    virtual void drawBack(CDrawContext* context);
    virtual void drawText(CDrawContext* context, const char* string);

    CLASS_METHODS(CParamDisplay, CControl)

protected:
    // The value with two decimals, whatever the process locale.
    virtual void valueToText(char* text, size_t size) const;

    CFontDesc* fontID;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = kRedCColor;
    CHoriTxtAlign horiTxtAlign = kCenterText;
    int32 style;
    bool textTransparencyEnabled = false;
    bool antialias = true;
};
} // namespace VSTGUI
