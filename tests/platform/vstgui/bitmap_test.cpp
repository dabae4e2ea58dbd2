#include "printers.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::harness;

const CColor kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

class BitmapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        liveBitmaps = CBitmap::getLiveCount();
        resources.add("strip.png", filmStrip(10, 8, {kRed, kGreen, kBlue}));
        resources.add("bmp00042.png", filmStrip(4, 4, {kGreen}));
        resources.add("named", filmStrip(2, 2, {kBlue}));
        std::vector<uint8_t> truncated = filmStrip(10, 8, {kRed});
        truncated.resize(truncated.size() / 2);
        resources.add("truncated.png", truncated);
        resources.add("text.png", {'h', 'e', 'l', 'l', 'o'});
    }
    void TearDown() override { EXPECT_EQ(CBitmap::getLiveCount(), liveBitmaps) << "bitmaps leaked"; }

    MemoryResources resources;
    int32 liveBitmaps = 0;
};

TEST_F(BitmapTest, ResourcesResolveByNameNumberAndNameWithoutExtension)
{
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
    bitmap->draw(&image, CRect(5, 5, 15, 13), CPoint(0, 8));
    EXPECT_EQ(image.getPixel(5, 5), kGreen);
    EXPECT_EQ(image.getPixel(14, 12), kGreen);
    EXPECT_EQ(image.getPixel(5, 13), kWhiteCColor) << "the next frame leaked below the rectangle";
    EXPECT_EQ(image.getPixel(4, 5), kWhiteCColor);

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
    EXPECT_EQ(strip->getNbReference(), 3);
    strip->forget();

    COffscreenContext* image = frame->renderToImage();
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
    const CDrawCall& call = log.back();
    EXPECT_EQ(call.kind, CDrawCall::kBitmap);
    EXPECT_EQ(call.text, "strip.png");
    EXPECT_EQ(call.rect, CRect(10, 10, 20, 18));
    EXPECT_EQ(call.offset, CPoint(0, 16));
    frame->forget();
}
} // namespace
