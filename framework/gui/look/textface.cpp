/*
 * Draws the look of a text field in two steps and shortens text that is too long. The plate, a
 * filled background with a flat frame, has to come first, since its fill would cover what
 * drawTextFace adds: the raised or sunken edge and the text. fittedText measures with the bitmap
 * font if given one, otherwise with the font set in the context, so that must be set beforehand.
 */
#include "textface.h"

#include "cbitmapfont.h"
#include "ccontrol.h"
#include "cdrawcontext.h"
#include "stringutilities.h"

using VSTGUI::CPoint;
using VSTGUI::CRect;

void drawTextPlate(VSTGUI::CDrawContext* context, const CRect& rect, const TextFace& face)
{
    context->setFillColor(face.backColour);
    context->drawRect(rect, VSTGUI::kDrawFilled);
    // The 3D styles get no flat frame because drawTextFace draws their edge.
    if (face.style & (VSTGUI::kNoFrame | VSTGUI::k3DIn | VSTGUI::k3DOut))
        return;
    context->setFrameColor(face.frameColour);
    context->setLineWidth(1);
    context->drawRect(rect, VSTGUI::kDrawStroked);
}

void drawTextFace(VSTGUI::CDrawContext* context, const CRect& rect, const TextFace& face, const char* text)
{
    if (face.style & (VSTGUI::k3DIn | VSTGUI::k3DOut))
    {
        CRect r = rect;
        r.top += 1;
        r.right -= 1;
        // Sunken and raised differ only in which colour goes to the left and top lines and which
        // to the right and bottom. If both styles are set, sunken wins.
        const bool in = face.style & VSTGUI::k3DIn;
        context->setLineWidth(1);
        context->setFrameColor(in ? face.backColour : face.frameColour);
        context->drawLine(CPoint(r.left, r.bottom), CPoint(r.left, r.top));
        context->drawLine(CPoint(r.left, r.top), CPoint(r.right, r.top));
        context->setFrameColor(in ? face.frameColour : face.backColour);
        context->drawLine(CPoint(r.right, r.top), CPoint(r.right, r.bottom));
        context->drawLine(CPoint(r.right, r.bottom), CPoint(r.left, r.bottom));
    }
    // Leaving before the clip is pushed keeps push and pop in balance.
    if ((face.style & VSTGUI::kNoTextStyle) || !text || !*text)
        return;
    CRect textRect(rect.left + face.inset.left, rect.top + face.inset.top, rect.right - face.inset.right,
                   rect.bottom - face.inset.bottom);
    context->pushClipRect(textRect);
    // A bitmap font takes precedence; the face's font, font colour and shadow are then not used.
    if (face.bitmapFont)
        face.bitmapFont->drawString(context, textRect, text, face.horizontal, face.vertical, 255);
    else
    {
        if (face.font)
            context->setFont(face.font);
        // The shadow goes first, one pixel right and down, so that the text lies on top of it.
        if (face.style & VSTGUI::kShadowText)
        {
            CRect shadow = textRect;
            shadow.offset(1, 1);
            context->setFontColor(face.shadowColour);
            context->drawString(text, shadow, face.horizontal, true);
        }
        context->setFontColor(face.fontColour);
        context->drawString(text, textRect, face.horizontal, true);
    }
    context->popClipRect();
}

std::string fittedText(VSTGUI::CDrawContext* context, CBitmapFont* font, const std::string& text,
                       VSTGUI::CCoord width)
{
    auto widthOf = [&](const std::string& shown)
    { return font ? font->getDrawnWidth(context, shown.c_str()) : context->getStringWidth(shown.c_str()); };
    if (text.empty() || widthOf(text) <= width)
        return text;
    // Plain ASCII text on a bitmap font gets three dots, because the single ellipsis character has
    // bytes above 0x80 and would send the whole string to the fallback font.
    const std::string ellipsis = font && !checkIfUnicode(text.c_str()) ? "..." : "\xE2\x80\xA6";
    for (size_t bytes = text.size(); bytes-- > 0;)
    {
        std::string cut = cutName(text, bytes);
        // Going on from the length cutName really kept avoids trying the same cut again.
        bytes = cut.size();
        // Spaces before the ellipsis are dropped, so "Low Pass" cut after four bytes is tried as
        // "Low" plus the ellipsis.
        while (!cut.empty() && cut.back() == ' ')
            cut.pop_back();
        if (!cut.empty() && widthOf(cut + ellipsis) <= width)
            return cut + ellipsis;
    }
    // When not even one character fits, the ellipsis is returned alone, even if it is wider than
    // the width.
    return ellipsis;
}
