// The knob and slider strips the art tool draws, as the editor's controls see them: the
// outside of a knob takes no click, the knob itself does, and every strip has its frames.
#include "bundleresources.h"
#include "canimslider.h"
#include "cbitmap.h"
#include "cmaskedknob.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class KnobArtTest : public testing::Test
{
protected:
    void SetUp() override
    {
        previous = VSTGUI::CBitmap::getResourceLookup();
        VSTGUI::CBitmap::setResourceLookup(findBundleResource);
    }
    void TearDown() override { VSTGUI::CBitmap::setResourceLookup(previous); }

    VSTGUI::CResourceLookup previous = nullptr;
};
} // namespace

TEST_F(KnobArtTest, AKnobTakesClicksOnItsDialAndNotInItsTransparentCornersOrTheGapBelow)
{
    for (const char* accent : {"blue", "amber", "green"})
        for (auto [size, prefix] : {std::pair{32, "knob_small_"}, std::pair{56, "knob_large_"}})
        {
            const std::string name = std::string(prefix) + accent + ".png";
            auto* strip = new VSTGUI::CBitmap(VSTGUI::CResourceDescription(name.c_str()));
            ASSERT_TRUE(strip->isLoaded()) << name;
            EXPECT_EQ(strip->getWidth(), size) << name;
            EXPECT_EQ(strip->getHeight(), size * 64) << name;
            const VSTGUI::CCoord left = 100, top = 200, c = size / 2.0;
            auto* knob = new CMaskedKnob(VSTGUI::CRect(left, top, left + size, top + size), nullptr, 1, strip);
            strip->forget();
            EXPECT_EQ(knob->getNumSubPixmaps(), 64) << name;
            struct Case
            {
                VSTGUI::CPoint where;
                bool hit;
                const char* what;
            } cases[] = {
                {{left + 1, top + 2}, false, "upper-left corner"},
                {{left + size - 2, top + 2}, false, "upper-right corner"},
                {{left + 1, top + size}, false, "lower-left corner"},
                {{left + size - 1, top + size - 1}, false, "lower-right corner"},
                {{left + c, top + size - 1}, false, "the gap below the dial"},
                {{left + c, top + c}, true, "the cap"},
                {{left + c, top + 4}, true, "the ring at the top"},
                {{left + 3, top + c}, true, "the ring at the left"},
            };
            for (const Case& k : cases)
                EXPECT_EQ(knob->hitTest(k.where), k.hit) << name << ": " << k.what;
            knob->forget();
        }
}

TEST_F(KnobArtTest, TheSliderStripsHaveAFrameForEachOf64Positions)
{
    struct Strip
    {
        const char* name;
        VSTGUI::CRect size;
        VSTGUI::int32 style;
    } strips[] = {
        {"animslider_h_blue.png", {0, 0, 128, 20}, VSTGUI::kHorizontal | VSTGUI::kLeft},
        {"animslider_v_amber.png", {0, 0, 20, 128}, VSTGUI::kVertical | VSTGUI::kBottom},
    };
    for (const Strip& s : strips)
    {
        auto* strip = new VSTGUI::CBitmap(VSTGUI::CResourceDescription(s.name));
        ASSERT_TRUE(strip->isLoaded()) << s.name;
        auto* slider = new CAnimSlider(s.size, nullptr, 1, 0, 116, strip, s.style);
        strip->forget();
        EXPECT_EQ(slider->getNumSubPixmaps(), 64) << s.name;
        slider->setValue(1);
        EXPECT_EQ(slider->getFrameIndex(), slider->getInverted() ? 0 : 63) << s.name;
        slider->forget();
    }
}
