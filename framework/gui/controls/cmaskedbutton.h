#pragma once

#include "cabsrect.h"
#include "cbuttons.h"
#include "textface.h"

#include <string>

class CBitmapFont;

namespace VSTGUI
{
class CFontDesc;
}

// The editor's two-state button: a two-frame bitmap (the second frame for every value but 0),
// an optional second bitmap while the mouse is held down inside it, and an optional text in
// an inset rectangle. A press toggles between the minimum and the maximum.
class CMaskedButton : public VSTGUI::CMovieButton
{
public:
    using StringConvert = void (*)(float value, char* text);
    using StringConvertWithData = void (*)(float value, char* text, void* userData);
    using String2FloatConvert = bool (*)(char* text, float& value);

    CMaskedButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                  VSTGUI::CBitmap* background, const VSTGUI::CPoint& offset = VSTGUI::CPoint());
    CMaskedButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                  VSTGUI::CCoord heightOfOneImage, VSTGUI::CBitmap* background,
                  const VSTGUI::CPoint& offset = VSTGUI::CPoint());
    // The copy holds references of its own on the shared bitmaps and fonts.
    CMaskedButton(const CMaskedButton& other);
    CMaskedButton& operator=(const CMaskedButton&) = delete;
    ~CMaskedButton() override;

    virtual void setOffText(const std::string& text);
    virtual const std::string& getOffText() const { return offText; }
    virtual void setOnText(const std::string& text);
    virtual const std::string& getOnText() const { return onText; }
    virtual void setInsetRect(CAbsRect margins) { face.inset = margins; }
    virtual CAbsRect getInsetRect() const { return face.inset; }
    virtual void setInsetTopLeft(VSTGUI::CPoint point);
    virtual VSTGUI::CPoint getInsetTopLeft() const { return {face.inset.left, face.inset.top}; }
    virtual void setInsetBottomRight(VSTGUI::CPoint point);
    virtual VSTGUI::CPoint getInsetBottomRight() const { return {face.inset.right, face.inset.bottom}; }
    // Both hold a reference.
    virtual void setBitmapFont(CBitmapFont* font);
    virtual CBitmapFont* getBitmapFont() const { return face.bitmapFont; }
    virtual void setClickedBitmap(VSTGUI::CBitmap* bitmap);
    virtual VSTGUI::CBitmap* getClickedBitmap() const { return clickedBitmap; }
    // Holds a reference.
    virtual void setFont(VSTGUI::CFontDesc* font);
    virtual VSTGUI::CFontDesc* getFont() const { return face.font; }
    virtual void setFontColor(VSTGUI::CColor colour);
    virtual VSTGUI::CColor getFontColor() const { return face.fontColour; }
    virtual void setBackColor(VSTGUI::CColor colour);
    virtual VSTGUI::CColor getBackColor() const { return face.backColour; }
    virtual void setFrameColor(VSTGUI::CColor colour);
    virtual VSTGUI::CColor getFrameColor() const { return face.frameColour; }
    virtual void setShadowColor(VSTGUI::CColor colour);
    virtual VSTGUI::CColor getShadowColor() const { return face.shadowColour; }
    virtual void setHorizontalTextAlign(VSTGUI::CHoriTxtAlign align);
    virtual VSTGUI::CHoriTxtAlign getHorizontalTextAlign() const { return face.horizontal; }
    // 0 middle, 32 top, 64 bottom; bitmap fonts only.
    virtual void setVerticalTextAlign(long align);
    virtual long getVerticalTextAlign() const { return face.vertical; }
    // ShadowText, 3DIn, 3DOut, NoText and NoFrame are read.
    virtual void setStyle(long style);
    virtual long getStyle() const { return long(face.style); }
    virtual void setStringConvert(StringConvert convert);
    virtual void setStringConvert(StringConvertWithData convert, void* userData);
    // Kept and copied for the owner; the button does not use it.
    virtual void setString2FloatConvert(String2FloatConvert convert) { string2FloatConvert = convert; }
    // With the flag set, a point hits only where the bitmap drawn there is not transparent.
    virtual void setMaskedHitTest(bool state) { maskedHitTest = state; }
    virtual bool getMaskedHitTest() const { return maskedHitTest; }
    virtual void drawText(VSTGUI::CDrawContext* context, const char* text);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = VSTGUI::CButtonState()) override;
    using CMovieButton::onWheel;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::int32 onKeyDown(VstKeyCode& keyCode) override;

    bool isPressedInside() const { return pressedInside; }

    CLASS_METHODS(CMaskedButton, CMovieButton)

protected:
    // The text for a value: the converter's, else empty. 256 bytes.
    void convertValue(float value, char* text) const;
    // Sets the value as one gesture, reported when it changed.
    void reportValue(float newValue);
    // The bitmap and its source offset as drawn for `shown` (0 off, else on).
    VSTGUI::CBitmap* drawnBitmap() const;
    VSTGUI::CPoint frameOffset(float shown) const;

    bool maskedHitTest = false;
    StringConvert stringConvert = nullptr;
    StringConvertWithData stringConvertWithData = nullptr;
    String2FloatConvert string2FloatConvert = nullptr;
    void* userData = nullptr;
    std::string offText;
    std::string onText;
    VSTGUI::CBitmap* clickedBitmap = nullptr;
    TextFace face;
    bool pressedInside = false;
};
