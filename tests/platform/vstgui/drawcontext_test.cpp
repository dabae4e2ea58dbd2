#include "cdrawcontext.h"
#include "cbitmap.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using namespace VSTGUI;

struct Forget
{
    void operator()(CBaseObject* object) const { object->forget(); }
};
using Offscreen = std::unique_ptr<COffscreenContext, Forget>;

Offscreen makeImage(int width = 40, int height = 30)
{
    Offscreen image(COffscreenContext::create(nullptr, width, height));
    image->clear(kWhiteCColor);
    return image;
}

// Columns holding any non-white pixel, as [first, last]; {-1, -1} when none.
std::pair<int, int> inkColumns(const COffscreenContext& image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixel(x, y) != kWhiteCColor)
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST(CDrawContextTest, FilledAndStrokedRectanglesCoverExactPixels)
{
    auto image = makeImage();
    image->setFillColor(kRedCColor);
    image->drawRect(CRect(2, 3, 10, 8), kDrawFilled);
    image->setFrameColor(kBlueCColor);
    image->drawRect(CRect(20, 5, 30, 15), kDrawStroked);

    struct Probe
    {
        int x, y;
        CColor expected;
    };
    const Probe probes[] = {
        {2, 3, kRedCColor},     {9, 7, kRedCColor},     {10, 7, kWhiteCColor}, {1, 3, kWhiteCColor},
        {20, 5, kBlueCColor},   {29, 14, kBlueCColor},  {25, 5, kBlueCColor},  {25, 10, kWhiteCColor},
        {30, 10, kWhiteCColor}, {25, 15, kWhiteCColor},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(image->getPixel(p.x, p.y), p.expected) << p.x << "," << p.y;
    EXPECT_EQ(image->getPixel(-1, 0), kTransparentCColor);
    EXPECT_EQ(image->getPixel(40, 0), kTransparentCColor);
}

TEST(CDrawContextTest, LinesFollowOffsetAndLineWidth)
{
    auto image = makeImage();
    image->setOffset(CPoint(5, 5));
    image->setFrameColor(kBlackCColor);
    image->drawLine(CPoint(0, 0), CPoint(20, 0));
    image->setLineWidth(3);
    image->moveTo(CPoint(0, 10));
    image->lineTo(CPoint(20, 10));

    EXPECT_EQ(image->getPixel(10, 5), kBlackCColor);
    EXPECT_EQ(image->getPixel(10, 4), kWhiteCColor);
    EXPECT_EQ(image->getPixel(10, 6), kWhiteCColor);
    for (int y = 14; y <= 16; ++y)
        EXPECT_EQ(image->getPixel(10, y), kBlackCColor) << y;
    EXPECT_EQ(image->getPixel(10, 17), kWhiteCColor);
}

TEST(CDrawContextTest, ClipRectanglesNestAndRestore)
{
    auto image = makeImage();
    image->setFillColor(kGreenCColor);
    image->pushClipRect(CRect(0, 0, 20, 30));
    image->pushClipRect(CRect(10, 0, 40, 10));
    CRect clip;
    EXPECT_EQ(image->getClipRect(clip), CRect(10, 0, 20, 10));
    image->drawRect(CRect(0, 0, 40, 30), kDrawFilled);
    image->popClipRect();
    EXPECT_EQ(image->getClipRect(clip), CRect(0, 0, 20, 30));
    image->popClipRect();
    EXPECT_EQ(image->getClipRect(clip), CRect(0, 0, 40, 30));

    EXPECT_EQ(image->getPixel(15, 5), kGreenCColor);
    EXPECT_EQ(image->getPixel(5, 5), kWhiteCColor);
    EXPECT_EQ(image->getPixel(25, 5), kWhiteCColor);
    EXPECT_EQ(image->getPixel(15, 15), kWhiteCColor);

    // Clip rectangles are given in the current offset's coordinates.
    image->setOffset(CPoint(10, 10));
    image->setClipRect(CRect(0, 0, 5, 5));
    image->setOffset(CPoint());
    EXPECT_EQ(image->getClipRect(clip), CRect(10, 10, 15, 15));
}

TEST(CDrawContextTest, StringsAlignInsideTheirRectangle)
{
    const CFontDesc font("sans-serif", 12);
    struct Case
    {
        CHoriTxtAlign align;
        int minFirst, maxLast;
    };
    const Case cases[] = {{kLeftText, 0, 60}, {kCenterText, 60, 140}, {kRightText, 140, 199}};
    for (const Case& c : cases)
    {
        auto image = makeImage(200, 20);
        image->setFont(&font);
        image->setFontColor(kBlackCColor);
        const CCoord width = image->getStringWidth("Wave");
        ASSERT_GT(width, 10);
        ASSERT_LT(width, 60);
        image->drawString("Wave", CRect(0, 0, 200, 20), c.align, false);
        const auto [first, last] = inkColumns(*image);
        EXPECT_GE(first, c.minFirst) << c.align;
        EXPECT_LE(last, c.maxLast) << c.align;
        EXPECT_LE(last - first + 1, width + 2) << c.align;
    }
}

TEST(CDrawContextTest, StringWidthGrowsWithTextAndStringsClipToTheirRectangle)
{
    auto image = makeImage(100, 20);
    EXPECT_EQ(image->getStringWidth(""), 0);
    EXPECT_LT(image->getStringWidth("ab"), image->getStringWidth("abcd"));
    image->setFontColor(kBlackCColor);
    image->drawString("WWWWWWWWWWWW", CRect(0, 0, 20, 20), kLeftText, false);
    EXPECT_LE(inkColumns(*image).second, 19);
}

TEST(COffscreenContextTest, CopiesAPartIntoAnotherContext)
{
    auto source = makeImage(10, 10);
    source->setFillColor(kRedCColor);
    source->drawRect(CRect(5, 5, 10, 10), kDrawFilled);
    auto target = makeImage(20, 20);
    target->setOffset(CPoint(2, 2));
    source->copyFrom(target.get(), CRect(0, 0, 5, 5), CPoint(5, 5));

    EXPECT_EQ(target->getPixel(2, 2), kRedCColor);
    EXPECT_EQ(target->getPixel(6, 6), kRedCColor);
    EXPECT_EQ(target->getPixel(7, 7), kWhiteCColor);
    EXPECT_EQ(target->getPixel(1, 1), kWhiteCColor);
    EXPECT_EQ(COffscreenContext::create(nullptr, 0, 10), nullptr);
}

TEST(CDrawContextTest, TranslucentColoursAndGlobalAlphaBlend)
{
    auto image = makeImage(10, 10);
    image->setFillColor(CColor{0, 0, 0, 255});
    image->setGlobalAlpha(0.5f);
    image->drawRect(CRect(0, 0, 10, 10), kDrawFilled);
    const CColor pixel = image->getPixel(5, 5);
    EXPECT_NEAR(pixel.red, 128, 2);
    EXPECT_EQ(pixel.alpha, 255);
}
// Lines shift odd widths onto pixel centres themselves; polygons go exactly where their
// points lie, so a caller adding its own half pixel lands on whole pixels, not between them.
TEST(CDrawContextTest, OddWidthLinesShiftHalfAPixelAndPolygonsDoNot)
{
    auto image = makeImage();
    image->setFrameColor(kBlackCColor);
    image->setDrawMode(kAntiAliasing);
    image->drawLine(CPoint(2, 5), CPoint(30, 5));
    image->drawPolygon({CPoint(2.5, 10.5), CPoint(30.5, 10.5), CPoint(30.5, 20.5)});
    struct Probe
    {
        int x, y;
        CColor expected;
    } probes[] = {
        {10, 5, kBlackCColor},  {10, 4, kWhiteCColor},  {10, 6, kWhiteCColor},
        {10, 10, kBlackCColor}, {10, 9, kWhiteCColor},  {10, 11, kWhiteCColor},
        {30, 15, kBlackCColor}, {29, 15, kWhiteCColor}, {31, 15, kWhiteCColor},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(image->getPixel(p.x, p.y), p.expected) << p.x << "," << p.y;
}

// A context lives across passes, so what the last view drew in another mode must not reach
// the edges at fractions of a pixel of a clip or a picture drawn in this one.
TEST(CDrawContextTest, FractionalEdgesFollowTheModeWhateverWasDrawnBefore)
{
    auto red = makeImage(10, 10);
    red->clear(kRedCColor);
    auto picture = [&](CDrawMode mode, CDrawMode before)
    {
        auto image = makeImage(12, 12);
        image->setDrawMode(before);
        image->drawRect(CRect(0, 0, 12, 12), kDrawFilled);
        image->clear(kWhiteCColor);
        image->setDrawMode(mode);
        red->getBitmap()->draw(image.get(), CRect(1, 1.5, 5, 10.5), CPoint(1, 1.5));
        image->pushClipRect(CRect(6, 1.5, 11, 10.5));
        image->setFillColor(kRedCColor);
        image->drawRect(CRect(0, 0, 12, 12), kDrawFilled);
        image->popClipRect();
        std::vector<CColor> pixels;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                pixels.push_back(image->getPixel(x, y));
        return pixels;
    };
    for (const CDrawMode mode : {kAntiAliasing, kAliasing})
    {
        SCOPED_TRACE(mode == kAntiAliasing ? "smooth" : "plain");
        const std::vector<CColor> fresh = picture(mode, mode);
        EXPECT_TRUE(picture(mode, mode == kAntiAliasing ? kAliasing : kAntiAliasing) == fresh)
            << "the edges followed what was drawn before";
        // The top edge, at half a pixel, shows the mode itself.
        for (const int x : {2, 8})
        {
            const CColor edge = fresh[size_t(1 * 12 + x)];
            if (mode == kAntiAliasing)
                EXPECT_TRUE(edge != kRedCColor && edge != kWhiteCColor) << x;
            else
                EXPECT_TRUE(edge == kRedCColor || edge == kWhiteCColor) << x;
        }
    }
}

TEST(COffscreenContextTest, ItsBitmapShowsWhatIsDrawnThere)
{
    const int32 live = CBitmap::getLiveCount();
    auto image = makeImage(10, 10);
    CBitmap* bitmap = image->getBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(image->getBitmap(), bitmap) << "one picture per context";
    EXPECT_EQ(bitmap->getWidth(), 10);
    image->setFillColor(kRedCColor);
    image->drawRect(CRect(0, 0, 5, 10), kDrawFilled);
    image->getBitmap();
    EXPECT_EQ(bitmap->getPixel(2, 2), kRedCColor);
    EXPECT_EQ(bitmap->getPixel(7, 2), kWhiteCColor);
    bitmap->remember();
    image.reset();
    EXPECT_EQ(bitmap->getPixel(2, 2), kRedCColor) << "a remembered picture outlives its context";
    bitmap->forget();
    EXPECT_EQ(CBitmap::getLiveCount(), live);
}
} // namespace
