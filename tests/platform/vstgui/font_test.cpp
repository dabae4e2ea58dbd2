#include "printers.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

namespace
{
using namespace VSTGUI;

// The darkest column with ink in a row band, scanning from one side.
int32 firstInkColumn(COffscreenContext& image, int32 top, int32 bottom, bool fromRight)
{
    const int32 width = int32(image.getWidth());
    for (int32 i = 0; i < width; ++i)
    {
        const int32 x = fromRight ? width - 1 - i : i;
        for (int32 y = top; y < bottom; ++y)
            if (image.getPixel(x, y).red < 128)
                return x;
    }
    return -1;
}

TEST(FontTest, StockFontsShareOneFamilyInGrowingSizes)
{
    const CFontRef sizes[] = {kNormalFontVerySmall, kNormalFontSmaller, kNormalFontSmall,
                              kNormalFont,          kNormalFontBig,     kNormalFontVeryBig};
    COffscreenContext context(1, 1);
    CCoord lastWidth = 0;
    for (CFontRef font : sizes)
    {
        EXPECT_STREQ(font->getName(), kNormalFont->getName());
        context.setFont(font);
        const CCoord width = context.getStringWidth("Morva");
        EXPECT_GT(width, lastWidth) << font->getSize();
        lastWidth = width;
        IPlatformFont* platform = font->getPlatformFont();
        EXPECT_GT(platform->getAscent(), platform->getCapHeight());
        EXPECT_GT(platform->getCapHeight(), font->getSize() / 2);
        EXPECT_GT(platform->getDescent(), 0);
    }
    EXPECT_EQ(kNormalFont->getSize(), 12);
}

TEST(FontTest, AnUnknownFamilyFallsBackToAnInstalledOne)
{
    COffscreenContext context(1, 1);
    CFontDesc font("No Such Family Anywhere", 12);
    context.setFont(&font);
    EXPECT_GT(context.getStringWidth("Morva"), 10);
}

TEST(FontTest, DrawnTextFollowsItsAlignmentAndStaysInItsRectangle)
{
    COffscreenContext image(120, 20);
    image.clear(kWhiteCColor);
    image.setFont(kNormalFont);
    image.setFontColor(kBlackCColor);
    const CCoord width = image.getStringWidth("Wide text");
    image.drawString("Wide text", CRect(0, 0, 120, 20), kRightText);
    const int32 right = firstInkColumn(image, 0, 20, true);
    const int32 left = firstInkColumn(image, 0, 20, false);
    EXPECT_GE(right, 115);
    EXPECT_NEAR(left, 120 - width, 2);

    image.clear(kWhiteCColor);
    image.drawString("Wide text that does not fit", CRect(10, 0, 40, 20), kLeftText);
    EXPECT_NEAR(firstInkColumn(image, 0, 20, false), 10, 1);
    EXPECT_LT(firstInkColumn(image, 0, 20, true), 40);
}
} // namespace
