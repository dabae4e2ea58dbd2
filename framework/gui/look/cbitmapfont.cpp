/*
 * Measures and draws text with glyphs cut from an image. checkBitmap scans the sheet for marker
 * pixels and fills the glyph table and line height, which measuring and drawing then rely on, so
 * it has to run before text is shown. Text with a byte from 0x80 on bypasses the table and goes
 * through the context with the fallback font. The fallback font is reference counted, and each
 * bitmap font holds its own reference.
 */
#include "cbitmapfont.h"

#include "cdrawcontext.h"
#include "cfontdesc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using VSTGUI::CCoord;
using VSTGUI::CPoint;
using VSTGUI::CRect;

bool checkIfUnicode(const char* text)
{
    // The cast matters where char is signed: there a byte such as 0xC3 would be negative and never
    // reach 0x80. Null and empty text give false.
    for (; text && *text; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80)
            return true;
    return false;
}

CBitmapFont::CBitmapFont(const VSTGUI::CResourceDescription& description) : CBitmap(description) {}

CBitmapFont::CBitmapFont(const CBitmapFont& other)
    : CBitmap(other), markerColour(other.markerColour), firstCharacter(other.firstCharacter),
      glyphCount(other.glyphCount), lineHeight(other.lineHeight), glyphs(other.glyphs),
      fallbackFont(other.fallbackFont), fallbackColour(other.fallbackColour)
{
    // The pointer was copied as it is, so the copy needs a reference of its own; otherwise both
    // destructors would give back the same one.
    if (fallbackFont)
        fallbackFont->remember();
}

CBitmapFont::~CBitmapFont()
{
    if (fallbackFont)
        fallbackFont->forget();
}

void CBitmapFont::setFont(VSTGUI::CFontDesc* font, VSTGUI::CColor colour)
{
    // The new font is taken before the old one is released. If the same font is set again and this
    // holds its last reference, the other order would destroy it first.
    if (font)
        font->remember();
    if (fallbackFont)
        fallbackFont->forget();
    fallbackFont = font;
    fallbackColour = colour;
}

bool CBitmapFont::isMarker(const VSTGUI::CColor& colour)
{
    // The limits leave room for slightly altered colours: (10, 245, 5) at full alpha is a marker,
    // while (0, 239, 0) is not.
    return colour.green >= 240 && colour.red <= 14 && colour.blue <= 14 && colour.alpha == 255;
}

VSTGUI::CColor CBitmapFont::getPoint(VSTGUI::COffscreenContext* offscreen, const CPoint& point)
{
    // Black is no marker, so a search without a context finds nothing.
    if (!offscreen)
        return VSTGUI::kBlackCColor;
    return offscreen->getPixel(int32_t(std::trunc(point.x)), int32_t(std::trunc(point.y)));
}

bool CBitmapFont::searchWidthPixel(VSTGUI::COffscreenContext* offscreen, CPoint& point, long rows)
{
    const long width = long(getWidth());
    const long height = long(getHeight());
    const long top = long(std::trunc(point.y));
    long limit = top + rows;
    // The search stops before the last row of the image, which is therefore never looked at. On a
    // 20-row sheet a search from row 15 over 10 rows covers rows 15 to 18. When nothing is found,
    // point stays unchanged.
    if (height <= limit)
        limit = height - 1;
    if (limit <= top)
        return false;
    for (long y = top; y < limit; ++y)
    {
        for (long x = y == top ? long(std::trunc(point.x)) : 0; x < width; ++x)
        {
            if (isMarker(getPoint(offscreen, CPoint(CCoord(x), CCoord(y)))))
            {
                point = CPoint(CCoord(x), CCoord(y));
                return true;
            }
        }
    }
    return false;
}

// Chooses between the two sheet layouts. The strip values are set first and stay if row 0 has no
// marker; otherwise the glyph table is rebuilt from scratch, so the scan can be repeated for
// another frame.
void CBitmapFont::checkBitmap(VSTGUI::CFrame*)
{
    const CCoord width = getWidth();
    const CCoord height = getHeight();
    glyphCount = kGlyphs;
    // The strip layout's line height; never negative for sheets under 192 rows.
    lineHeight = std::max(0L, long(height / kGlyphs) - 2);
    if (width <= 0 || height <= 0)
        return;
    VSTGUI::COffscreenContext offscreen(width, height);
    draw(&offscreen, CRect(0, 0, width, height), CPoint(), 1.f);

    CPoint first(0, 0);
    if (!searchWidthPixel(&offscreen, first, 1))
        return;
    const long y1 = long(first.y);
    CPoint second(0, CCoord(y1 + 1));
    // The search for the second line's marker covers at least 20 rows, or 0.3 percent of the pixel
    // count if that is more: about 90 rows for a sheet of 300 by 100.
    const long rows = std::max(20L, long(std::trunc(height * 0.003 * width)));
    if (searchWidthPixel(&offscreen, second, rows))
        lineHeight = long(second.y) - y1 - 2;
    else
        // A sheet of one line: without this its strip line height (negative for small
        // sheets) would make the scan below step backwards or stand still.
        lineHeight = long(height) - y1 - 2;
    lineHeight = std::max(0L, lineHeight);

    glyphs.clear();
    glyphCount = 0;
    // Adding the two rows back lands on the next marker row: with a line height of 12 the scan
    // visits rows 0, 14, 28 and so on.
    const long step = std::max(1L, lineHeight + 2);
    for (long y = 0; y < long(height); y += step)
    {
        CPoint marker(0, CCoord(y));
        long previous = 0;
        while (searchWidthPixel(&offscreen, marker, 1) && long(marker.y) == y)
        {
            const long x = long(marker.x);
            // A glyph runs from just after the previous marker up to and including its own
            // marker's column. Markers at columns 7 and 12 give the spans 0 to 8 and 8 to 13, so
            // widths of 8 and 5. The top is one row down to leave out the marker row.
            glyphs.push_back(CBitmapChar{double(previous), double(y + 1), double(x + 1), double(y + 1 + lineHeight)});
            ++glyphCount;
            previous = x + 1;
            marker = CPoint(CCoord(x + 1), CCoord(y));
            if (previous >= long(width))
                break;
        }
    }
}

CCoord CBitmapFont::getStringWidth(const char* text)
{
    if (!text)
        return 0;
    // A table that does not match the count means the strip layout, where each character is as
    // wide as the image.
    if (long(glyphs.size()) != glyphCount)
        return getWidth() * CCoord(std::strlen(text));
    CCoord width = 0;
    for (; *text; ++text)
    {
        const long index = long(static_cast<unsigned char>(*text)) - firstCharacter;
        if (index >= 0 && index < glyphCount)
            width += glyphs[size_t(index)].right - glyphs[size_t(index)].left;
    }
    return width;
}

CCoord CBitmapFont::getDrawnWidth(VSTGUI::CDrawContext* context, const char* text)
{
    if (!text || !context || !checkIfUnicode(text))
        return getStringWidth(text);
    if (!fallbackFont)
        return context->getStringWidth(text);
    // Measuring goes by the context's current font, so the fallback font is put in for the call
    // and the old one restored after it.
    const VSTGUI::CFontDesc oldFont = context->getFont();
    context->setFont(fallbackFont);
    const CCoord width = context->getStringWidth(text);
    context->setFont(&oldFont);
    return width;
}

void CBitmapFont::drawString(VSTGUI::CDrawContext* context, CRect& rect, const char* text,
                             VSTGUI::CHoriTxtAlign horizontal, long vertical, unsigned char alpha)
{
    (void)alpha;
    if (!text || !context)
        return;
    const bool fallback = checkIfUnicode(text);
    const VSTGUI::CFontDesc oldFont = context->getFont();
    const VSTGUI::CColor oldColour = context->getFontColor();
    CCoord width = 0;
    if (fallback)
    {
        if (fallbackFont)
        {
            context->setFont(fallbackFont);
            context->setFontColor(fallbackColour);
        }
        width = context->getStringWidth(text);
    }
    else
        width = getStringWidth(text);

    // Places the line in rect. For sheet glyphs 35 wide in a rect from 10 to 110, right alignment
    // starts at 75 and centring at 60 - 17 = 43. Vertically, 64 puts the line at the bottom and 32
    // at the top, while other values centre it: height 20 and line height 11 give an offset of 10
    // - 6 = 4.
    CRect t = rect;
    if (horizontal == VSTGUI::kRightText)
        t.left = rect.right - std::trunc(width);
    else if (horizontal == VSTGUI::kCenterText)
        t.left = std::trunc(rect.left + (rect.right - rect.left) / 2) - std::trunc(width / 2);
    if (vertical == 64)
        t.top = std::trunc(rect.bottom) - CCoord(lineHeight);
    else if (vertical != 32)
        t.top = std::trunc(rect.top) + std::trunc((rect.bottom - rect.top) / 2) - CCoord((lineHeight + 1) / 2);
    t.bottom = t.top + CCoord(lineHeight);

    context->pushClipRect(rect);
    if (fallback)
    {
        context->drawString(text, t, horizontal, true);
        // The context's own font and colour come back for whoever draws next.
        context->setFont(&oldFont);
        context->setFontColor(oldColour);
    }
    else
    {
        CCoord x = t.left;
        for (; *text; ++text)
        {
            const long index = long(static_cast<unsigned char>(*text)) - firstCharacter;
            // A character outside the sheet draws nothing and takes no room, in step with
            // getStringWidth.
            if (index < 0 || index >= glyphCount)
                continue;
            CPoint source;
            CCoord w = 0;
            if (size_t(index) < glyphs.size())
            {
                const CBitmapChar& glyph = glyphs[size_t(index)];
                source = CPoint(glyph.left, glyph.top);
                w = glyph.right - glyph.left;
            }
            else
            {
                source = CPoint(0, CCoord(index * lineHeight));
                w = getWidth();
            }
            CRect destination(x, t.top, x + w, t.top + CCoord(lineHeight));
            CRect clipped = destination;
            clipped.bound(rect);
            if (!clipped.isEmpty())
            {
                // What was clipped off the left or top is skipped in the sheet too. A glyph
                // starting at 5 in a rect starting at 8 is read 3 columns further in; without this
                // it would shift instead of being cut.
                source.x += clipped.left - destination.left;
                source.y += clipped.top - destination.top;
                draw(context, clipped, source, 1.f);
            }
            // The position advances even for a glyph clipped away entirely, so the later ones keep
            // their places.
            x += w;
        }
    }
    context->popClipRect();
}
