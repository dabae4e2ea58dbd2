#include "printers.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::harness;

const CColor kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

class StockControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        liveObjects = CBaseObject::getLiveObjectCount();
        resources.add("strip3.png", filmStrip(20, 20, {kRed, kGreen, kBlue}));
        resources.add("strip2.png", filmStrip(20, 20, {kRed, kGreen}));
        resources.add("handle.png", filmStrip(10, 10, {kBlack}));
        frame = new CFrame(CRect(0, 0, 200, 200), nullptr, &editor);
    }
    void TearDown() override
    {
        frame->forget();
        EXPECT_EQ(CBaseObject::getLiveObjectCount(), liveObjects) << "objects leaked or released twice";
    }

    template <class Control> Control* add(Control* control)
    {
        frame->addView(control);
        return control;
    }
    CBitmap* bitmap(const char* name)
    {
        // The control holds its own reference; the frame's release frees the picture.
        auto* picture = new CBitmap(CResourceDescription(name));
        pictures.push_back(picture);
        return picture;
    }
    void releasePictures()
    {
        for (CBitmap* picture : pictures)
            picture->forget();
        pictures.clear();
    }

    MemoryResources resources;
    Log editorLog;
    RecordingEditor editor{&editorLog};
    RecordingListener listener;
    CFrame* frame = nullptr;
    std::vector<CBitmap*> pictures;
    int32 liveObjects = 0;
};

TEST_F(StockControlTest, KnobDragsLinearlyInLinearModeAndFinelyWithShift)
{
    editor.knobMode = kLinearMode;
    auto* knob = add(new CKnob(CRect(50, 50, 90, 90), &listener, 3, nullptr, nullptr));
    knob->setValue(0.5f);
    // 200 pixels span the range; up and right both raise the value.
    drag(frame, CPoint(70, 70), CPoint(70, 50));
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-5);
    drag(frame, CPoint(70, 70), CPoint(90, 70));
    EXPECT_NEAR(knob->getValue(), 0.7f, 1e-5);
    drag(frame, CPoint(70, 70), CPoint(70, 40), kLButton | kShift);
    EXPECT_NEAR(knob->getValue(), 0.8f, 1e-5);
    drag(frame, CPoint(70, 70), CPoint(70, -500));
    EXPECT_EQ(knob->getValue(), 1.f) << "a drag clamps to the range";
    EXPECT_EQ(listener.log.front(), "begin 3");
    EXPECT_EQ(listener.log.back(), "end 3");
    EXPECT_EQ(editorLog.front(), "editor begin 3");
}

// Handed moves it took no press for (and an up after them), a knob changes nothing and ends
// no gesture; after a drag of its own it is as still.
TEST_F(StockControlTest, AKnobMovesOnlyInsideAPressItTook)
{
    editor.knobMode = kLinearMode;
    auto* knob = add(new CKnob(CRect(50, 50, 90, 90), &listener, 3, nullptr, nullptr));
    knob->setValue(0.5f);
    auto stray = [&]
    {
        for (CPoint where : {CPoint(70, 70), CPoint(70, 30), CPoint(95, 20)})
            knob->onMouseMoved(where, kLButton);
        CPoint where(95, 20);
        knob->onMouseUp(where, kLButton);
    };
    stray();
    EXPECT_EQ(knob->getValue(), 0.5f);
    EXPECT_TRUE(listener.log.empty());
    drag(frame, CPoint(70, 70), CPoint(70, 50));
    const float dragged = knob->getValue();
    listener.log.clear();
    stray();
    EXPECT_EQ(knob->getValue(), dragged);
    EXPECT_TRUE(listener.log.empty());
}

TEST_F(StockControlTest, KnobInCircularModeFollowsTheAngleAndAltSwitchesToLinear)
{
    auto* knob = add(new CKnob(CRect(0, 0, 100, 100), &listener, 1, nullptr, nullptr));
    struct Case
    {
        CPoint where;
        float value;
    } cases[] = {
        {CPoint(50, 0), 0.5f},    // top
        {CPoint(0, 100), 0.f},    // lower left, the start
        {CPoint(100, 100), 1.f},  // lower right, the end
        {CPoint(0, 50), 0.1667f}, // left
        {CPoint(60, 100), 1.f},   // in the gap at the bottom, past the end's side
    };
    for (const Case& c : cases)
    {
        click(frame, c.where);
        EXPECT_NEAR(knob->getValue(), c.value, 1e-3) << c.where.x << "," << c.where.y;
    }
    knob->setValue(0.5f);
    drag(frame, CPoint(0, 100), CPoint(0, 80), kLButton | kAlt);
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-5) << "Alt makes a circular knob linear";
}

TEST_F(StockControlTest, WheelAndKeysStepKnobsNormalizedAndSlidersInTheirOwnUnits)
{
    auto* knob = add(new CKnob(CRect(0, 0, 40, 40), &listener, 1, nullptr, nullptr));
    knob->setMin(0);
    knob->setMax(200);
    knob->setValue(100);
    knob->setWheelInc(0.01f);
    auto* slider = add(
        new CHorizontalSlider(CRect(50, 0, 150, 20), &listener, 2, 50, 150, bitmap("handle.png"), nullptr));
    releasePictures();
    slider->setMin(0);
    slider->setMax(200);
    slider->setValue(100);
    slider->setWheelInc(1);

    wheel(frame, CPoint(10, 10), 1);
    EXPECT_FLOAT_EQ(knob->getValue(), 102) << "one normalized step of the range";
    wheel(frame, CPoint(10, 10), -1, kShift);
    EXPECT_NEAR(knob->getValue(), 101.8f, 1e-3);
    wheel(frame, CPoint(60, 10), 1);
    EXPECT_FLOAT_EQ(slider->getValue(), 101) << "one raw unit";
    wheel(frame, CPoint(60, 10), 500);
    EXPECT_FLOAT_EQ(slider->getValue(), 200) << "the wheel clamps";

    frame->setFocusView(knob);
    EXPECT_EQ(key(frame, VKEY_DOWN), 1);
    EXPECT_NEAR(knob->getValue(), 99.8f, 1e-3);
    frame->setFocusView(slider);
    EXPECT_EQ(key(frame, VKEY_LEFT, 0, MODIFIER_SHIFT), 1);
    EXPECT_NEAR(slider->getValue(), 199.9f, 1e-3);
    EXPECT_EQ(key(frame, VKEY_RETURN), -1);

    // A value in steps moves a whole one with Shift too, where a tenth would snap back.
    knob->setValueStep(0.01f);
    wheel(frame, CPoint(10, 10), 1, kShift);
    EXPECT_NEAR(knob->getValue(), 101.8f, 1e-3);
    slider->setValueStep(1);
    frame->setFocusView(slider);
    EXPECT_EQ(key(frame, VKEY_LEFT, 0, MODIFIER_SHIFT), 1);
    EXPECT_NEAR(slider->getValue(), 198.9f, 1e-3);
}

TEST_F(StockControlTest, AControlClickSetsTheDefaultAsOneGesture)
{
    auto* knob = add(new CKnob(CRect(0, 0, 40, 40), &listener, 4, nullptr, nullptr));
    knob->setDefaultValue(0.25f);
    click(frame, CPoint(20, 20), kLButton | kControl);
    EXPECT_EQ(knob->getValue(), 0.25f);
    EXPECT_EQ(listener.log, (Log{"modifierClicked 4 34", "begin 4", "valueChanged 4 0.25", "end 4"}));
}

TEST_F(StockControlTest, AnimKnobDrawsTheFrameOfItsNormalizedValue)
{
    auto* knob = add(new CAnimKnob(CRect(10, 10, 30, 30), &listener, 1, bitmap("strip3.png")));
    releasePictures();
    EXPECT_EQ(knob->getNumSubPixmaps(), 3);
    knob->setMin(-10);
    knob->setMax(10);
    const std::pair<float, CColor> cases[] = {
        {-10, kRed}, {0, kGreen}, {9.9f, kGreen}, {10, kBlue}, {99, kBlue}};
    for (auto [value, color] : cases)
    {
        knob->setValue(value);
        EXPECT_EQ(pixelAfterIdle(frame, 20, 20), color) << value;
    }
    knob->setInverseBitmap(true);
    knob->setValue(-10);
    EXPECT_EQ(pixelAfterIdle(frame, 20, 20), kBlue);
}

TEST_F(StockControlTest, SliderJumpsToTheClickAndDrawsItsHandleThere)
{
    auto* slider =
        add(new CHorizontalSlider(CRect(0, 0, 110, 10), &listener, 5, 0, 110, bitmap("handle.png"), nullptr));
    auto* vertical = add(
        new CVerticalSlider(CRect(150, 0, 160, 110), &listener, 6, 0, 110, bitmap("handle.png"), nullptr));
    releasePictures();
    click(frame, CPoint(55, 5));
    EXPECT_NEAR(slider->getValue(), 0.5f, 1e-5);
    EXPECT_EQ(slider->getHandleRect(), CRect(50, 0, 60, 10));
    EXPECT_EQ(pixelAfterIdle(frame, 55, 5), kBlack);
    drag(frame, CPoint(55, 5), CPoint(5, 5));
    EXPECT_EQ(slider->getValue(), 0.f);
    // Grabbed on the handle, the handle keeps its grip point instead of jumping.
    slider->setValue(0.5f);
    drag(frame, CPoint(51, 5), CPoint(61, 5));
    EXPECT_NEAR(slider->getValue(), 0.6f, 1e-5);

    // The vertical one has its minimum at the bottom.
    click(frame, CPoint(155, 105));
    EXPECT_EQ(vertical->getValue(), 0.f);
    click(frame, CPoint(155, 5));
    EXPECT_EQ(vertical->getValue(), 1.f);
    EXPECT_EQ(vertical->getHandleRect(), CRect(150, 0, 160, 10));
}

TEST_F(StockControlTest, SliderFromHandleOffsetAndTravelAndWithoutFreeClick)
{
    // Handle at x 10 in the view, 100 pixels of travel handle included: 90 for the value.
    auto* slider = add(new CSlider(CRect(0, 0, 120, 10), &listener, 5, CPoint(10, 0), 100,
                                   bitmap("handle.png"), nullptr));
    releasePictures();
    EXPECT_EQ(slider->getHandleStart(), 10);
    EXPECT_EQ(slider->getHandleRange(), 100);
    EXPECT_EQ(slider->getHandleWidth(), 10);
    EXPECT_EQ(slider->getHandleHeight(), 10);
    EXPECT_EQ(slider->getHandleRect(), CRect(10, 0, 20, 10));
    slider->setValue(1);
    EXPECT_EQ(slider->getHandleRect(), CRect(100, 0, 110, 10));
    click(frame, CPoint(60, 5));
    EXPECT_NEAR(slider->getValue(), 0.5f, 1e-5);

    // Without free click a click beside the handle leaves it; a drag of the handle moves it.
    slider->setFreeClick(false);
    listener.log.clear();
    click(frame, CPoint(20, 5));
    EXPECT_NEAR(slider->getValue(), 0.5f, 1e-5);
    EXPECT_TRUE(listener.log.empty());
    drag(frame, CPoint(57, 5), CPoint(66, 5));
    EXPECT_NEAR(slider->getValue(), 0.6f, 1e-5);

    // A film strip stands in for the picture: the size is set by hand.
    slider->setHandle(nullptr);
    slider->setHandleSize(20, 10);
    slider->setValue(1);
    EXPECT_EQ(slider->getHandleRect(), CRect(90, 0, 110, 10));
}

TEST_F(StockControlTest, SizeToFitTakesTheBackgroundsSize)
{
    auto* view = add(new CView(CRect(5, 5, 100, 100)));
    EXPECT_FALSE(view->sizeToFit()) << "no picture";
    view->setBackground(bitmap("strip3.png"));
    releasePictures();
    EXPECT_TRUE(view->sizeToFit());
    EXPECT_EQ(view->getViewSize(), CRect(5, 5, 25, 65));
    EXPECT_EQ(view->getMouseableArea(), CRect(5, 5, 25, 65));
}

TEST_F(StockControlTest, KickButtonReportsThePressAndTheReturnOnlyWhenReleasedOverIt)
{
    auto* kick = add(new CKickButton(CRect(0, 0, 20, 20), &listener, 7, bitmap("strip2.png")));
    releasePictures();
    mouseDown(frame, CPoint(10, 10));
    EXPECT_EQ(kick->getValue(), 1.f);
    EXPECT_EQ(pixelAfterIdle(frame, 10, 10), kGreen);
    mouseUp(frame, CPoint(10, 10));
    EXPECT_EQ(pixelAfterIdle(frame, 10, 10), kRed);
    EXPECT_EQ(listener.log, (Log{"begin 7", "valueChanged 7 1", "valueChanged 7 0", "end 7"}));

    listener.log.clear();
    drag(frame, CPoint(10, 10), CPoint(50, 50));
    EXPECT_EQ(listener.log, (Log{"begin 7", "valueChanged 7 0", "end 7"}));
}

TEST_F(StockControlTest, MovieButtonTogglesAndMovingOffBeforeReleaseUndoesIt)
{
    auto* button = add(new CMovieButton(CRect(0, 0, 20, 20), &listener, 8, bitmap("strip2.png")));
    releasePictures();
    click(frame, CPoint(5, 5));
    EXPECT_EQ(button->getValue(), 1.f);
    EXPECT_EQ(pixelAfterIdle(frame, 5, 5), kGreen);
    click(frame, CPoint(5, 5));
    EXPECT_EQ(button->getValue(), 0.f);
    listener.log.clear();
    drag(frame, CPoint(5, 5), CPoint(80, 5));
    EXPECT_EQ(button->getValue(), 0.f);
    EXPECT_EQ(listener.log, (Log{"begin 8", "valueChanged 8 1", "valueChanged 8 0", "end 8"}));
}

TEST_F(StockControlTest, RockerSwitchSpringsBackToTheMiddle)
{
    auto* rocker = add(new CRockerSwitch(CRect(0, 0, 20, 20), &listener, 9, bitmap("strip3.png")));
    releasePictures();
    mouseDown(frame, CPoint(2, 10));
    EXPECT_EQ(rocker->getValue(), -1.f);
    EXPECT_EQ(pixelAfterIdle(frame, 10, 10), kRed);
    mouseUp(frame, CPoint(2, 10));
    EXPECT_EQ(pixelAfterIdle(frame, 10, 10), kGreen);
    mouseDown(frame, CPoint(18, 10));
    EXPECT_EQ(pixelAfterIdle(frame, 10, 10), kBlue);
    mouseUp(frame, CPoint(18, 10));
    EXPECT_EQ(listener.log, (Log{"begin 9", "valueChanged 9 -1", "valueChanged 9 0", "end 9", "begin 9",
                                 "valueChanged 9 1", "valueChanged 9 0", "end 9"}));
}

TEST_F(StockControlTest, StockClassNamesAreTestedThroughTheirBases)
{
    auto* anim = add(new CAnimKnob(CRect(0, 0, 1, 1), nullptr, 0, nullptr));
    auto* slider = add(new CVerticalSlider(CRect(0, 0, 1, 1), nullptr, 0, 0, 1, nullptr, nullptr));
    auto* kick = add(new CKickButton(CRect(0, 0, 1, 1), nullptr, 0, nullptr));
    auto* rocker = add(new CRockerSwitch(CRect(0, 0, 1, 1), nullptr, 0, nullptr));
    EXPECT_TRUE(anim->isTypeOf("CKnob") && anim->isTypeOf("CControl") && anim->isTypeOf("CView"));
    EXPECT_TRUE(slider->isTypeOf("CSlider") && slider->isTypeOf("CVerticalSlider"));
    EXPECT_TRUE(kick->isTypeOf("CKickButton") && !kick->isTypeOf("CMovieButton"));
    EXPECT_TRUE(rocker->isTypeOf("CRockerSwitch"));
    auto* copy = static_cast<CAnimKnob*>(anim->newCopy());
    EXPECT_TRUE(copy->isTypeOf("CAnimKnob"));
    copy->forget();
}
} // namespace
