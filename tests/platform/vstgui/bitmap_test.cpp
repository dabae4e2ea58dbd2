/*
 * Checks how CBitmap finds, decodes, shares and draws pictures that are served from memory. The
 * fixture registers good strips beside damaged ones, and the tests load them by name or number,
 * then read pixels from the bitmap itself or from an offscreen image it was drawn into. The strips
 * stack frames of one colour, so the colour read back tells which source row was used. Bitmaps are
 * reference counted: a test must forget what it creates, because the fixture compares the live
 * count before and after.
 */
#include "printers.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::harness;

const CColor kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// The CRC-32 that PNG uses, worked out bit by bit without a table: the register starts with all
// bits set, each byte goes in lowest bit first, and the result is inverted.
uint32_t pngChecksum(const uint8_t* bytes, size_t size)
{
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
    {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

// The picture's compressed pixels overwritten, as a damaged file has them; with the chunk's
// checksum made to match, only decoding can tell.
std::vector<uint8_t> spoiledPixels(std::vector<uint8_t> png, bool matchingChecksum)
{
    static const char kPixels[] = "IDAT";
    const auto type = std::search(png.begin(), png.end(), kPixels, kPixels + 4);
    // The four length bytes sit in front of the chunk type, so a match nearer the start than that
    // cannot be a chunk and reading at[-4] would leave the buffer.
    if (type == png.end() || type - png.begin() < 4)
        return {};
    const uint8_t* at = &*type;
    // The length is stored highest byte first: bytes 0, 0, 1, 2 give 258. It counts the data
    // alone, not the type or the checksum.
    const uint32_t length = uint32_t(at[-4]) << 24 | uint32_t(at[-3]) << 16 | uint32_t(at[-2]) << 8 | at[-1];
    // The length and type stay as they were, so the file still parses as chunks. A run of 0xff
    // cannot be decompressed, since a zlib stream must name method 8 in the low four bits of its
    // first byte.
    std::fill(type + 4, type + 4 + length, uint8_t(0xff));
    if (matchingChecksum)
    {
        // The checksum covers the four type bytes and the data but not the length. It is written
        // back right after the data, highest byte first.
        const uint32_t sum = pngChecksum(&*type, length + 4);
        for (int i = 0; i < 4; ++i)
            type[4 + length + i] = uint8_t(sum >> (24 - 8 * i));
    }
    return png;
}

class BitmapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the test creates a bitmap, so TearDown compares with the count this test
        // started from.
        liveBitmaps = CBitmap::getLiveCount();
        resources.add("strip.png", filmStrip(10, 8, {kRed, kGreen, kBlue}));
        resources.add("bmp00042.png", filmStrip(4, 4, {kGreen}));
        resources.add("named", filmStrip(2, 2, {kBlue}));
        std::vector<uint8_t> truncated = filmStrip(10, 8, {kRed});
        truncated.resize(truncated.size() / 2);
        resources.add("truncated.png", truncated);
        resources.add("text.png", {'h', 'e', 'l', 'l', 'o'});
        // These two differ in the checksum alone. The first is refused when it is loaded; the
        // second loads and fails later, when its pixels are needed.
        resources.add("flipped.png", spoiledPixels(filmStrip(10, 8, {kRed}), false));
        resources.add("spoiled.png", spoiledPixels(filmStrip(10, 8, {kRed}), true));
    }
    void TearDown() override { EXPECT_EQ(CBitmap::getLiveCount(), liveBitmaps) << "bitmaps leaked"; }

    MemoryResources resources;
    int32 liveBitmaps = 0;
};

TEST_F(BitmapTest, ResourcesResolveByNameNumberAndNameWithoutExtension)
{
    // The strip is 10 by 24 because its three frames of 8 rows are stacked. A bitmap that fails to
    // load has no size but keeps the name it was asked for.
    struct Case
    {
        CResourceDescription description;
        bool loaded;
        CCoord width, height;
        const char* name;
    } cases[] = {
        {CResourceDescription("strip.png"), true, 10, 24, "strip.png"},
        {CResourceDescription(42), true, 4, 4, "bmp00042.png"},
        {CResourceDescription("named"), true, 2, 2, "named"},
        {CResourceDescription("missing.png"), false, 0, 0, "missing.png"},
        {CResourceDescription("truncated.png"), false, 0, 0, "truncated.png"},
        {CResourceDescription("text.png"), false, 0, 0, "text.png"},
        {CResourceDescription("flipped.png"), false, 0, 0, "flipped.png"},
        {CResourceDescription(), false, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        auto* bitmap = new CBitmap(c.description);
        EXPECT_EQ(bitmap->isLoaded(), c.loaded) << c.name;
        EXPECT_EQ(bitmap->getPlatformBitmap() != nullptr, c.loaded) << c.name;
        EXPECT_EQ(bitmap->getWidth(), c.width) << c.name;
        EXPECT_EQ(bitmap->getHeight(), c.height) << c.name;
        EXPECT_STREQ(bitmap->getName(), c.name);
        bitmap->forget();
    }
}

// The pixels are decoded when first drawn or read, once for the bitmap and its copies.
TEST_F(BitmapTest, PixelsDecodeOnFirstUseAndCopiesShareThem)
{
    auto* strip = new CBitmap(CResourceDescription("strip.png"));
    auto* copy = new CBitmap(*strip);
    EXPECT_EQ(copy->getWidth(), 10);
    EXPECT_EQ(copy->getHeight(), 24);
    // Two editors' threads asking at once both get the one picture.
    CColor seen[2];
    // The threads write different elements of seen, and the join comes before either is read, so
    // the test adds no race of its own.
    std::thread other([&] { seen[0] = strip->getPixel(0, 0); });
    // Row 17 lies in the third frame, rows 16 to 23, which is blue.
    seen[1] = copy->getPixel(0, 17);
    other.join();
    EXPECT_EQ(seen[0], kRed);
    EXPECT_EQ(seen[1], kBlue);
    EXPECT_NE(strip->getPlatformBitmap(), nullptr);
    EXPECT_EQ(strip->getPlatformBitmap(), copy->getPlatformBitmap());
    strip->forget();
    copy->forget();

    // Pixels that pass every check of the file but do not decode: the bitmap stops counting
    // as loaded and draws nothing.
    auto* spoiled = new CBitmap(CResourceDescription("spoiled.png"));
    // The order matters: the bitmap counts as loaded, with its width known, until getPixel forces
    // the decoding. After that failure the width falls from 10 to 0.
    EXPECT_TRUE(spoiled->isLoaded());
    EXPECT_EQ(spoiled->getWidth(), 10);
    EXPECT_EQ(spoiled->getPixel(0, 0), kTransparentCColor);
    EXPECT_FALSE(spoiled->isLoaded());
    EXPECT_EQ(spoiled->getPlatformBitmap(), nullptr);
    EXPECT_EQ(spoiled->getWidth(), 0);
    COffscreenContext image(12, 12);
    image.clear(kWhiteCColor);
    spoiled->draw(&image, CRect(0, 0, 10, 8));
    EXPECT_EQ(image.getPixel(1, 1), kWhiteCColor);
    spoiled->forget();
}

TEST_F(BitmapTest, WithoutALookupNothingLoads)
{
    CBitmap::setResourceLookup(nullptr);
    auto* bitmap = new CBitmap(CResourceDescription("strip.png"));
    EXPECT_FALSE(bitmap->isLoaded());
    bitmap->forget();
}

TEST_F(BitmapTest, DrawsTheFrameAtTheSourceOffsetClippedToTheRectangle)
{
    auto* bitmap = new CBitmap(CResourceDescription("strip.png"));
    EXPECT_EQ(bitmap->getPixel(0, 9), kGreen);
    COffscreenContext image(30, 30);
    image.clear(kWhiteCColor);
    // The right and bottom edges are outside the rectangle, so (14, 12) is the last pixel drawn.
    // It comes from source row 8 + 7 = 15, the last green one; row 16 would be blue.
    bitmap->draw(&image, CRect(5, 5, 15, 13), CPoint(0, 8));
    EXPECT_EQ(image.getPixel(5, 5), kGreen);
    EXPECT_EQ(image.getPixel(14, 12), kGreen);
    EXPECT_EQ(image.getPixel(5, 13), kWhiteCColor) << "the next frame leaked below the rectangle";
    EXPECT_EQ(image.getPixel(4, 5), kWhiteCColor);

    // Half of blue over white leaves blue at 255 and brings red to about 127.5, hence the
    // tolerance.
    bitmap->draw(&image, CRect(20, 20, 30, 28), CPoint(0, 16), 0.5f);
    const CColor blended = image.getPixel(25, 25);
    EXPECT_NEAR(blended.blue, 255, 1);
    EXPECT_NEAR(blended.red, 128, 2);
    bitmap->forget();
}

TEST_F(BitmapTest, ViewsAndContainersDrawTheirBackgroundsAndHoldReferences)
{
    auto* strip = new CBitmap(CResourceDescription("strip.png"));
    auto* frame = new CFrame(CRect(0, 0, 40, 40), nullptr, nullptr);
    auto* container = new CViewContainer(CRect(0, 0, 10, 16), frame, strip);
    container->setBackgroundOffset(CPoint(0, 8));
    frame->addView(container);
    auto* view = new CView(CRect(20, 0, 30, 8));
    view->setBackground(strip);
    frame->addView(view);
    // One reference each for the test, the container and the view. After the forget below, the
    // other two go with the frame.
    EXPECT_EQ(strip->getNbReference(), 3);
    strip->forget();

    COffscreenContext* image = frame->renderToImage();
    // With an offset of 8, container row 1 shows strip row 9 and container row 9 shows strip row
    // 17. The view has no offset, so its row 1 is red.
    EXPECT_EQ(image->getPixel(1, 1), kGreen) << "container picture starts at its offset";
    EXPECT_EQ(image->getPixel(1, 9), kBlue);
    EXPECT_EQ(image->getPixel(21, 1), kRed);
    frame->forget();
}

TEST_F(BitmapTest, TheDrawLogNamesThePictureAndItsOffset)
{
    auto* strip = new CBitmap(CResourceDescription("strip.png"));
    auto* frame = new CFrame(CRect(0, 0, 40, 40), nullptr, nullptr);
    auto* knob = new CAnimKnob(CRect(10, 10, 20, 18), nullptr, 1, strip);
    strip->forget();
    knob->setValue(1);
    frame->addView(knob);
    CDrawLog log;
    frame->setDrawLog(&log);
    frame->renderToImage();
    ASSERT_FALSE(log.empty());
    // The knob is the frame's one view, so its picture is the last call logged. Value 1 picks the
    // last of three frames, which starts at 2 * 8 = 16.
    const CDrawCall& call = log.back();
    EXPECT_EQ(call.kind, CDrawCall::kBitmap);
    EXPECT_EQ(call.text, "strip.png");
    EXPECT_EQ(call.rect, CRect(10, 10, 20, 18));
    EXPECT_EQ(call.offset, CPoint(0, 16));
    frame->forget();
}
} // namespace
