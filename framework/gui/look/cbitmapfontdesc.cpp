/*
 * Lets the toolkit's font calls reach the glyph sheet: a point becomes a rectangle one line high,
 * which CBitmapFont fills from its top left.
 */
#include "cbitmapfontdesc.h"

#include "cdrawcontext.h"

#include <cstring>

CBitmapFontDesc::CBitmapFontDesc(const VSTGUI::CResourceDescription& description, const char* fontName)
    : CFontDesc(fontName, 0, 0), CBitmapFont(description)
{
    // Text beyond ASCII needs a font by family name; this one would only draw itself again.
    CBitmapFont::setFont(VSTGUI::kNormalFont, fallbackColour);
}

VSTGUI::CBaseObject* CBitmapFontDesc::newCopy() const
{
    // The cast picks the font side as the way to the base object, which the bitmap side leads to
    // as well.
    return static_cast<VSTGUI::CFontDesc*>(new CBitmapFontDesc(*this));
}

bool CBitmapFontDesc::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CBitmapFontDesc") == 0 || CFontDesc::isTypeOf(name) ||
           CBitmapFont::isTypeOf(name);
}

void CBitmapFontDesc::drawString(VSTGUI::CDrawContext* context, const char* string,
                                 const VSTGUI::CPoint& point, bool)
{
    // Without a fallback font, such text would be drawn in the context's current font, which may
    // be this very object, and the call would come back here.
    if (!context || !string || (checkIfUnicode(string) && !fallbackFont))
        return;
    VSTGUI::CRect rect(point.x, point.y, point.x + CBitmapFont::getStringWidth(string),
                       point.y + VSTGUI::CCoord(getLineHeight()));
    CBitmapFont::drawString(context, rect, string, VSTGUI::kLeftText, 32, 255);
}

VSTGUI::CCoord CBitmapFontDesc::getStringWidth(VSTGUI::CDrawContext*, const char* string, bool)
{
    return CBitmapFont::getStringWidth(string);
}
