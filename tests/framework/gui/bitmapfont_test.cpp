#include "cbitmapfont.h"
#include "cbitmapfontdesc.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace VSTGUI;

namespace gui_test
{
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
// Glyph i is filled with this colour, never a marker's.
CColor glyphColour(int i)
{
    return CColor{uint8_t(100 + i), uint8_t(i), 200, 255};
}

void dot(COffscreenContext& image, int x, int y, const CColor& colour)
{
    image.setFillColor(colour);
    image.drawRect(CRect(x, y, x + 1, y + 1), kDrawFilled);
}

// A sheet of `lines` lines of `perLine` glyphs, `lineHeight` rows each, glyph i `width(i)` wide.
std::vector<uint8_t> sheet(int lines, int perLine, int lineHeight, const std::function<int(int)>& width,
                           CColor marker = kGreenCColor)
{
    int sheetWidth = 1;
    for (int l = 0; l < lines; ++l)
    {
        int w = 0;
        for (int g = 0; g < perLine; ++g)
            w += width(l * perLine + g);
        sheetWidth = std::max(sheetWidth, w);
    }
    COffscreenContext image(sheetWidth, lines * (lineHeight + 2));
    image.clear(kTransparentCColor);
    for (int l = 0; l < lines; ++l)
    {
        const int y = l * (lineHeight + 2);
        int x = 0;
        for (int g = 0; g < perLine; ++g)
        {
            const int i = l * perLine + g;
            image.setFillColor(glyphColour(i));
            image.drawRect(CRect(x, y + 1, x + width(i), y + 1 + lineHeight), kDrawFilled);
            dot(image, x + width(i) - 1, y, marker);
            x += width(i);
        }
    }
    return harness::pngOf(image);
}

int glyphWidth(int i)
{
    // "A" is 37 wide; the others vary from 3 to 7.
    return i == 'A' - 32 ? 37 : 3 + i % 5;
}

class BitmapFontTest : public ::testing::Test
{
protected:
    std::unique_ptr<CBitmapFont, void (*)(CBitmapFont*)> font(const std::string& name, std::vector<uint8_t> png)
    {
        resources.add(name, std::move(png));
        auto* made = new CBitmapFont(CResourceDescription(name.c_str()));
        EXPECT_TRUE(made->isLoaded());
        made->checkBitmap(nullptr);
        return {made, [](CBitmapFont* f) { f->forget(); }};
    }
    // What drawString leaves at one point of a black 160 × 40 image.
    CColor drawnAt(CBitmapFont& f, const char* text, CRect rect, CHoriTxtAlign h, long v, CPoint probe)
    {
        COffscreenContext image(160, 40);
        image.setFillColor(kBlackCColor);
        image.drawRect(CRect(0, 0, 160, 40), kDrawFilled);
        f.drawString(&image, rect, text, h, v, 255);
        return image.getPixel(int32(probe.x), int32(probe.y));
    }

    harness::MemoryResources resources;
};
} // namespace

TEST_F(BitmapFontTest, TheAnalysisFindsEveryGlyphOfEveryLine)
{
    auto f = font("two.png", sheet(2, 48, 12, glyphWidth));
    EXPECT_EQ(f->getLineHeight(), 12);
    ASSERT_EQ(f->getGlyphCount(), 96);
    ASSERT_EQ(f->getGlyphs().size(), 96u);
    for (int i : {0, 33, 47, 48, 95})
    {
        SCOPED_TRACE(i);
        const CBitmapChar& glyph = f->getGlyphs()[size_t(i)];
        EXPECT_EQ(glyph.right - glyph.left, glyphWidth(i));
        EXPECT_EQ(glyph.top, i < 48 ? 1 : 15);
        EXPECT_EQ(glyph.bottom, i < 48 ? 13 : 27);
    }
}

TEST_F(BitmapFontTest, SheetsWithoutMarkersAreStripsAndSmallOneLineSheetsFinish)
{
    COffscreenContext strips(10, 200);
    strips.clear(kWhiteCColor);
    auto plain = font("strips.png", harness::pngOf(strips));
    EXPECT_EQ(plain->getLineHeight(), 0);
    EXPECT_TRUE(plain->getGlyphs().empty());
    EXPECT_EQ(plain->getStringWidth("ab"), 20);

    // One line, 40 rows: the scan ends, and the line is as high as the sheet allows.
    auto one = font("one.png", sheet(1, 96, 38, [](int) { return 2; }));
    EXPECT_EQ(one->getGlyphCount(), 96);
    EXPECT_EQ(one->getLineHeight(), 38);

    // Nearly green is no marker.
    for (const CColor& near : {CColor{0, 239, 0, 255}, CColor{15, 255, 0, 255}, CColor{0, 255, 0, 254}})
    {
        SCOPED_TRACE(int(near.green) * 1000 + near.red * 10 + near.alpha);
        auto f = font("near" + std::to_string(near.red) + std::to_string(near.green) + std::to_string(near.alpha),
                      sheet(2, 48, 12, glyphWidth, near));
        EXPECT_TRUE(f->getGlyphs().empty());
    }
}

TEST_F(BitmapFontTest, WidthsAddTheGlyphsOfTheTextsBytes)
{
    auto f = font("widths.png", sheet(2, 48, 12, glyphWidth));
    EXPECT_EQ(f->getStringWidth(nullptr), 0);
    EXPECT_EQ(f->getStringWidth("A~"), glyphWidth('A' - 32) + glyphWidth('~' - 32));
    EXPECT_EQ(f->getStringWidth("A\tB"), glyphWidth('A' - 32) + glyphWidth('B' - 32));
}

TEST_F(BitmapFontTest, TextIsPlacedByBothAlignmentsAndClippedToTheRectangle)
{
    auto f = font("draw.png", sheet(2, 48, 12, glyphWidth));
    const CColor a = glyphColour('A' - 32);
    // Right: 110 - 37 = 73.
    EXPECT_EQ(drawnAt(*f, "A", CRect(10, 0, 110, 40), kRightText, 32, CPoint(73, 5)), a);
    EXPECT_EQ(drawnAt(*f, "A", CRect(10, 0, 110, 40), kRightText, 32, CPoint(72, 5)), kBlackCColor);
    // Centred: 60 - 18 = 42.
    EXPECT_EQ(drawnAt(*f, "A", CRect(10, 0, 110, 40), kCenterText, 32, CPoint(42, 5)), a);
    EXPECT_EQ(drawnAt(*f, "A", CRect(10, 0, 110, 40), kCenterText, 32, CPoint(41, 5)), kBlackCColor);
    // Top from row 0, bottom ending at row 40, middle from 20 - 6 = 14.
    EXPECT_EQ(drawnAt(*f, "A", CRect(10, 0, 110, 40), kLeftText, 32, CPoint(10, 0)), a);
    EXPECT_EQ(drawnAt(*f, "A", CRect(10, 0, 110, 40), kLeftText, 32, CPoint(10, 12)), kBlackCColor);
    EXPECT_EQ(drawnAt(*f, "A", CRect(10, 0, 110, 40), kLeftText, 64, CPoint(10, 27)), kBlackCColor);
    EXPECT_EQ(drawnAt(*f, "A", CRect(10, 0, 110, 40), kLeftText, 64, CPoint(10, 28)), a);
    EXPECT_EQ(drawnAt(*f, "A", CRect(10, 0, 110, 40), kLeftText, 0, CPoint(10, 13)), kBlackCColor);
    EXPECT_EQ(drawnAt(*f, "A", CRect(10, 0, 110, 40), kLeftText, 0, CPoint(10, 14)), a);
    // A second glyph follows the first; nothing lands outside a narrow rectangle.
    EXPECT_EQ(drawnAt(*f, "AB", CRect(10, 0, 110, 40), kLeftText, 32, CPoint(47, 5)), glyphColour('B' - 32));
    EXPECT_EQ(drawnAt(*f, "AB", CRect(10, 0, 30, 40), kLeftText, 32, CPoint(30, 5)), kBlackCColor);
    EXPECT_EQ(drawnAt(*f, "AB", CRect(10, 0, 30, 40), kLeftText, 32, CPoint(29, 5)), a);
}

TEST_F(BitmapFontTest, TextBeyondASCIIIsDrawnInTheFallbackFontAndColour)
{
    auto f = font("fallback.png", sheet(2, 48, 12, glyphWidth));
    f->setFont(kNormalFont, kGreenCColor);
    EXPECT_TRUE(checkIfUnicode("caf\xc3\xa9"));
    EXPECT_FALSE(checkIfUnicode("cafe"));
    COffscreenContext image(160, 40);
    image.setFillColor(kBlackCColor);
    image.drawRect(CRect(0, 0, 160, 40), kDrawFilled);
    image.setFontColor(kRedCColor);
    CRect rect(0, 0, 160, 40);
    f->drawString(&image, rect, "\xc3\xa9\xc3\xa9\xc3\xa9", kLeftText, 0, 255);
    bool green = false, red = false;
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 40; ++y)
        {
            const CColor c = image.getPixel(x, y);
            green = green || (c.green > 100 && c.red < 50);
            red = red || (c.red > 100 && c.green < 50);
        }
    EXPECT_TRUE(green);
    EXPECT_FALSE(red);
    EXPECT_EQ(image.getFontColor(), kRedCColor) << "the context's colour comes back";
}
} // namespace gui_test

namespace gui_test
{
TEST_F(BitmapFontTest, AFontDescriptionDrawsAnyContextsTextThroughTheSheet)
{
    const int32 live = CBaseObject::getLiveObjectCount();
    resources.add("desc.png", sheet(2, 48, 12, glyphWidth));
    auto* desc = new CBitmapFontDesc(CResourceDescription("desc.png"), "Sheet");
    desc->checkBitmap(nullptr);
    EXPECT_TRUE(desc->isTypeOf("CFontDesc"));
    EXPECT_TRUE(desc->isTypeOf("CBitmapFont"));
    EXPECT_EQ(desc->getPlatformFont()->getAscent(), 0);
    EXPECT_EQ(desc->getPlatformFont()->getPainter(), static_cast<IFontPainter*>(desc));
    {
        COffscreenContext image(160, 40);
        image.setFillColor(kBlackCColor);
        image.drawRect(CRect(0, 0, 160, 40), kDrawFilled);
        image.setFont(desc);
        EXPECT_EQ(image.getStringWidth("AB"), glyphWidth('A' - 32) + glyphWidth('B' - 32));
        // The painter places the line's top at the point, left-aligned.
        image.drawString("AB", CPoint(20, 10));
        EXPECT_EQ(image.getPixel(20, 10), glyphColour('A' - 32));
        EXPECT_EQ(image.getPixel(19, 10), kBlackCColor);
        EXPECT_EQ(image.getPixel(20 + glyphWidth('A' - 32), 10), glyphColour('B' - 32));
        // Text beyond ASCII goes to the fallback font and does not come back here.
        image.drawString("caf\xc3\xa9", CRect(0, 20, 160, 40), kLeftText);
        // A font by family name given later draws as before.
        image.setFont(kNormalFont);
        EXPECT_GT(image.getStringWidth("AB"), 0);
    }
    desc->forget();
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), live);
}
} // namespace gui_test
