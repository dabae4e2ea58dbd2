#include "cbitmapfont.h"
#include "cbitmapmanager.h"
#include "cdrawcontext.h"
#include "ctiledbitmap.h"
#include "toolkitharness.h"
#include "xmlhelpers.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace VSTGUI;

namespace gui_test
{
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
ezxml_t parse(const char* text)
{
    return ezxml_parse_str(text, std::strlen(text));
}

class BitmapManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        resources.add("red.png", harness::filmStrip(4, 4, {kRedCColor}));
        resources.add("blue.png", harness::filmStrip(4, 4, {kBlueCColor}));
        resources.add("bmp00007.png", harness::filmStrip(2, 3, {kGreenCColor}));
        std::vector<uint8_t> damaged = harness::filmStrip(4, 4, {kRedCColor});
        damaged[damaged.size() / 2] ^= 0x5a;
        resources.add("damaged.png", damaged);
    }
    void TearDown() override { ASSERT_EQ(CBitmapManager::peek(), nullptr) << "a registry outlived its test"; }

    harness::MemoryResources resources;
};
} // namespace

TEST_F(BitmapManagerTest, EntriesByFileOrNumberFirstNameWins)
{
    CBitmapManager* registry = CBitmapManager::instance();
    ezxml_t root = parse(R"(<Layout><Bitmaps>
        <Bitmap Name="red" File="red.png"/>
        <Bitmap Name="seven" ID="7"/>
        <Bitmap Name="red" File="blue.png"/>
        <Bitmap Name="nothing"/>
        <Bitmap File="blue.png"/>
        <Bitmap Name="missing" File="missing.png"/>
        <Bitmap Name="damaged" File="damaged.png"/>
        <Bitmap Name="panel" File="blue.png" Tile="true" TileRect="1 2 3 4"/>
        <Bitmap Name="flat" File="blue.png" Tile="true"/>
        <Bitmap Name="font" File="red.png" IsFont="true"/>
      </Bitmaps></Layout>)");
    registry->readXMLBitmaps(root);
    XMLFree(root);

    EXPECT_EQ(registry->getBitmapCount(), 5u);
    ASSERT_NE(registry->getBitmap("font"), nullptr);
    EXPECT_TRUE(registry->getBitmap("font")->isTypeOf("CBitmapFont"));
    ASSERT_NE(registry->getBitmap("red"), nullptr);
    EXPECT_EQ(registry->getBitmap("red")->getPixel(0, 0), kRedCColor);
    ASSERT_NE(registry->getBitmap("seven"), nullptr);
    EXPECT_EQ(registry->getBitmap("seven")->getWidth(), 2);
    EXPECT_EQ(registry->getBitmap("missing"), nullptr);
    EXPECT_EQ(registry->getBitmap("damaged"), nullptr)
        << "a damaged file is turned away when read, not when drawn";
    EXPECT_EQ(registry->getBitmap("nothing"), nullptr);
    auto* panel = dynamic_cast<CTiledBitmap*>(registry->getBitmap("panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->getTiled());
    EXPECT_EQ(panel->getTileRect(), (CAbsRect{1, 2, 3, 4}));
    auto* flat = dynamic_cast<CTiledBitmap*>(registry->getBitmap("flat"));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getTileRect(), CAbsRect{});
    CBitmapManager::release();
}

TEST_F(BitmapManagerTest, SharedAcrossUsersAndFreshAfterTheLast)
{
    const int32 bitmapsBefore = CBitmap::getLiveCount();
    CBitmapManager* first = CBitmapManager::instance();
    ezxml_t one = parse(R"(<L><Bitmaps><B Name="a" File="red.png"/></Bitmaps></L>)");
    first->readXMLBitmaps(one);
    XMLFree(one);

    // A second user reuses the filled registry; its known names are ignored, new ones added.
    CBitmapManager* second = CBitmapManager::instance();
    EXPECT_EQ(second, first);
    ezxml_t two = parse(R"(<L><Bitmaps><B Name="a" File="blue.png"/><B Name="b" File="blue.png"/></Bitmaps></L>)");
    second->readXMLBitmaps(two);
    XMLFree(two);
    EXPECT_EQ(second->getBitmap("a")->getPixel(0, 0), kRedCColor);
    EXPECT_NE(second->getBitmap("b"), nullptr);

    // A view holding a bitmap keeps it alive past the registry.
    CBitmap* held = second->getBitmap("b");
    held->remember();
    CBitmapManager::release();
    EXPECT_NE(CBitmapManager::peek(), nullptr);
    CBitmapManager::release();
    EXPECT_EQ(CBitmapManager::peek(), nullptr);
    EXPECT_EQ(held->getPixel(0, 0), kBlueCColor);
    held->forget();
    EXPECT_EQ(CBitmap::getLiveCount(), bitmapsBefore);

    CBitmapManager* third = CBitmapManager::instance();
    EXPECT_EQ(third->getBitmapCount(), 0u);
    CBitmapManager::release();
}
} // namespace gui_test

namespace gui_test
{
TEST_F(BitmapManagerTest, AFontsFontChildDrawsTheTextItsSheetCannotHold)
{
    CBitmapManager* registry = CBitmapManager::instance();
    ezxml_t root = parse(R"(<Layout><Bitmaps>
        <Bitmap Name="with" File="red.png" IsFont="true"><Font Name="kNormalFontSmaller" Color="10,20,30,255"/></Bitmap>
        <Bitmap Name="white" File="blue.png" IsFont="true"><Font Name="kNormalFont"/></Bitmap>
        <Bitmap Name="without" File="red.png" IsFont="true"/>
      </Bitmaps></Layout>)");
    registry->readXMLBitmaps(root);
    XMLFree(root);
    struct Case
    {
        const char* font;
        CColor colour;
        double size;
    };
    // Without a fallback the context's own colour (green here) and font stay.
    const Case cases[] = {
        {"with", CColor{10, 20, 30, 255}, 10},
        {"white", kWhiteCColor, 12},
        {"without", kGreenCColor, 9},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.font);
        auto* font = dynamic_cast<CBitmapFont*>(registry->getBitmap(test.font));
        ASSERT_NE(font, nullptr);
        COffscreenContext image(100, 20);
        image.setFont(kNormalFontVerySmall);
        image.setFontColor(kGreenCColor);
        CDrawLog log;
        image.setDrawLog(&log);
        CRect where(0, 0, 100, 20);
        font->drawString(&image, where, "Caf\xc3\xa9", kLeftText, 0, 255);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].kind, CDrawCall::kString);
        EXPECT_EQ(log[0].color, test.colour);
        CFontDesc fallback("DejaVu Sans", test.size);
        COffscreenContext measure(1, 1);
        measure.setFont(&fallback);
        EXPECT_DOUBLE_EQ(font->getDrawnWidth(&image, "Caf\xc3\xa9"), measure.getStringWidth("Caf\xc3\xa9"));
    }
    CBitmapManager::release();
}
} // namespace gui_test
