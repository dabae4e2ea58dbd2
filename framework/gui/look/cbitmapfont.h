#pragma once

#include "cbitmap.h"

#include <vector>

namespace VSTGUI
{
class CDrawContext;
class CFontDesc;
class CFrame;
class COffscreenContext;
} // namespace VSTGUI

// One glyph's rectangle in the sheet.
struct CBitmapChar
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// A font drawn from a glyph sheet: the printable ASCII characters from the space on, in lines
// of glyphs. Each line starts with a marker row holding a marker pixel (pure green) at the last
// column of each of its glyphs; the glyphs fill the line-height rows below it, and one spare
// row follows. A sheet without a marker in its first row holds 96 glyphs stacked as strips as
// wide as the image. Text with bytes from 0x80 on is drawn with the fallback font instead.
class CBitmapFont : public VSTGUI::CBitmap
{
public:
    static constexpr long kGlyphs = 96;

    explicit CBitmapFont(const VSTGUI::CResourceDescription& description);
    CBitmapFont(const CBitmapFont& other);
    ~CBitmapFont() override;

    // Holds a reference on the font.
    virtual void setFont(VSTGUI::CFontDesc* font, VSTGUI::CColor colour);
    virtual VSTGUI::CCoord getStringWidth(const char* text);
    // The width drawString gives the text: the sheet's glyphs, or the fallback font's (the
    // context's own without one) for text beyond the sheet. The context is left as it was.
    VSTGUI::CCoord getDrawnWidth(VSTGUI::CDrawContext* context, const char* text);
    virtual void drawString(VSTGUI::CDrawContext* context, VSTGUI::CRect& rect, const char* text,
                            VSTGUI::CHoriTxtAlign horizontal, long vertical, unsigned char alpha);
    // Finds the glyphs of the sheet.
    virtual void checkBitmap(VSTGUI::CFrame* frame);
    // The first marker from `point` on over `rows` rows (the first from point.x, the others
    // from column 0); point becomes its place.
    virtual bool searchWidthPixel(VSTGUI::COffscreenContext* offscreen, VSTGUI::CPoint& point, long rows);
    virtual VSTGUI::CColor getPoint(VSTGUI::COffscreenContext* offscreen, const VSTGUI::CPoint& point);

    long getGlyphCount() const { return glyphCount; }
    long getLineHeight() const { return lineHeight; }
    const std::vector<CBitmapChar>& getGlyphs() const { return glyphs; }

    CLASS_METHODS(CBitmapFont, CBitmap)

protected:
    static bool isMarker(const VSTGUI::CColor& colour);

    VSTGUI::CColor markerColour{0, 255, 0, 255};
    long firstCharacter = 32;
    long glyphCount = kGlyphs;
    long lineHeight = 0;
    std::vector<CBitmapChar> glyphs;
    VSTGUI::CFontDesc* fallbackFont = nullptr;
    VSTGUI::CColor fallbackColour = VSTGUI::kWhiteCColor;
};

// Whether the text holds a byte of 0x80 or above.
bool checkIfUnicode(const char* text);
