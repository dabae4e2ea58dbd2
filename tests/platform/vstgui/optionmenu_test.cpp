#include "printers.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::harness;

class OptionMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        liveObjects = CBaseObject::getLiveObjectCount();
        frame = new CFrame(CRect(0, 0, 200, 200), nullptr, &editor);
        menu = new COptionMenu(CRect(10, 10, 110, 28), &listener, 12);
        menu->addEntry("Sine");
        menu->addEntry("-");
        menu->addEntry("Saw");
        menu->addEntry("Off", -1, CMenuItem::kDisabled);
        menu->addEntry("Square");
        frame->addView(menu);
    }
    void TearDown() override
    {
        COptionMenu::setChooser(nullptr);
        frame->forget();
        EXPECT_EQ(CBaseObject::getLiveObjectCount(), liveObjects) << "objects leaked or released twice";
    }

    Log editorLog;
    RecordingEditor editor{&editorLog};
    RecordingListener listener;
    CFrame* frame = nullptr;
    COptionMenu* menu = nullptr;
    int32 liveObjects = 0;
};

TEST_F(OptionMenuTest, EntriesSeparatorsAndTheRange)
{
    EXPECT_EQ(menu->getNbEntries(), 5);
    EXPECT_TRUE(menu->getEntry(1)->isSeparator());
    EXPECT_FALSE(menu->getEntry(3)->isEnabled());
    EXPECT_EQ(menu->getMax(), 4.f);
    menu->setValue(4);
    EXPECT_EQ(menu->getCurrentIndex(), 4);
    EXPECT_EQ(menu->getCurrentIndex(false), 3) << "separators not counted";
    EXPECT_TRUE(menu->setCurrent(1, false));
    EXPECT_STREQ(menu->getCurrent()->getTitle(), "Saw");
    EXPECT_TRUE(menu->checkEntryAlone(2));
    EXPECT_TRUE(menu->isCheckEntry(2));
    EXPECT_FALSE(menu->checkEntry(1, true)) << "a separator takes no check mark";
    EXPECT_EQ(menu->getEntry(9), nullptr);
    EXPECT_FALSE(menu->removeEntry(-1));
    menu->removeAllEntry();
    EXPECT_EQ(menu->getNbEntries(), 0);
    EXPECT_EQ(menu->getMax(), 0.f);
}

TEST_F(OptionMenuTest, AChoiceSetsTheValueAsOneGestureAndDismissalReportsNothing)
{
    int32 answer = 2;
    COptionMenu::setChooser(
        [&](COptionMenu* shown, COptionMenu*& chosen, int32& index)
        {
            chosen = shown;
            index = answer;
            return answer >= 0;
        });
    click(frame, CPoint(50, 20));
    EXPECT_EQ(menu->getValue(), 2.f);
    EXPECT_EQ(menu->getLastResult(), 2);
    EXPECT_EQ(listener.log, (Log{"begin 12", "valueChanged 12 2", "end 12"}));
    listener.log.clear();
    answer = -1;
    click(frame, CPoint(50, 20));
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(menu->getValue(), 2.f);
}

TEST_F(OptionMenuTest, AChoiceInASubMenuSetsThatMenusValue)
{
    auto* sub = new COptionMenu();
    sub->addEntry("Deep A");
    sub->addEntry("Deep B");
    menu->addEntry(sub, "More");
    sub->forget();
    COptionMenu::setChooser(
        [&](COptionMenu*, COptionMenu*& chosen, int32& index)
        {
            chosen = sub;
            index = 1;
            return true;
        });
    EXPECT_TRUE(menu->popup());
    int32 index = -1;
    EXPECT_EQ(menu->getLastItemMenu(index), sub);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(sub->getValue(), 1.f);
    EXPECT_EQ(listener.log, (Log{"begin 12", "valueChanged 12 0", "end 12"}));
}

TEST_F(OptionMenuTest, TheDrawnPopupChoosesOnAClickAndClosesOnAClickOutside)
{
    click(frame, CPoint(50, 20));
    ASSERT_TRUE(menu->isPopupOpen());
    EXPECT_EQ(frame->getNbViews(), 2) << "the pop-up lies over the frame";
    // Rows of 18 pixels under the menu: the fifth entry, "Square", is at 28 + 4 * 18.
    const CColor inside = pixelAfterIdle(frame, 60, 28 + 4 * 18 + 9);
    EXPECT_NE(inside, kTransparentCColor);
    mouseMoved(frame, CPoint(60, 28 + 4 * 18 + 9), 0);
    click(frame, CPoint(60, 28 + 4 * 18 + 9));
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(menu->getValue(), 4.f);
    EXPECT_EQ(frame->getNbViews(), 1);

    listener.log.clear();
    click(frame, CPoint(50, 20));
    click(frame, CPoint(60, 28 + 3 * 18 + 9)); // the disabled entry
    click(frame, CPoint(60, 28 + 1 * 18 + 9)); // the separator
    EXPECT_TRUE(menu->isPopupOpen());
    click(frame, CPoint(190, 190));
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_TRUE(listener.log.empty());

    click(frame, CPoint(50, 20));
    key(frame, VKEY_DOWN);
    key(frame, VKEY_DOWN);
    key(frame, VKEY_RETURN);
    EXPECT_EQ(menu->getValue(), 2.f) << "arrows skip the separator";
    click(frame, CPoint(50, 20));
    key(frame, VKEY_ESCAPE);
    EXPECT_FALSE(menu->isPopupOpen());
}

TEST_F(OptionMenuTest, ThePopupClosesWhenItsMenuLeaves)
{
    click(frame, CPoint(50, 20));
    ASSERT_TRUE(menu->isPopupOpen());
    frame->removeView(menu);
    EXPECT_EQ(frame->getNbViews(), 0);
}

TEST_F(OptionMenuTest, TheWheelStepsOverSeparatorsAndDisabledEntries)
{
    struct Step
    {
        float distance;
        float value;
    } steps[] = {{-1, 2}, {-1, 4}, {-1, 4}, {1, 2}, {1, 0}, {1, 0}};
    for (const Step& step : steps)
    {
        wheel(frame, CPoint(50, 20), step.distance);
        EXPECT_EQ(menu->getValue(), step.value);
    }
    EXPECT_EQ(listener.log.size(), 4u * 3u);
}
} // namespace
