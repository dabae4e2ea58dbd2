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

TEST_F(OptionMenuTest, CheckMarksComeOffEveryEntryForIndexMinusOne)
{
    menu->checkEntry(0, true);
    menu->checkEntry(2, true);
    EXPECT_TRUE(menu->checkEntry(-1, true));
    for (int32 i = 0; i < menu->getNbEntries(); ++i)
        EXPECT_FALSE(menu->isCheckEntry(i)) << i;
    menu->checkEntry(4, true);
    EXPECT_TRUE(menu->checkEntryAlone(-1));
    EXPECT_FALSE(menu->isCheckEntry(4));
    EXPECT_FALSE(menu->checkEntry(-2, true));
}

TEST_F(OptionMenuTest, AnEntryCarriesItsShortcut)
{
    CMenuItem* item = menu->getEntry(0);
    item->setKey("c", MODIFIER_CONTROL | MODIFIER_SHIFT);
    EXPECT_STREQ(item->getKeycode(), "c");
    EXPECT_EQ(item->getKeyModifiers(), MODIFIER_CONTROL | MODIFIER_SHIFT);
    EXPECT_EQ(item->getKeyText(), "Ctrl+Shift+C");
    CMenuItem copy(*item);
    EXPECT_EQ(copy.getKeyText(), "Ctrl+Shift+C");
    item->setKey(nullptr);
    EXPECT_EQ(item->getKeyText(), "");
    EXPECT_EQ(item->getKeyModifiers(), 0);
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
    // Rows of 18 pixels under the menu: the fifth entry, "Square", is at 28 + 4 * 18.
    const CPoint square(60, 28 + 4 * 18 + 9);
    CColor inside = kTransparentCColor;
    {
        ModalScript script;
        script.then(
                  [&](CFrame* f)
                  {
                      EXPECT_TRUE(menu->isPopupOpen());
                      EXPECT_EQ(f->getNbViews(), 2) << "the pop-up lies over the frame";
                      EXPECT_EQ(f->getFocusView(), menu) << "the open menu holds the focus";
                      inside = f->renderToImage()->getPixel(60, int32(square.y));
                  })
            .move(square)
            .click(square);
        click(frame, CPoint(50, 20));
        EXPECT_EQ(script.remaining(), 0u);
    }
    EXPECT_NE(inside, kTransparentCColor);
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(menu->getValue(), 4.f);
    EXPECT_EQ(frame->getNbViews(), 1);
    EXPECT_EQ(frame->getFocusView(), nullptr);

    listener.log.clear();
    {
        ModalScript script;
        script.click(CPoint(60, 28 + 3 * 18 + 9)) // the disabled entry
            .click(CPoint(60, 28 + 1 * 18 + 9))   // the separator
            .then([&](CFrame*) { EXPECT_TRUE(menu->isPopupOpen()); })
            .click(CPoint(190, 190))
            .then([&](CFrame*) { ADD_FAILURE() << "the loop goes on after the dismissal"; });
        EXPECT_FALSE(menu->popup());
        EXPECT_EQ(script.remaining(), 1u);
    }
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_TRUE(listener.log.empty());

    {
        ModalScript script;
        script.key(VKEY_DOWN).key(VKEY_DOWN).key(VKEY_RETURN);
        EXPECT_TRUE(menu->popup());
    }
    EXPECT_EQ(menu->getValue(), 2.f) << "arrows skip the separator";
    {
        ModalScript script;
        script.key(VKEY_ESCAPE);
        EXPECT_FALSE(menu->popup());
    }
    EXPECT_FALSE(menu->isPopupOpen());
    // With no events left to run, the menu closes without a choice.
    EXPECT_FALSE(menu->popup());
    EXPECT_FALSE(menu->isPopupOpen());
}

TEST_F(OptionMenuTest, ThePopupClosesWhenItsMenuLeaves)
{
    ModalScript script;
    script.then([&](CFrame* f) { f->removeView(menu); });
    click(frame, CPoint(50, 20));
    EXPECT_EQ(frame->getNbViews(), 0);
}

// Records what the pop-up's caller sees when popup returns.
class ReportingMenu : public COptionMenu
{
public:
    ReportingMenu(const CRect& size, RecordingListener* listener) : COptionMenu(size, listener, 7), heard(listener) {}
    bool popup() override
    {
        const bool chosen = COptionMenu::popup();
        returned.push_back(std::string(chosen ? "chosen " : "none ") + std::to_string(heard->log.size()));
        return chosen;
    }
    RecordingListener* heard;
    Log returned;
};

class CountingTarget : public CBaseObject
{
public:
    CMessageResult notify(CBaseObject*, const char*) override
    {
        ++fired;
        return kMessageNotified;
    }
    int fired = 0;
};

class CountingIdleView : public CView
{
public:
    explicit CountingIdleView(const CRect& size) : CView(size) { setWantsIdle(true); }
    void onIdle() override { ++idles; }
    int idles = 0;
};

TEST_F(OptionMenuTest, ALongMenuOpensInColumnsWithinTheFrameAndChoosesBeforePopupReturns)
{
    auto* tall = new CFrame(CRect(0, 0, 900, 700), nullptr, &editor);
    auto* longMenu = new ReportingMenu(CRect(10, 10, 110, 28), &listener);
    for (int i = 0; i < 128; ++i)
        longMenu->addEntry(("Entry " + std::to_string(i)).c_str());
    tall->addView(longMenu);
    auto* idler = new CountingIdleView(CRect(300, 300, 310, 310));
    tall->addView(idler);
    ManualClock clock;
    CountingTarget ticks;
    auto* timer = new CVSTGUITimer(&ticks, 10);
    timer->start();

    CRect last;
    {
        ModalScript script;
        script
            .then(
                [&](CFrame* f)
                {
                    last = longMenu->getPopupEntryRect(127);
                    clock.advance(100);
                    EXPECT_TRUE(f->getViewSize().rectOverlap(last));
                })
            .then([&](CFrame* f) { harness::click(f, CPoint((last.left + last.right) / 2, (last.top + last.bottom) / 2)); });
        click(tall, CPoint(50, 20));
    }
    EXPECT_TRUE(CRect(0, 0, 900, 700).pointInside(last.getTopLeft()));
    EXPECT_LE(last.bottom, 700);
    EXPECT_EQ(longMenu->getValue(), 127.f);
    EXPECT_EQ(longMenu->returned, (Log{"chosen 3"})) << "the choice was reported before popup returned";
    EXPECT_EQ(idler->idles, 0);
    EXPECT_EQ(ticks.fired, 0) << "no timer runs inside the pop-up";
    tall->idle();
    EXPECT_EQ(idler->idles, 1);
    EXPECT_EQ(ticks.fired, 1);
    timer->forget();
    tall->forget();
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
