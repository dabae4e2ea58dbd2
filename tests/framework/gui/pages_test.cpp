// Pages and overlays switched by a parameter: the visibility switch and the splash container.
#include "csplashcontainer.h"
#include "cvisibler.h"
#include "editortestsupport.h"
#include "internalparameters.h"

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
