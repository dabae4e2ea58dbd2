#include "canimslider.h"
#include "cmaskedknob.h"
#include "csliderdisplay.h"
#include "editortestsupport.h"
#include "parametertype.h"

#include <numbers>

using namespace VSTGUI;

namespace gui_test
{
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
constexpr int64_t kEmptyRow = 30;

constexpr const char* kKnobLayout = R"(<Layout>
  <CFrame Size="0 0 400 300" Parameter="Part Select" Part="0">
    <CMaskedKnob Size="0 0 40 40" Parameter="Row 10" HasSpring="true" Spring="64" StartAngle="-90" RangeAngle="180"/>
    <CVerticalKnob Size="50 0 40 40" Parameter="Row 11"/>
    <CHorizontalKnob Size="100 0 40 40" Parameter="Row 12"/>
    <CAlwaysCircularKnob Size="150 0 40 40" Parameter="Row 20"/>
    <CAnimSlider Size="0 50 120 20" Parameter="Row 13" MinPos="10" MaxPos="110" HandleSize="2 0 12 20" Style="Horizontal"/>
    <CHorizontalAnimSlider Size="0 80 120 20" Parameter="Row 14" MaxPos="100" Style="Right"/>
    <CVerticalAnimSlider Size="200 50 20 120" Parameter="Row 15" MaxPos="100"/>
    <CSliderDisplay Size="0 150 100 16" Parameter="Row 16" Style="DoubleClick"/>
    <CSliderDisplay Size="0 170 100 16" Index="2011" Part="0"/>
    <CMaskedKnob Size="250 0 40 40" Parameter="Row 30"/>
    <CAnimSlider Size="250 50 120 20" Parameter="Row 30" Style="Horizontal"/>
    <CSliderDisplay Size="250 150 100 16" Parameter="Row 30"/>
  </CFrame>
</Layout>)";

class KnobFactoryTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // A row of one value: nothing to move and nothing to divide by.
        ParameterType* empty = plugIn->getParameterType(kEmptyRow);
        empty->setMaxValue(0);
        empty->setStepCount(1);
        editor = makeEditor(kKnobLayout);
        ASSERT_TRUE(editor->open(nullptr));
        frame = editor->getFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        ParameterType* empty = plugIn->getParameterType(kEmptyRow);
        empty->setMaxValue(127);
        empty->setStepCount(128);
        EditorTest::TearDown();
    }
    template <class View> View* viewAt(int64_t tag, size_t index = 0)
    {
        auto views = viewsAt(editor, tag);
        EXPECT_LT(index, views.size()) << tag;
        return index < views.size() ? dynamic_cast<View*>(views[index]) : nullptr;
    }

    CEditor* editor = nullptr;
    CFrame* frame = nullptr;
};
} // namespace

TEST_F(KnobFactoryTest, TheKnobElementsSetStyleMaskSpringAndAngles)
{
    struct Case
    {
        int64_t tag;
        long style;
        bool masked;
    } cases[] = {{10, 0, true}, {11, 2, false}, {12, 1, false}, {20, 0x10000, true}};
    for (const Case& c : cases)
    {
        auto* knob = viewAt<CMaskedKnob>(c.tag);
        ASSERT_NE(knob, nullptr) << c.tag;
        EXPECT_EQ(knob->getStyle(), c.style) << c.tag;
        EXPECT_EQ(knob->getMaskedHitTest(), c.masked) << c.tag;
    }
    auto* sprung = viewAt<CMaskedKnob>(10);
    EXPECT_TRUE(sprung->getHasSpring());
    EXPECT_EQ(sprung->getSpring(), 64);
    EXPECT_FLOAT_EQ(sprung->getStartAngle(), float(std::numbers::pi / 2));
    EXPECT_FLOAT_EQ(sprung->getRangeAngle(), float(std::numbers::pi));
    auto* plain = viewAt<CMaskedKnob>(11);
    EXPECT_FALSE(plain->getHasSpring());
    EXPECT_EQ(plain->getSpring(), 0.5f);
    EXPECT_FLOAT_EQ(plain->getStartAngle(), float(3 * std::numbers::pi / 4));
    EXPECT_FLOAT_EQ(plain->getRangeAngle(), float(3 * std::numbers::pi / 2));
}

TEST_F(KnobFactoryTest, TheSliderElementsSetAxisEndsTravelAndHandle)
{
    struct Case
    {
        int64_t tag;
        int32 style;
        bool inverted;
        CCoord travel;
    } cases[] = {
        {13, kHorizontal | kLeft, false, 100},
        {14, kHorizontal | kRight, true, 100},
        {15, kVertical | kBottom, true, 100},
    };
    for (const Case& c : cases)
    {
        auto* slider = viewAt<CAnimSlider>(c.tag);
        ASSERT_NE(slider, nullptr) << c.tag;
        EXPECT_EQ(slider->getStyle(), c.style) << c.tag;
        EXPECT_EQ(slider->getInverted(), c.inverted) << c.tag;
        EXPECT_EQ(slider->getHandleRange(), c.travel) << c.tag;
        EXPECT_EQ(slider->getMax(), 127) << c.tag;
    }
    auto* slider = viewAt<CAnimSlider>(13);
    EXPECT_EQ(slider->getOffsetHandle(), CPoint(2, 0));
    EXPECT_EQ(slider->getHandleWidth(), 12);
    EXPECT_EQ(slider->getHandleHeight(), 20);
    EXPECT_EQ(viewAt<CAnimSlider>(14)->getHandleWidth(), 1) << "HandleSize defaults to 0 0 1 1";
}

TEST_F(KnobFactoryTest, SliderDisplaysTakeTheirResolutionFromTheRowAndKeepIt)
{
    auto* display = viewAt<CSliderDisplay>(16);
    ASSERT_NE(display, nullptr);
    EXPECT_NEAR(display->getCoarseResolution(), 0.1409f, 1e-4) << "0..127 in 128 steps";
    EXPECT_NEAR(display->getFineResolution(), 0.01409f, 1e-5);
    EXPECT_EQ(display->getStyle() & kDoubleClickStyle, kDoubleClickStyle);
    auto* wide = viewAt<CSliderDisplay>(2011);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getCoarseResolution(), 1) << "a maximum of 256: one unit a pixel";
    EXPECT_FLOAT_EQ(wide->getFineResolution(), 0.1f);
    display->setResolution(5, 5);
    editor->updateControls();
    EXPECT_NEAR(display->getCoarseResolution(), 0.1409f, 1e-4) << "the ranges from the plug-in set it again";
}

TEST_F(KnobFactoryTest, AWheelTurnOnAKnobMovesItsRowOneStepAndTheHostSeesIt)
{
    auto* knob = viewAt<CMaskedKnob>(20);
    const float before = plugIn->getValueReal(0, GuiPlugIn::kBipolarRow);
    hostCalls.clear();
    harness::wheel(frame, CPoint(170, 20), 1);
    EXPECT_FLOAT_EQ(plugIn->getValueReal(0, GuiPlugIn::kBipolarRow), before + 1) << "one of 25 steps over -12..12";
    EXPECT_FLOAT_EQ(knob->getValue(), before + 1);
    EXPECT_EQ(hostEdits(), (std::vector<std::string>{"begin 20", "automate 20", "end 20"}));
    for (const HostCall& call : hostCalls)
    {
        if (call.opcode == audioMasterAutomate)
        {
            EXPECT_FLOAT_EQ(call.opt, (before + 1 + 12) / 24);
        }
    }
    // With Shift a notch is still a whole step: a finer one would be snapped back to nothing.
    harness::wheel(frame, CPoint(170, 20), -1, kShift);
    EXPECT_FLOAT_EQ(plugIn->getValueReal(0, GuiPlugIn::kBipolarRow), before);
}

TEST_F(KnobFactoryTest, ASliderDisplaysTypedTextReachesThePlugInAsTextAndItsDragAsAValue)
{
    auto* display = viewAt<CSliderDisplay>(16);
    harness::mouseDown(frame, CPoint(50, 158), kLButton | kDoubleClick);
    ASSERT_TRUE(display->isEditing()) << "a slider display opens its own text, not the inline field";
    EXPECT_EQ(editor->getInlineEdit(), nullptr);
    harness::typeText(frame, "42");
    harness::key(frame, VKEY_RETURN);
    EXPECT_EQ(plugIn->guiCalls, (std::vector<std::string>{"string 0 16 42"}));
    EXPECT_EQ(plugIn->getValueReal(0, 16), 42);

    plugIn->guiCalls.clear();
    harness::drag(frame, CPoint(50, 158), CPoint(50, 138));
    EXPECT_TRUE(plugIn->guiCalls.empty()) << "a drag sets the value, not a text";
    EXPECT_NEAR(plugIn->getValueReal(0, 16), 42 + 20 * 0.1409f, 0.6f);
}

TEST_F(KnobFactoryTest, ControlsOfARowWithOneValueMoveNothing)
{
    auto* knob = viewAt<CMaskedKnob>(kEmptyRow, 0);
    auto* slider = viewAt<CAnimSlider>(kEmptyRow, 1);
    auto* display = viewAt<CSliderDisplay>(kEmptyRow, 2);
    ASSERT_TRUE(knob && slider && display);
    hostCalls.clear();
    for (CPoint where : {CPoint(270, 20), CPoint(300, 60), CPoint(300, 158)})
    {
        harness::drag(frame, where, where + CPoint(40, -60));
        harness::wheel(frame, where, 3);
    }
    frame->renderToImage();
    for (CControl* control : {static_cast<CControl*>(knob), static_cast<CControl*>(slider), static_cast<CControl*>(display)})
        EXPECT_EQ(control->getValue(), 0);
    EXPECT_EQ(plugIn->getValueReal(0, kEmptyRow), 0);
    for (const HostCall& call : hostCalls)
    {
        if (call.opcode == audioMasterAutomate)
        {
            EXPECT_TRUE(std::isfinite(call.opt));
        }
    }
}
} // namespace gui_test
