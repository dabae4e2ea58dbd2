/*
 * Checks how a CEditor turns a layout document into a window and back into nothing, and how it
 * translates layout keywords to numbers. The layout tests share a fixture that supplies the
 * pictures; they take an editor from makeEditor and drive it through getRect, open, idle and
 * close. Built views are then looked up by their place in the frame or by their tag in the
 * editor's view map, so both the order of the elements and their Index or Parameter matter. The
 * last two tests need neither plug-in nor layout and call the keyword and range helpers directly.
 */
#include "cbitmapmanager.h"
#include "ccontainer.h"
#include "ceditorframe.h"
#include "cmoviebuttonbc.h"
#include "editortestsupport.h"

#include <numbers>

using namespace VSTGUI;

namespace gui_test
{
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
// Sizes are left, top, width and height: the knob's "200 0 32 32" becomes the rectangle 200, 0,
// 232, 32. The tests fetch some children of the frame by position and count them, so inserting or
// moving an element shifts those numbers. The elements from CNoSuchView on are wrong on purpose,
// each in its own way, and the button with Index 12 stands outside the CFrame.
constexpr const char* kStockLayout = R"(<Layout>
  <Defaults><Font Name="Sans" Size="9"/></Defaults>
  <Bitmaps>
    <Bitmap Name="knob" File="knob.png"/>
    <Bitmap Name="handle" File="handle.png"/>
    <Bitmap Name="panel" File="panel.png" Tile="true" TileRect="2 2 2 2"/>
  </Bitmaps>
  <CFrame Size="10 20 400 300" Parameter="Part Select" Part="0" BackColor="1 2 3 255" Background="panel">
    <CViewContainer Size="0 0 200 100" Background="panel">
      <CViewContainer Size="10 10 100 50">
        <CViewContainer Size="5 5 50 20">
          <CKickButton Size="1 1 10 10" Index="3" Part="1"/>
        </CViewContainer>
      </CViewContainer>
    </CViewContainer>
    <CAnimKnob Size="200 0 32 32" Parameter="Row 10" Background="knob" StartAngle="-90" RangeAngle="180"
               Transparent="false" Enabled="false"/>
    <CMovieButton Size="240 0 20 20" Parameter="Row 2" Background="knob"/>
    <CRockerSwitch Size="270 0 30 10" Index="4" Style="Vertical"/>
    <CHorizontalSlider Size="20 110 100 10" Index="5" Handle="handle" MinPos="3" MaxPos="4"/>
    <CVerticalSlider Size="110 110 10 100" Index="6" Handle="handle" Style="Top Bottom"/>
    <COptionMenu Size="130 110 60 16" Parameter="Row 20" Align="Right" ForeColor="9 8 7 255"/>
    <CTabView Size="200 110 100 100" TabPosition="Bottom"/>
    <CScrollView Size="0 230 100 50" ContainerSize="0 0 100 500" Style="VerticalScrollbar">
      <CKickButton Size="0 400 10 10" Index="7"/>
    </CScrollView>
    <CNoSuchView Size="0 0 10 10"><CKickButton Index="8"/></CNoSuchView>
    <CKickButton Size="0 0 10 10" Index="9" Size2="x"/>
    <CKickButton Size="not a rectangle" Index="11" Background="no such bitmap" Parameter="No Such Row"/>
  </CFrame>
  <CKickButton Size="0 0 10 10" Index="12"/>
</Layout>)";

// Supplies the three pictures that kStockLayout names. They have different widths, 32, 8 and 6
// pixels, so a test can tell by the width which file a bitmap came from.
class EditorLayoutTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, then the pictures; an editor made later in a test body
        // finds them when it reads its layout.
        EditorTest::SetUp();
        resources.add("knob.png", harness::filmStrip(32, 32, {kRedCColor, kGreenCColor}));
        resources.add("handle.png", harness::filmStrip(8, 6, {kBlueCColor}));
        resources.add("panel.png", harness::filmStrip(6, 6, {kGreyCColor}));
    }
};
} // namespace

// Read at the first request for the window's size (or its bitmaps, or the window), not when
// the instance is made: an instance whose window never opens never reads its layout.
TEST_F(EditorLayoutTest, TheFirstRequestForTheSizeReadsSizeFontAndBitmaps)
{
    CEditor* editor = makeEditor(kStockLayout);
    EXPECT_EQ(editor->getEditorRect().right, 0) << "nothing read when the instance is made";
    ERect* size = nullptr;
    ASSERT_TRUE(editor->getRect(&size));
    // getRect hands out the address of the editor's own rectangle, not a copy, so the host's
    // pointer sees later changes to it.
    ASSERT_EQ(size, &editor->getEditorRect());
    EXPECT_EQ(editor->getEditorRect().top, 0);
    EXPECT_EQ(editor->getEditorRect().left, 0);
    EXPECT_EQ(editor->getEditorRect().bottom, 300);
    EXPECT_EQ(editor->getEditorRect().right, 400);
    EXPECT_EQ(editor->getKnobMode(), kLinearMode);
    ASSERT_NE(editor->getDefaultFont(), nullptr);
    EXPECT_STREQ(editor->getDefaultFont()->getName(), "Sans");
    EXPECT_EQ(editor->getDefaultFont()->getSize(), 9);
    EXPECT_NE(editor->getBitmap("knob"), nullptr);
    // Asking for the size loads fonts and bitmaps but builds no views; the frame exists only once
    // open has run.
    EXPECT_EQ(editor->getFrame(), nullptr);

    // Without a Font child the default font stays the stock one; without a document nothing
    // changes and open still answers true.
    CEditor* plain = makeEditor("<Layout><Defaults/></Layout>");
    ASSERT_TRUE(plain->getRect(&size));
    EXPECT_EQ(plain->getDefaultFont(), kNormalFont);
    CEditor* none = makeEditor("");
    ASSERT_TRUE(none->getRect(&size));
    EXPECT_EQ(none->getEditorRect().right, 0);
    // An open editor need not have a frame: with an empty document open succeeds and getFrame
    // still gives null, so code that uses the frame has to test it.
    EXPECT_TRUE(none->open(nullptr));
    EXPECT_TRUE(none->isEditorOpen());
    EXPECT_EQ(none->getFrame(), nullptr);
}

TEST_F(EditorLayoutTest, OpenBuildsEveryStockTypeWithItsAttributes)
{
    CEditor* editor = makeEditor(kStockLayout);
    ASSERT_TRUE(editor->open(nullptr));
    auto* frame = dynamic_cast<CEditorFrame*>(editor->getFrame());
    ASSERT_NE(frame, nullptr);
    // The layout places the frame at 10, 20, but a frame starts at the origin of its window: only
    // the width 400 and height 300 survive.
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 400, 300));
    EXPECT_EQ(frame->getBackgroundColor(), (CColor{1, 2, 3, 255}));
    EXPECT_EQ(frame->getBackground(), editor->getBitmap("panel"));
    // The frame's parameter is kept as the frame tag, apart from the view map, where the frame is
    // listed among the views without a control key.
    EXPECT_EQ(editor->getFrameTag(), GuiPlugIn::kPartSelect);

    // Containers nest to any depth; the innermost holds its button.
    ASSERT_EQ(frame->getNbViews(), 11);
    auto* outer = dynamic_cast<CContainer*>(frame->getView(0));
    ASSERT_NE(outer, nullptr);
    auto* middle = dynamic_cast<CContainer*>(outer->getView(0));
    ASSERT_NE(middle, nullptr);
    auto* inner = dynamic_cast<CContainer*>(middle->getView(0));
    ASSERT_NE(inner, nullptr);
    auto* kick = dynamic_cast<CKickButton*>(inner->getView(0));
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(editor->getViewPart(kick), 1);
    EXPECT_EQ(viewsAt(editor, CEditor::kNoControlKey).size(), 6u) << "frame, three containers, tab and scroll views";

    auto* knob = onlyView<CAnimKnob>(editor, 10);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getViewSize(), CRect(200, 0, 232, 32));
    // The layout gives degrees and the knob holds radians. The start of -90 comes back as plus
    // half pi, so its sign is not carried over, while the range of 180 comes back as pi.
    EXPECT_FLOAT_EQ(knob->getStartAngle(), float(std::numbers::pi / 2));
    EXPECT_FLOAT_EQ(knob->getRangeAngle(), float(std::numbers::pi));
    EXPECT_FALSE(knob->getTransparency());
    EXPECT_FALSE(knob->getMouseEnabled());
    EXPECT_EQ(knob->getBackground(), editor->getBitmap("knob"));
    // The range, default and wheel step come from the parameter: 0..127 in 128 steps.
    EXPECT_EQ(knob->getMin(), 0);
    EXPECT_EQ(knob->getMax(), 127);
    // 128 values have 127 gaps between them, so one wheel step is 1/127 and not 1/128.
    EXPECT_FLOAT_EQ(knob->getWheelInc(), 1.f / 127);
    // An element without a Part attribute takes the plug-in's current part, unlike the button
    // above, whose Part="1" is kept.
    EXPECT_EQ(editor->getViewPart(knob), plugIn->getCurrentPart());

    auto* movie = onlyView<CMovieButtonBC>(editor, 2);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->getMax(), 1);
    auto* rocker = onlyView<CRockerSwitch>(editor, 4);
    ASSERT_NE(rocker, nullptr);
    EXPECT_EQ(rocker->getStyle(), kVertical);
    EXPECT_FLOAT_EQ(rocker->getWheelInc(), 1.f);

    auto* horizontal = onlyView<CHorizontalSlider>(editor, 5);
    ASSERT_NE(horizontal, nullptr);
    // No Style is given here, so the direction comes from the element type and the left end is the
    // default. The vertical slider below names both Top and Bottom and gets both flags beside its
    // direction.
    EXPECT_EQ(horizontal->getStyle(), kHorizontal | kLeft);
    EXPECT_EQ(horizontal->getHandle(), editor->getBitmap("handle"));
    EXPECT_EQ(horizontal->getHandleStart(), 3) << "within the view, wherever the view sits";
    // The margins come off the view's width of 100, which leaves 93 pixels; the handle's own width
    // of 8 is not subtracted. The vertical slider has no margins and keeps its full height of 100.
    EXPECT_EQ(horizontal->getHandleRange(), 100 - 3 - 4);
    auto* vertical = onlyView<CVerticalSlider>(editor, 6);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->getStyle(), kVertical | kTop | kBottom);
    EXPECT_EQ(vertical->getHandleRange(), 100);
    EXPECT_EQ(vertical->getHandleStart(), 0) << "within the view, wherever the view sits";

    auto* menu = onlyView<COptionMenu>(editor, GuiPlugIn::kBipolarRow);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getHoriAlign(), kRightText);
    EXPECT_EQ(menu->getFontColor(), (CColor{9, 8, 7, 255}));
    EXPECT_EQ(menu->getBackColor(), kWhiteCColor);
    EXPECT_EQ(menu->getFont(), editor->getDefaultFont());
    // Its list is the parameter's value texts, lowest first.
    ASSERT_EQ(menu->getNbEntries(), 25);
    EXPECT_STREQ(menu->getEntry(0)->getTitle(), "-12.00");
    // From -12 to 12 in whole steps makes 25 entries, so the last index is 24.
    EXPECT_STREQ(menu->getEntry(24)->getTitle(), "12.00");

    auto* tabs = dynamic_cast<CTabView*>(frame->getView(7));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getTabPosition(), CTabView::kPositionBottom);
    auto* scroll = dynamic_cast<CScrollView*>(frame->getView(8));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getContainerSize(), CRect(0, 0, 100, 500));
    ASSERT_NE(scroll->getVerticalScrollbar(), nullptr);
    EXPECT_EQ(scroll->getVerticalScrollbar()->getScrollerColor(), kGreyCColor);
    // The button lies at 400 in a container 500 high, far below the 50 visible pixels, and is
    // bound all the same.
    EXPECT_EQ(viewsAt(editor, 7).size(), 1u);

    // Bad input: the unknown element goes with what it holds, an unreadable size leaves the
    // default, an unknown bitmap none and an unknown parameter binds to nothing.
    EXPECT_TRUE(viewsAt(editor, 8).empty());
    // This button also has Index="11", yet it is found under the invalid index: a Parameter name
    // that matches nothing overrides a usable Index.
    auto* broken = onlyView<CKickButton>(editor, kParameterInvalidIndex);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->getViewSize(), CRect(0, 0, 32, 32));
    EXPECT_EQ(broken->getBackground(), nullptr);
    // With no parameter to give a number of steps, the wheel moves by a hundredth of the control's
    // range, the same fallback stepFraction gives.
    EXPECT_FLOAT_EQ(broken->getWheelInc(), 0.01f * (broken->getMax() - broken->getMin()));

    // A view beside the frame is bound but shown nowhere.
    auto* beside = onlyView<CKickButton>(editor, 12);
    ASSERT_NE(beside, nullptr);
    EXPECT_FALSE(frame->isChild(beside, true));
}

TEST_F(EditorLayoutTest, ReopeningRebuildsAndLeaksNothing)
{
    CEditor* editor = makeEditor(kStockLayout);
    ASSERT_TRUE(editor->open(nullptr));
    editor->close();
    // The counts are taken after one complete open and close, so whatever the editor keeps loaded
    // between openings is part of the baseline and does not look like a leak.
    const int32 objects = CBaseObject::getLiveObjectCount();
    const int32 bitmaps = CBitmap::getLiveCount();
    // Twenty rounds add up even a single object left behind per round, and the second open inside
    // each round covers the path that replaces a window still standing.
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE(editor->open(nullptr));
        editor->idle();
        // Opening again without a close rebuilds once.
        ASSERT_TRUE(editor->open(nullptr));
        EXPECT_EQ(viewsAt(editor, 10).size(), 1u);
        editor->close();
        EXPECT_TRUE(editor->getViewMap().empty());
        EXPECT_EQ(editor->getFrame(), nullptr);
    }
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), objects);
    EXPECT_EQ(CBitmap::getLiveCount(), bitmaps);
}

TEST_F(EditorLayoutTest, TwoEditorsShareTheBitmapsUntilTheLastGoes)
{
    ERect* size = nullptr;
    ASSERT_TRUE(makeEditor(kStockLayout)->getRect(&size)) << "the first reads its bitmaps";
    auto second = std::make_unique<GuiPlugIn>();
    // This layout gives the name "knob" to the 6 pixel wide panel picture, so a width of 32 below
    // can only come from the first editor's knob.png.
    second->layout = R"(<L><Bitmaps><B Name="knob" File="panel.png"/><B Name="extra" File="panel.png"/></Bitmaps></L>)";
    auto* other = new CEditor(second.get());
    second->setEditor(other);
    EXPECT_EQ(other->getBitmap("knob")->getWidth(), 32) << "the first bitmap of a name wins";
    EXPECT_NE(other->getBitmap("extra"), nullptr);
    // Each of the two editors holds one reference to the shared manager. The test deletes no
    // editor itself: resetting a plug-in takes its editor along, and the manager goes with the
    // last reference.
    EXPECT_EQ(CBitmapManager::getRefCount(), 2);
    second.reset();
    EXPECT_NE(CBitmapManager::peek(), nullptr);
    plugIn.reset();
    EXPECT_EQ(CBitmapManager::peek(), nullptr);
}

TEST_F(EditorLayoutTest, KnobModeFollowsControlMode)
{
    CEditor* editor = makeEditor(kStockLayout);
    ASSERT_TRUE(editor->open(nullptr));
    // Control mode 0 follows the host, shown with both host modes; 1 gives circular and 2 linear.
    // Those two rows set the host to the opposite mode, so a result merely passed through from the
    // host would fail.
    const struct
    {
        float controlMode;
        int32 hostMode;
        int32 expected;
    } rows[] = {{0, kCircularMode, kCircularMode}, {0, kLinearMode, kLinearMode}, {1, kLinearMode, kCircularMode},
                {2, kCircularMode, kLinearMode}};
    for (const auto& row : rows)
    {
        editor->setKnobMode(row.hostMode);
        plugIn->setValueReal(0, GuiPlugIn::kControlMode, row.controlMode);
        EXPECT_EQ(editor->getKnobMode(), row.expected) << "control mode " << row.controlMode;
    }
}

TEST(EditorKeywords, StyleAlignBrowserAndTab)
{
    // The keyword functions work without a plug-in, which is why null will do here.
    CEditor editor(nullptr);
    // Keywords are found anywhere in the text, with or without spaces between them, and their bits
    // are added: three here, and 128 + 256 = 384 for the next.
    EXPECT_EQ(editor.getStyle("NoFrameMultipleCheck"), 16384 + 32768 + 1024);
    EXPECT_EQ(editor.getStyle("3DIn3DOut"), 384);
    EXPECT_EQ(editor.getStyle("ShadowTextLeft"), 12);
    EXPECT_EQ(editor.getStyle(""), 0);
    EXPECT_EQ(editor.getHorizontalTextAlign("Center Bottom"), kCenterText);
    EXPECT_EQ(editor.getVerticalTextAlign("Center Bottom"), 64);
    EXPECT_EQ(editor.getHorizontalTextAlign("RightMiddle"), kRightText);
    EXPECT_EQ(editor.getVerticalTextAlign("RightMiddle"), 0);
    EXPECT_EQ(editor.getHorizontalTextAlign(""), kLeftText);
    // An empty text is not the same as "Middle": it gives 32, while "RightMiddle" gives 0.
    EXPECT_EQ(editor.getVerticalTextAlign(""), 32);
    EXPECT_EQ(editor.getBrowserStyle("HorizontalScrollbarVerticalScrollbarHeader"), 1 + 2 + 64);
    EXPECT_EQ(editor.getBrowserStyle("NoFrame RowLines ColLines"), 4 + 16 + 32);
    // A position is a single choice, not a sum of bits: with both words present Left wins,
    // although Bottom alone gives 3.
    EXPECT_EQ(editor.getTabPosition("LeftBottom"), 0);
    EXPECT_EQ(editor.getTabPosition("Bottom"), 3);
    EXPECT_EQ(editor.getTabPosition(""), 2);
    EXPECT_EQ(editor.getViewType("CAlwaysCircularKnob"), 9);
    EXPECT_EQ(editor.getViewType("CMaskedKnob"), 8);
    EXPECT_EQ(editor.getViewType("CButton"), 12);
    EXPECT_EQ(editor.getViewType("CMovieButton"), 11);
    EXPECT_EQ(editor.getViewType("CURLButton"), 47);
    // Type names are matched with their case, and -1 marks an unknown one; 0 would not do as a
    // test for failure.
    EXPECT_EQ(editor.getViewType("cframe"), -1);
    EXPECT_EQ(editor.getViewType(""), -1);
}

TEST(EditorRanges, StepFractionAndSliderResolutionNeverDivideByZero)
{
    EXPECT_FLOAT_EQ(stepFraction(128), 1.f / 127);
    EXPECT_FLOAT_EQ(stepFraction(0), 0.01f);
    // A single step has zero gaps, so dividing by the count less one would fail just as a count of
    // 0 does; both fall back to 0.01.
    EXPECT_FLOAT_EQ(stepFraction(1), 0.01f);
    float coarse = 0, fine = 0;
    sliderDisplayResolution(0, 0, 0.01f, coarse, fine);
    EXPECT_EQ(coarse, 1);
    EXPECT_EQ(fine, 10);
    // The formula checked below for a range of 100 would give 80 / 30, about 2.67, for 300; the
    // expected 1 shows that it is not applied to so wide a range.
    sliderDisplayResolution(0, 300, 0.01f, coarse, fine);
    EXPECT_EQ(coarse, 1);
    sliderDisplayResolution(0, 100, 0.01f, coarse, fine);
    // For a range of 100 this is 80 / 10 = 8 coarse and 800 / 10 = 80 fine.
    EXPECT_FLOAT_EQ(coarse, 80.f / (0.1f * 100));
    EXPECT_FLOAT_EQ(fine, 800.f / (0.1f * 100));
}
} // namespace gui_test
