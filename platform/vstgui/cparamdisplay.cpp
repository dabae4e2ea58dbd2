/*
 * Draws a control's value as fixed-point text over a bitmap or a filled and framed rectangle.
 * Drawing runs in layers: the value is formatted into a local buffer, the back and edges are
 * painted, the text goes on top, and the dirty flag is cleared last. The setters feed that pass by
 * marking the control dirty when a setting really changes. The font is a shared, reference-counted
 * object, and each instance holds one reference from construction to destruction.
 */
#include "cparamdisplay.h"

#include "cbitmap.h"
#include "cdrawcontext.h"

#include <charconv>

namespace VSTGUI
{
CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32 style)
    : CControl(size, nullptr, 0, background), fontID(kNormalFont), style(style)
{
    fontID->remember();
}

CParamDisplay::CParamDisplay(const CParamDisplay& other)
    : CControl(other), fontID(other.fontID), fontColor(other.fontColor), backColor(other.backColor),
      frameColor(other.frameColor), shadowColor(other.shadowColor), horiTxtAlign(other.horiTxtAlign),
      style(other.style), textTransparencyEnabled(other.textTransparencyEnabled), antialias(other.antialias)
{
    // The copy shares the font object, so it needs its own reference; without it, two destructors
    // would release a single one.
    fontID->remember();
}

CParamDisplay::~CParamDisplay()
{
    fontID->forget();
}

void CParamDisplay::setFont(CFontDesc* font)
{
    // Null is ignored because drawing and the destructor use fontID unchecked.
    if (!font || font == fontID)
        return;
    font->remember();
    fontID->forget();
    fontID = font;
    setDirty();
}

void CParamDisplay::setFontColor(CColor color)
{
    if (fontColor != color)
        setDirty();
    fontColor = color;
}

void CParamDisplay::setBackColor(CColor color)
{
    if (backColor != color)
        setDirty();
    backColor = color;
}

void CParamDisplay::setFrameColor(CColor color)
{
    if (frameColor != color)
        setDirty();
    frameColor = color;
}

void CParamDisplay::setShadowColor(CColor color)
{
    if (shadowColor != color)
        setDirty();
    shadowColor = color;
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align)
{
    if (horiTxtAlign != align)
        setDirty();
    horiTxtAlign = align;
}

void CParamDisplay::setStyle(int32 newStyle)
{
    if (style != newStyle)
        setDirty();
    style = newStyle;
}

void CParamDisplay::valueToText(char* text, size_t size) const
{
    if (size == 0)
        return;
    // to_chars writes no terminator, so one byte is held back for it. A value of 0.5 gives "0.50"
    // and needs a size of 5; with 4 the conversion fails and the text becomes empty, not cut
    // short.
    auto [end, error] = std::to_chars(text, text + size - 1, value, std::chars_format::fixed, 2);
    *(error == std::errc() ? end : text) = 0;
}

void CParamDisplay::draw(CDrawContext* context)
{
    if (style & kNoDrawStyle)
    {
        setDirty(false);
        return;
    }
    char text[256];
    valueToText(text, sizeof text);
    drawBack(context);
    drawText(context, text);
    setDirty(false);
}

void CParamDisplay::drawBack(CDrawContext* context)
{
    if (background)
        background->draw(context, size, backOffset);
    else if (!textTransparencyEnabled)
    {
        context->setFillColor(backColor);
        context->drawRect(size, kDrawFilled);
    }
    // The 3D edges replace the plain frame, even with kNoFrame set, and k3DIn wins when both bits
    // are on.
    if (style & (k3DIn | k3DOut))
    {
        // Light and dark edges: sunken for 3DIn, raised for 3DOut.
        const CColor light = kWhiteCColor, dark = kBlackCColor;
        context->setLineWidth(1);
        context->setFrameColor((style & k3DIn) ? dark : light);
        context->drawLine(CPoint(size.left, size.bottom - 1), CPoint(size.left, size.top));
        context->drawLine(CPoint(size.left, size.top), CPoint(size.right - 1, size.top));
        context->setFrameColor((style & k3DIn) ? light : dark);
        // Right and bottom lie just outside the rectangle: for a width of 100 from 0, this line is
        // at x = 99.
        context->drawLine(CPoint(size.right - 1, size.top), CPoint(size.right - 1, size.bottom - 1));
        context->drawLine(CPoint(size.right - 1, size.bottom - 1), CPoint(size.left, size.bottom - 1));
    }
    else if (!(style & kNoFrame))
    {
        context->setLineWidth(1);
        context->setFrameColor(frameColor);
        context->drawRect(size, kDrawStroked);
    }
}

void CParamDisplay::drawText(CDrawContext* context, const char* string)
{
    if ((style & kNoTextStyle) || !string || !*string)
        return;
    context->setFont(fontID);
    CRect textRect = size;
    textRect.inset(2, 0);
    if (style & kShadowText)
    {
        // Drawn first, so that the text covers its shadow.
        CRect shadow = textRect;
        shadow.offset(1, 1);
        context->setFontColor(shadowColor);
        context->drawString(string, shadow, horiTxtAlign, antialias);
    }
    context->setFontColor(fontColor);
    context->drawString(string, textRect, horiTxtAlign, antialias);
}
} // namespace VSTGUI
