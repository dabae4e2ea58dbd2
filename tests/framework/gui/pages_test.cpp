// Pages and overlays switched by a parameter: the visibility switch and the splash container.
#include "coptionmenu.h"
#include "csplashcontainer.h"
#include "cvisibler.h"
#include "editortestsupport.h"
#include "internalparameters.h"

#include <thread>

using namespace VSTGUI;

namespace gui_test
{
namespace
{
constexpr const char* kPagesLayout = R"(<Layout>
  <CFrame Size="0 0 300 200" Parameter="Part Select" Part="0">
    <CVisibler Parameter="Internal/Page A" Part="0" OnValue="3"/>
    <CViewContainer Size="0 0 100 100">
      <CVisibler Size="0 0 0 0" Parameter="Internal/Page A" Part="0" OnValue="3"/>
    </CViewContainer>
    <CViewContainer Size="100 0 100 100">
      <CVisibler Size="0 0 0 0" Parameter="Internal/Page A" Part="0" OnValue="3" Normal="false"/>
    </CViewContainer>
    <CKickButton Size="250 150 20 20" Index="7"/>
    <CSplashContainer Size="50 50 100 60">
      <CVisibler Size="0 0 0 0" Parameter="Internal/About Box" Part="0"/>
      <CKickButton Size="10 10 20 20" Index="8"/>
    </CSplashContainer>
  </CFrame>
</Layout>)";

class PagesTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        editor = makeEditor(kPagesLayout);
        ASSERT_TRUE(editor->open(nullptr));
        frame = editor->getFrame();
        ASSERT_NE(frame, nullptr);
        const auto& children = frame->getChildren();
        ASSERT_EQ(children.size(), 5u);
        page = children[1];
        otherPages = children[2];
        splash = dynamic_cast<CSplashContainer*>(children[4]);
        ASSERT_NE(splash, nullptr);
    }
    void automate(int64_t index, float real)
    {
        plugIn->setParameter(VstInt32(index), plugIn->convertRealToNormalValue(index, real));
    }

    CEditor* editor = nullptr;
    CFrame* frame = nullptr;
    CView* page = nullptr;
    CView* otherPages = nullptr;
    CSplashContainer* splash = nullptr;
};
} // namespace

TEST_F(PagesTest, APageShowsOnlyWhileItsParameterHasItsValue)
{
    struct Case
    {
        float value;
        bool pageShown;
    };
    // The parameter has no range: the visibler's own range is the one value, never clamped to.
    for (const Case& c : {Case{0, false}, Case{3, true}, Case{2, false}, Case{4, false}, Case{3, true},
                          Case{1e6f, false}})
    {
        automate(kInternalPageFirst, c.value);
        EXPECT_EQ(page->isVisible(), c.pageShown) << c.value;
        EXPECT_EQ(otherPages->isVisible(), !c.pageShown) << "Normal=\"false\" inverts, at " << c.value;
    }
    EXPECT_TRUE(frame->isVisible()) << "a visibler in the frame itself changes nothing";
    for (CView* view : viewsAt(editor, kInternalPageFirst))
    {
        auto* visibler = dynamic_cast<CVisibler*>(view);
        ASSERT_NE(visibler, nullptr);
        EXPECT_EQ(visibler->getMin(), 2);
        EXPECT_EQ(visibler->getMax(), 3);
    }
}

TEST_F(PagesTest, TheSplashTakesEveryClickWhileShownAndClosesOnOneItsChildrenLeave)
{
    EXPECT_FALSE(splash->isVisible()) << "the about box starts closed";
    // Closed, it lets a click through to what lies below.
    harness::click(frame, CPoint(255, 155));
    EXPECT_EQ(hostEdits(), (std::vector<std::string>{"begin 7", "automate 7", "automate 7", "end 7"}));
    hostCalls.clear();

    automate(kInternalAboutBox, 1);
    ASSERT_TRUE(splash->isVisible());
    // A child's click stays the child's.
    harness::click(frame, CPoint(65, 65));
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(hostEdits(), (std::vector<std::string>{"begin 8", "automate 8", "automate 8", "end 8"}));
    hostCalls.clear();
    // Anywhere else in the window, even outside the box, the click closes it through its parameter.
    harness::click(frame, CPoint(255, 155));
    EXPECT_FALSE(splash->isVisible());
    EXPECT_EQ(plugIn->getValueReal(0, kInternalAboutBox), 0);
    EXPECT_TRUE(hostEdits().empty()) << "the button below the open box saw nothing";
}
} // namespace gui_test

namespace gui_test
{
namespace
{
// Pages the page parameter switches: the first shown at open, the second holding a knob, a
// menu and two overlays its Row 2 switches; the third switched by a row of the current part.
constexpr const char* kWaitingPagesLayout = R"(<Layout>
  <CFrame Size="0 0 300 200" Parameter="Part Select" Part="0">
    <CViewContainer Size="0 0 300 100">
      <CVisibler Size="0 0 0 0" Parameter="Internal/Page A" Part="0" OnValue="0"/>
      <CKickButton Size="0 0 20 20" Index="7"/>
    </CViewContainer>
    <CViewContainer Size="0 0 300 100">
      <CVisibler Size="0 0 0 0" Parameter="Internal/Page A" Part="0" OnValue="1"/>
      <CAnimKnob Size="0 0 32 32" Parameter="Row 10" Part="0"/>
      <COptionMenu Size="40 0 60 16" Parameter="Row 20" Part="0"/>
      <CViewContainer Size="0 40 100 40">
        <CVisibler Size="0 0 0 0" Parameter="Row 2" Part="0" OnValue="1"/>
        <CAnimKnob Size="0 0 32 32" Parameter="Row 11" Part="0"/>
      </CViewContainer>
      <CViewContainer Size="100 40 100 40">
        <CVisibler Size="0 0 0 0" Parameter="Row 2" Part="0" OnValue="0"/>
        <CAnimKnob Size="0 0 32 32" Parameter="Row 12" Part="0"/>
      </CViewContainer>
    </CViewContainer>
    <CViewContainer Size="0 100 300 100">
      <CVisibler Size="0 0 0 0" Parameter="Row 3" OnValue="1"/>
      <CAnimKnob Size="0 0 32 32" Parameter="Row 13"/>
    </CViewContainer>
  </CFrame>
</Layout>)";

class WaitingPagesTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        editor = makeEditor(kWaitingPagesLayout);
    }
    // The host's automation of part p's row, from the audio thread as a host sends it.
    void automateFromAnotherThread(int64_t index, float real)
    {
        std::thread host(
            [&] { plugIn->setParameter(VstInt32(index), plugIn->convertRealToNormalValue(index, real)); });
        host.join();
    }
    float knobValue(int64_t tag)
    {
        auto* knob = onlyView<CControl>(editor, tag);
        return knob ? knob->getValue() : -1;
    }

    CEditor* editor = nullptr;
};
} // namespace

// A page hidden at open is built when it is first shown, and its controls show what the
// plug-in holds then, set while it waited: values, ranges and menu entries; the host's
// automation reaches them after.
TEST_F(WaitingPagesTest, AHiddenPageIsBuiltWhenFirstShownWithWhatWasSetWhileItWaited)
{
    ASSERT_TRUE(editor->open(nullptr));
    EXPECT_EQ(viewsAt(editor, 7).size(), 1u) << "the page shown at open is built";
    EXPECT_TRUE(viewsAt(editor, 10).empty()) << "a hidden page waits";
    plugIn->setValueRealFromGUI(0, 10, 42);
    plugIn->setValueRealFromGUI(0, GuiPlugIn::kBipolarRow, -3);
    // The host's indexes bound to the controls built so far, by automating one of them.
    plugIn->setParameter(7, 1.0f);

    plugIn->setValueRealFromGUI(0, kInternalPageFirst, 1);
    EXPECT_EQ(knobValue(10), 42);
    auto* knob = onlyView<CControl>(editor, 10);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getMax(), 127);
    auto* menu = onlyView<COptionMenu>(editor, GuiPlugIn::kBipolarRow);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNbEntries(), 25);
    EXPECT_STREQ(menu->getEntry(0)->getTitle(), "-12.00");
    EXPECT_EQ(menu->getValue(), -3);
    plugIn->setParameter(10, plugIn->convertRealToNormalValue(10, 100));
    EXPECT_EQ(knobValue(10), 100) << "the host's automation reaches a control built late";

    // Shown again, a page is not built twice.
    plugIn->setValueRealFromGUI(0, kInternalPageFirst, 0);
    plugIn->setValueRealFromGUI(0, kInternalPageFirst, 1);
    EXPECT_EQ(viewsAt(editor, 10).size(), 1u);
    editor->close();
    // A page waits again at the next open.
    ASSERT_TRUE(editor->open(nullptr));
    EXPECT_EQ(knobValue(10), 100);
    editor->close();
}

// An overlay inside a hidden page waits for both its own switch and the page's; one shown by
// the host's automation from another thread is built at the next idle, before the window draws.
TEST_F(WaitingPagesTest, AnOverlayWaitsUntilItAndItsPageAreShown)
{
    plugIn->setValueRealFromGUI(0, 2, 1);
    plugIn->setValueRealFromGUI(0, 11, 5);
    ASSERT_TRUE(editor->open(nullptr));
    EXPECT_TRUE(viewsAt(editor, 11).empty());
    plugIn->setValueRealFromGUI(0, kInternalPageFirst, 1);
    EXPECT_EQ(knobValue(11), 5);
    EXPECT_TRUE(viewsAt(editor, 12).empty()) << "the overlay its switch hides waits";

    plugIn->setValueRealFromGUI(0, 12, 9);
    // Off the page, the overlay's switch shows it but the page hides it: still waiting.
    plugIn->setValueRealFromGUI(0, kInternalPageFirst, 0);
    automateFromAnotherThread(2, 0);
    editor->idle();
    EXPECT_TRUE(viewsAt(editor, 12).empty());
    plugIn->setValueRealFromGUI(0, kInternalPageFirst, 1);
    EXPECT_EQ(knobValue(12), 9);

    automateFromAnotherThread(2, 1);
    editor->idle();
    auto* overlay = onlyView<CControl>(editor, 11);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->getParentView()->isVisible());
    EXPECT_EQ(knobValue(11), 5);
    editor->close();
}

// A page switched by a row of the current part is shown by a change of part, while the editor
// reads every control again: it is built after, with the new part's values.
TEST_F(WaitingPagesTest, APageShownByAChangeOfPartTakesThatPartsValues)
{
    plugIn->setValueRealFromGUI(1, 3, 1);
    plugIn->setValueRealFromGUI(1, 13, 77);
    plugIn->setValueRealFromGUI(0, 13, 11);
    ASSERT_TRUE(editor->open(nullptr));
    EXPECT_TRUE(viewsAt(editor, 13).empty());
    plugIn->setValueRealFromGUI(0, GuiPlugIn::kPartSelect, 1);
    EXPECT_EQ(knobValue(13), 77);
    plugIn->setValueRealFromGUI(0, GuiPlugIn::kPartSelect, 0);
    EXPECT_FALSE(onlyView<CControl>(editor, 13)->getParentView()->isVisible());
    EXPECT_EQ(knobValue(13), 11);
    editor->close();
}
} // namespace gui_test
