/*
 * Draws a two-state button and turns mouse, wheel and key input into its minimum or maximum value.
 * CMovieButton handles the press itself; the overrides add pressedInside, which picks the bitmap
 * to draw, while wheel and keys set the value through reportValue. Colours, fonts, alignment and
 * insets sit in one TextFace, which drawText hands on. Drawing and masked hit testing share
 * frameOffset, so both use the frame that belongs to the current value.
 */
#include "cmaskedbutton.h"

#include "cbitmap.h"
#include "cbitmapfont.h"
#include "cdrawcontext.h"
#include "cfontdesc.h"

#include <cstring>

using namespace VSTGUI;

namespace
{
// Takes the new reference before dropping the old one: with the same object given again and no
// other holder, the reverse order would destroy it before it is stored. A null clears the field.
template <class Object> void replaceReference(Object*& held, Object* given)
{
    if (given)
        given->remember();
    if (held)
        held->forget();
    held = given;
}

void copyText(char* text, const std::string& from)
{
    // strncpy writes no terminator when the source has 255 characters or more, so the last byte is
    // set by hand; the buffer must have 256 bytes.
    std::strncpy(text, from.c_str(), 255);
    text[255] = 0;
}
} // namespace

CMaskedButton::CMaskedButton(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                             const CPoint& offset)
    : CMovieButton(size, listener, tag, background, offset)
{
    face.style = kNoFrame;
    face.fontColour = kBlackCColor;
    face.backColour = kGreyCColor;
    face.frameColour = kBlackCColor;
    face.shadowColour = kGreyCColor;
}

CMaskedButton::CMaskedButton(const CRect& size, CControlListener* listener, int32 tag, CCoord heightOfOneImage,
                             CBitmap* background, const CPoint& offset)
    : CMovieButton(size, listener, tag, heightOfOneImage, background, offset)
{
    face.style = kNoFrame;
    face.fontColour = kBlackCColor;
    face.backColour = kGreyCColor;
    face.frameColour = kBlackCColor;
    face.shadowColour = kGreyCColor;
}

CMaskedButton::CMaskedButton(const CMaskedButton& other)
    : CMovieButton(other), maskedHitTest(other.maskedHitTest), stringConvert(other.stringConvert),
      stringConvertWithData(other.stringConvertWithData), string2FloatConvert(other.string2FloatConvert),
      userData(other.userData), offText(other.offText), onText(other.onText), clickedBitmap(other.clickedBitmap),
      face(other.face)
{
    // The initialisers copied bare pointers and each destructor drops one reference per object, so
    // the copy takes its own here. userData stays a plain shared pointer, and pressedInside starts
    // false.
    if (clickedBitmap)
        clickedBitmap->remember();
    if (face.bitmapFont)
        face.bitmapFont->remember();
    if (face.font)
        face.font->remember();
}

CMaskedButton::~CMaskedButton()
{
    if (clickedBitmap)
        clickedBitmap->forget();
    if (face.bitmapFont)
        face.bitmapFont->forget();
    if (face.font)
        face.font->forget();
}

void CMaskedButton::setOffText(const std::string& text)
{
    if (text != offText)
    {
        offText = text;
        setDirty();
    }
}

void CMaskedButton::setOnText(const std::string& text)
{
    if (text != onText)
    {
        onText = text;
        setDirty();
    }
}

void CMaskedButton::setInsetTopLeft(CPoint point)
{
    face.inset.left = point.x;
    face.inset.top = point.y;
}

void CMaskedButton::setInsetBottomRight(CPoint point)
{
    face.inset.right = point.x;
    face.inset.bottom = point.y;
}

void CMaskedButton::setBitmapFont(CBitmapFont* font)
{
    replaceReference(face.bitmapFont, font);
}

void CMaskedButton::setClickedBitmap(CBitmap* bitmap)
{
    replaceReference(clickedBitmap, bitmap);
}

void CMaskedButton::setFont(CFontDesc* font)
{
    replaceReference(face.font, font);
    setDirty();
}

void CMaskedButton::setFontColor(CColor colour)
{
    if (colour != face.fontColour)
    {
        face.fontColour = colour;
        setDirty();
    }
}

void CMaskedButton::setBackColor(CColor colour)
{
    if (colour != face.backColour)
    {
        face.backColour = colour;
        setDirty();
    }
}

void CMaskedButton::setFrameColor(CColor colour)
{
    if (colour != face.frameColour)
    {
        face.frameColour = colour;
        setDirty();
    }
}

void CMaskedButton::setShadowColor(CColor colour)
{
    if (colour != face.shadowColour)
    {
        face.shadowColour = colour;
        setDirty();
    }
}

void CMaskedButton::setHorizontalTextAlign(CHoriTxtAlign align)
{
    if (align != face.horizontal)
    {
        face.horizontal = align;
        setDirty();
    }
}

void CMaskedButton::setVerticalTextAlign(long align)
{
    if (align != face.vertical)
    {
        face.vertical = align;
        setDirty();
    }
}

void CMaskedButton::setStyle(long style)
{
    if (style != face.style)
    {
        face.style = style;
        setDirty();
    }
}

void CMaskedButton::setStringConvert(StringConvert convert)
{
    // Does not replace a converter set with data: convertValue asks that one first, so this one is
    // used only while the other is null.
    stringConvert = convert;
    setDirty();
}

void CMaskedButton::setStringConvert(StringConvertWithData convert, void* data)
{
    stringConvertWithData = convert;
    userData = data;
    setDirty();
}

void CMaskedButton::convertValue(float shown, char* text) const
{
    text[0] = 0;
    if (stringConvertWithData)
        stringConvertWithData(shown, text, userData);
    else if (stringConvert)
        stringConvert(shown, text);
    // Ends the text even when a converter filled all 256 bytes.
    text[255] = 0;
}

CBitmap* CMaskedButton::drawnBitmap() const
{
    return pressedInside && clickedBitmap ? clickedBitmap : getBackground();
}

CPoint CMaskedButton::frameOffset(float shown) const
{
    // With a frame height of 20 and no offset, the value 0 reads from row 0 and any other value
    // from row 20.
    return CPoint(offset.x, offset.y + (shown != 0 ? heightOfOneImage : 0));
}

void CMaskedButton::draw(CDrawContext* context)
{
    bounceValue();
    if (CBitmap* bitmap = drawnBitmap())
        bitmap->draw(context, size, frameOffset(value));
    char text[256] = {};
    // An empty on text falls through to the off text, so a button with just an off text shows it
    // in both states; the converter is asked only when neither applies.
    if (value != 0 && !onText.empty())
        copyText(text, onText);
    else if (!offText.empty())
        copyText(text, offText);
    else
        convertValue(value, text);
    drawText(context, text);
    setDirty(false);
}

void CMaskedButton::drawText(CDrawContext* context, const char* text)
{
    // Over a bitmap the back colour would hide it.
    if (!getTransparency() && !drawnBitmap())
        drawTextPlate(context, size, face);
    drawTextFace(context, size, face, text);
}

CMouseEventResult CMaskedButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventHandled;
    const bool wasInside = pressedInside;
    // Updated before the base class runs, so drawnBitmap already answers for the new position; the
    // view is invalidated here only when the pointer crosses the edge.
    pressedInside = where.isInside(size);
    const CMouseEventResult result = CMovieButton::onMouseMoved(where, buttons);
    if (pressedInside != wasInside)
        invalid();
    return result;
}

CMouseEventResult CMaskedButton::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CMovieButton::onMouseUp(where, buttons);
    // Cleared after the base class has handled the release; from here drawnBitmap returns the
    // background again.
    pressedInside = false;
    setDirty();
    return result;
}

bool CMaskedButton::hitTest(const CPoint& where, const CButtonState& buttons)
{
    if (!CMovieButton::hitTest(where, buttons))
        return false;
    CBitmap* bitmap = getBackground();
    // A tiled picture is stretched, so its pixels do not lie where they are drawn.
    if (!maskedHitTest || !bitmap || bitmap->isTypeOf("CTiledBitmap"))
        return true;
    // In a view at (10, 10) with frames 20 high and no offset, the point (15, 12) reads pixel (5,
    // 2) when off and (5, 22) when on. The background is tested even while the clicked bitmap
    // shows.
    const CPoint source = frameOffset(value);
    const CColor pixel =
        bitmap->getPixel(int32(where.x - size.left + source.x), int32(where.y - size.top + source.y));
    return pixel.alpha > 7;
}

void CMaskedButton::reportValue(float newValue)
{
    const float previous = value;
    value = newValue;
    // Clamped before the comparison, so a request that ends at the value already held opens no
    // edit gesture and reports nothing.
    bounceValue();
    if (value == previous)
        return;
    beginEdit();
    valueChanged();
    endEdit();
    invalid();
}

bool CMaskedButton::onWheel(const CPoint&, const float& distance, const CButtonState&)
{
    if (!getMouseEnabled())
        return false;
    // The two states are the range's ends, so a toggle from 0 to 127 turns on to 127.
    if (distance > 0)
        reportValue(vmax);
    else if (distance < 0)
        reportValue(vmin);
    return true;
}

int32 CMaskedButton::onKeyDown(VstKeyCode& keyCode)
{
    switch (keyCode.virt)
    {
    case VKEY_LEFT:
    case VKEY_DOWN:
        reportValue(vmin);
        return 1;
    case VKEY_UP:
    case VKEY_RIGHT:
        reportValue(vmax);
        return 1;
    default:
        // Tells the caller that the key was not used; 1 above means it was, even if the value was
        // already at that end.
        return -1;
    }
}
