#include "ctiledbitmap.h"
#include "cviewcontainer.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace gui_test
{
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
// Nine 10 x 10 squares, one colour each, with a black marker pixel at each square's top left.
std::vector<uint8_t> nineSquares()
{
    COffscreenContext image(30, 30);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const uint8_t k = uint8_t(20 + 25 * (row * 3 + column));
            image.setFillColor(CColor{k, uint8_t(255 - k), 128, 255});
            image.drawRect(CRect(column * 10, row * 10, column * 10 + 10, row * 10 + 10), kDrawFilled);
            image.setFillColor(kBlackCColor);
            image.drawRect(CRect(column * 10, row * 10, column * 10 + 1, row * 10 + 1), kDrawFilled);
        }
    return harness::pngOf(image);
}

CColor squareColour(int row, int column)
{
    const uint8_t k = uint8_t(20 + 25 * (row * 3 + column));
    return CColor{k, uint8_t(255 - k), 128, 255};
}

// Which square of the source a pixel of the destination shows: row and column of its part
// and whether it is a marker.
struct Probe
{
    int x, y;
    int row, column;
    bool marker;
};
} // namespace

TEST(TiledBitmap, NinePartsRepeatWithoutStretching)
{
    harness::MemoryResources resources;
    resources.add("tiles.png", nineSquares());
    CTiledBitmap bitmap("tiles.png");
    ASSERT_TRUE(bitmap.isLoaded());
    bitmap.setTiled(true);
    bitmap.setTileRect(CAbsRect{10, 10, 10, 10});

    COffscreenContext target(100, 50);
    target.clear(kWhiteCColor);
    bitmap.draw(&target, CRect(0, 0, 100, 50));

    // Corners once; the top and bottom edges every 10 px across 80 px; the sides every 10 px
    // down 30 px; the centre 8 x 3 times. A marker stays one pixel wide.
    const Probe probes[] = {
        {0, 0, 0, 0, true},    {5, 5, 0, 0, false},   {90, 0, 0, 2, true},  {99, 9, 0, 2, false},
        {0, 40, 2, 0, true},   {90, 40, 2, 2, true},  {10, 0, 0, 1, true},  {20, 0, 0, 1, true},
        {80, 0, 0, 1, true},   {81, 0, 0, 1, false},  {85, 5, 0, 1, false}, {30, 40, 2, 1, true},
        {0, 10, 1, 0, true},   {0, 20, 1, 0, true},   {0, 30, 1, 0, true},  {95, 35, 1, 2, false},
        {90, 30, 1, 2, true},  {10, 10, 1, 1, true},  {80, 30, 1, 1, true}, {11, 10, 1, 1, false},
        {89, 39, 1, 1, false},
    };
    for (const Probe& probe : probes)
    {
        SCOPED_TRACE(testing::Message() << "pixel " << probe.x << ", " << probe.y);
        const CColor expected = probe.marker ? kBlackCColor : squareColour(probe.row, probe.column);
        EXPECT_EQ(target.getPixel(probe.x, probe.y), expected);
    }
}

TEST(TiledBitmap, UntiledDrawsWithTheOffset)
{
    harness::MemoryResources resources;
    resources.add("tiles.png", nineSquares());
    CTiledBitmap bitmap("tiles.png");
    COffscreenContext target(30, 30);
    target.clear(kWhiteCColor);
    bitmap.draw(&target, CRect(0, 0, 10, 10), CPoint(10, 20));
    EXPECT_EQ(target.getPixel(0, 0), kBlackCColor);
    EXPECT_EQ(target.getPixel(5, 5), squareColour(2, 1));
    EXPECT_EQ(target.getPixel(15, 5), kWhiteCColor);
}

TEST(TiledBitmap, AContainerRedrawnInPartShowsWhatItsWholeDrawShows)
{
    harness::MemoryResources resources;
    resources.add("tiles.png", nineSquares());
    CTiledBitmap bitmap("tiles.png");
    bitmap.setTiled(true);
    bitmap.setTileRect(CAbsRect{10, 10, 10, 10});
    CViewContainer container(CRect(5, 5, 105, 55), nullptr, &bitmap);
    COffscreenContext whole(110, 60);
    whole.clear(kWhiteCColor);
    container.drawRect(&whole, container.getViewSize());
    // A control's area inside the panel, away from its edges, as a hover redraws it.
    const CRect part(37, 23, 61, 41);
    COffscreenContext partial(110, 60);
    partial.clear(kWhiteCColor);
    container.drawRect(&partial, part);
    for (int y = int(part.top); y < int(part.bottom); ++y)
        for (int x = int(part.left); x < int(part.right); ++x)
            ASSERT_EQ(partial.getPixel(x, y), whole.getPixel(x, y)) << "pixel " << x << ", " << y;
}

TEST(TiledBitmap, LargeMarginsGiveNoNegativeParts)
{
    CTiledBitmap bitmap(CResourceDescription("none.png"));
    CRect parts[9];
    bitmap.calcTileRects(CRect(0, 0, 30, 30), CAbsRect{20, 20, 20, 20}, parts);
    const CRect expected[9] = {
        {0, 0, 10, 10},  {10, 0, 20, 10},  {20, 0, 30, 10},  {0, 10, 10, 20},  {10, 10, 20, 20},
        {20, 10, 30, 20}, {0, 20, 10, 30}, {10, 20, 20, 30}, {20, 20, 30, 30},
    };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(parts[i], expected[i]) << "part " << i;

    // Margins wider than the whole rectangle still keep every part's edges in order.
    bitmap.calcTileRects(CRect(0, 0, 30, 30), CAbsRect{50, 0, 50, 0}, parts);
    for (const CRect& part : parts)
    {
        EXPECT_LE(part.left, part.right);
        EXPECT_LE(part.top, part.bottom);
    }
}
} // namespace gui_test
