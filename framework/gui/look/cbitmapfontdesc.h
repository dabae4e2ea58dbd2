#pragma once

#include "cbitmapfont.h"
#include "cfontdesc.h"

// A toolkit font that draws through a bitmap font, so any view that takes a font can show
// the glyph sheet. One reference count serves all its faces.
class CBitmapFontDesc : public VSTGUI::CFontDesc,
                        public VSTGUI::IPlatformFont,
                        public VSTGUI::IFontPainter,
                        public CBitmapFont
{
public:
    CBitmapFontDesc(const VSTGUI::CResourceDescription& description, const char* fontName);

    void remember() override { CFontDesc::remember(); }
    void forget() override { CFontDesc::forget(); }
    bool isTypeOf(const char* name) const override;
    VSTGUI::CBaseObject* newCopy() const override;

    // The font's faces are the object itself.
    VSTGUI::IPlatformFont* getPlatformFont() override { return this; }
    VSTGUI::IFontPainter* getFontPainter() { return this; }
    VSTGUI::IFontPainter* getPainter() override { return this; }
    double getAscent() const override { return 0; }
    double getDescent() const override { return 0; }
    double getLeading() const override { return 0; }
    double getCapHeight() const override { return 0; }

    // Left-aligned from the point, the line's top at point.y.
    void drawString(VSTGUI::CDrawContext* context, const char* string, const VSTGUI::CPoint& point,
                    bool antialias = true) override;
    VSTGUI::CCoord getStringWidth(VSTGUI::CDrawContext* context, const char* string,
                                  bool antialias = true) override;
    using CBitmapFont::drawString;
    using CBitmapFont::getStringWidth;
};
