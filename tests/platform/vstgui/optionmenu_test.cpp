#include "printers.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <utility>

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
        if (frame)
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

CPoint centreOf(const CRect& r)
{
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The pop-up opens and the click returns: the frame's events go on, and the next press
// chooses or closes it.
TEST_F(OptionMenuTest, TheDrawnPopupChoosesOnAClickAndClosesOnAClickOutside)
{
    click(frame, CPoint(50, 20));
    ASSERT_TRUE(menu->isPopupOpen()) << "the click that opens the menu returns with it open";
    EXPECT_EQ(frame->getNbViews(), 2) << "the pop-up lies over the frame";
    EXPECT_EQ(frame->getFocusView(), menu) << "the open menu holds the focus";
    EXPECT_NE(frame->getModalView(), nullptr) << "the open menu takes every event";
    const CPoint square = centreOf(menu->getPopupEntryRect(4));
    EXPECT_GT(square.y, 28) << "the list opens below the menu";
    EXPECT_NE(frame->renderToImage()->getPixel(60, int32(square.y)), kTransparentCColor);
    mouseMoved(frame, square);
    click(frame, square);
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(menu->getValue(), 4.f);
    EXPECT_EQ(frame->getNbViews(), 1);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(frame->getModalView(), nullptr);

    listener.log.clear();
    click(frame, CPoint(50, 20));
    click(frame, centreOf(menu->getPopupEntryRect(3))); // the disabled entry
    click(frame, centreOf(menu->getPopupEntryRect(1))); // the separator
    EXPECT_TRUE(menu->isPopupOpen());
    // Outside the list, even on the menu's own control, or off the frame altogether.
    for (const CPoint outside : {CPoint(190, 190), CPoint(50, 20), CPoint(-40, 500)})
    {
        if (!menu->isPopupOpen())
            click(frame, CPoint(50, 20));
        click(frame, outside);
        EXPECT_FALSE(menu->isPopupOpen()) << outside.x << ", " << outside.y;
    }
    EXPECT_TRUE(listener.log.empty());

    click(frame, CPoint(50, 20));
    key(frame, VKEY_DOWN);
    key(frame, VKEY_DOWN);
    key(frame, VKEY_RETURN);
    EXPECT_EQ(menu->getValue(), 2.f) << "arrows skip the separator";
    click(frame, CPoint(50, 20));
    key(frame, VKEY_ESCAPE);
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(menu->getValue(), 2.f);
}

TEST_F(OptionMenuTest, ThePopupClosesWhenItsMenuLeaves)
{
    bool heard = true;
    menu->setPopupClosedHandler([&](bool chosen) { heard = chosen; });
    click(frame, CPoint(50, 20));
    ASSERT_TRUE(menu->isPopupOpen());
    frame->removeView(menu);
    EXPECT_EQ(frame->getNbViews(), 0);
    EXPECT_FALSE(heard) << "the closed handler hears of no choice";
    EXPECT_EQ(frame->getModalView(), nullptr);
}

// Closed with its menu open, as an editor closes: the pop-up, topmost, leaves first.
TEST_F(OptionMenuTest, ThePopupClosesWhenItsFrameGoes)
{
    bool heard = true;
    menu->setPopupClosedHandler([&](bool chosen) { heard = chosen; });
    click(frame, CPoint(50, 20));
    ASSERT_TRUE(menu->isPopupOpen());
    std::exchange(frame, nullptr)->forget();
    EXPECT_FALSE(heard) << "the closed handler hears of no choice";
}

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

// A menu longer than the room below its control opens on the larger side, bounded by the frame,
// and scrolls; the frame's idle views and timers run while it is open.
TEST_F(OptionMenuTest, ALongMenuIsBoundedByTheFrameAndScrolls)
{
    struct Case
    {
        const char* where;
        CRect control;
        bool below;
    } cases[] = {
        {"near the top", CRect(10, 10, 110, 28), true},
        {"near the bottom", CRect(10, 640, 110, 658), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        auto* tall = new CFrame(CRect(0, 0, 900, 700), nullptr, &editor);
        auto* longMenu = new COptionMenu(c.control, &listener, 12);
        for (int i = 0; i < 128; ++i)
            longMenu->addEntry(("Entry " + std::to_string(i)).c_str());
        tall->addView(longMenu);
        auto* idler = new CountingIdleView(CRect(300, 300, 310, 310));
        tall->addView(idler);
        ManualClock clock;
        CountingTarget ticks;
        auto* timer = new CVSTGUITimer(&ticks, 10);
        timer->start();
        listener.log.clear();

        click(tall, centreOf(c.control));
        ASSERT_TRUE(longMenu->isPopupOpen());
        const CRect first = longMenu->getPopupEntryRect(0);
        EXPECT_EQ(first.getWidth(), longMenu->getPopupEntryRect(127).getWidth()) << "one column";
        if (c.below)
            EXPECT_GE(first.top, c.control.bottom);
        else
            EXPECT_LE(first.bottom, c.control.top);
        // The wheel scrolls the list until the last entry lies inside the frame.
        const CPoint over = centreOf(first);
        for (int notch = 0; notch < 60; ++notch)
            wheel(tall, over, -1);
        const CRect last = longMenu->getPopupEntryRect(127);
        EXPECT_TRUE(CRect(0, 0, 900, 700).pointInside(last.getTopLeft()));
        EXPECT_LE(last.bottom, c.below ? 700 : c.control.top);
        clock.advance(100);
        tall->idle();
        EXPECT_EQ(idler->idles, 1) << "idle views run while the menu is open";
        EXPECT_EQ(ticks.fired, 1) << "so do timers";
        click(tall, centreOf(last));
        EXPECT_EQ(longMenu->getValue(), 127.f);
        EXPECT_EQ(listener.log, (Log{"begin 12", "valueChanged 12 127", "end 12"}));
        // Opened again, the list shows the current entry.
        click(tall, centreOf(c.control));
        const CRect current = longMenu->getPopupEntryRect(127);
        EXPECT_TRUE(CRect(0, 0, 900, 700).pointInside(current.getTopLeft()));
        key(tall, VKEY_ESCAPE);
        timer->forget();
        tall->forget();
    }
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
