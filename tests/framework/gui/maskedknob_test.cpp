/*
 * Drives a CMaskedKnob with presses, moves, modifiers and wheel turns, and checks the value it
 * ends on, what its listener logs, the pixels it draws and the points it accepts as hits. The
 * fixture builds a frame on a recording editor, whose knobMode picks between linear and circular
 * dragging. Knobs are handed to the frame, and input goes through the frame except where a test
 * calls the knob directly. A count of live objects taken around each test shows a reference kept
 * or dropped once too often.
 */
#include "cmaskedknob.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace VSTGUI;
using namespace VSTGUI::harness;

namespace gui_test
{
namespace
{
const CColor kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

class MaskedKnobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the frame exists, so the count in TearDown matches only once the frame, its
        // views and the pictures are gone.
        liveObjects = CBaseObject::getLiveObjectCount();
        frame = new CFrame(CRect(0, 0, 300, 300), nullptr, &editor);
    }
    void TearDown() override
    {
        // Drops the reference each picture got from new. This and the frame's release must both
        // come before the count below.
        for (CBitmap* picture : pictures)
            picture->forget();
        // The frame takes the views still in it along, so a test may leave its knobs there.
        frame->forget();
        EXPECT_EQ(CBaseObject::getLiveObjectCount(), liveObjects) << "objects leaked or released twice";
    }
    // A 40 x 40 knob of 0..127 at (100, 100), the layout's default angles.
    CMaskedKnob* addKnob(float value = 50, long style = 0, CCoord width = 40, CCoord height = 40)
    {
        // Tag 7 is the number in the listener's lines, such as "begin 7".
        auto* knob = new CMaskedKnob(CRect(100, 100, 100 + width, 100 + height), &listener, 7, nullptr);
        knob->setMax(127);
        knob->setValue(value);
        knob->setStyle(style);
        frame->addView(knob);
        return knob;
    }
    CBitmap* bitmap(const char* name)
    {
        // The name must have been added to the resources first. The list keeps the reference from
        // new until TearDown.
        auto* picture = new CBitmap(CResourceDescription(name));
        pictures.push_back(picture);
        return picture;
    }
    // Turns a point relative to the knob into one of the frame: at(20, 0) is (120, 100), the
    // middle of the top edge. A negative y lies above the knob, where a drag may still go.
    static CPoint at(CCoord x, CCoord y) { return CPoint(100 + x, 100 + y); }

    MemoryResources resources;
    Log editorLog;
    RecordingEditor editor{&editorLog};
    RecordingListener listener;
    CFrame* frame = nullptr;
    std::vector<CBitmap*> pictures;
    int32 liveObjects = 0;
};
} // namespace

// The dial starts 45 degrees past straight down and spans 270. The left edge lies another 45
// degrees on and reads 127 * 45 / 270 = 21.17; the top lies 135 degrees on and reads 63.5.
// Straight down comes before the start, so its negative result is raised to 0.
TEST_F(MaskedKnobTest, ValueFromPointRunsClockwiseFromTheLowerLeftOverTheTop)
{
    CMaskedKnob* knob = addKnob();
    // Its middle is at (20, 30), but the values match the square knob's only if the angle is taken
    // around (20, 20).
    CMaskedKnob* tall = addKnob(50, 0, 40, 60);
    struct Case
    {
        CPoint where;
        float value;
        const char* what;
    } cases[] = {
        {CPoint(0, 40), 0, "lower-left diagonal"},
        {CPoint(0, 20), 127.f / 6, "left"},
        {CPoint(20, 0), 63.5f, "top"},
        {CPoint(40, 20), 127.f * 5 / 6, "right"},
        {CPoint(40, 40), 127, "lower-right diagonal"},
        {CPoint(20, 40), 0, "straight down, raised to the minimum"},
        // Past the maximum the angle keeps growing: the drag clamps it, not this.
        {CPoint(21, 40), float(127 * (7 * std::numbers::pi / 4 - std::atan2(1.0, 20.0)) / (1.5 * std::numbers::pi)),
         "just right of straight down"},
    };
    for (const Case& c : cases)
    {
        // Each call gets a fresh copy of the point, so nothing the first call does to it can reach
        // the second.
        CPoint p = c.where;
        EXPECT_NEAR(knob->valueFromPoint(p), c.value, 1e-3) << c.what;
        p = c.where;
        EXPECT_NEAR(tall->valueFromPoint(p), c.value, 1e-3) << c.what << ": the centre is half the width down";
    }
    // The dial now runs from straight left to straight right, so the top is 90 of 180 degrees on
    // and reads half of 127.
    knob->setStartAngle(float(std::numbers::pi / 2));
    knob->setRangeAngle(float(std::numbers::pi));
    CPoint top(20, 0);
    EXPECT_NEAR(knob->valueFromPoint(top), 63.5f, 1e-3) << "a half dial from the left over the top";
    knob->setRangeAngle(0);
    EXPECT_EQ(knob->valueFromPoint(top), 0) << "no range angle divides by nothing";
}

// At the bottom a tiny move turns the angle from one end of the dial to the other. On the left the
// angle alone would read 21.17, which is 105.83 below the pinned 127 and more than half the range,
// so the knob stays. On the right it reads 105.83, only 21.17 away, and the knob follows again.
TEST_F(MaskedKnobTest, CircularDragPinsAtTheEndItCameFromUntilTheDialIsBackWithinHalfTheRange)
{
    CMaskedKnob* knob = addKnob(0);
    mouseDown(frame, at(20, 0));
    EXPECT_NEAR(knob->getValue(), 63.5f, 1e-3) << "a circular click takes the angle";
    struct Step
    {
        CPoint where;
        float value;
        const char* what;
    } steps[] = {
        {CPoint(40, 20), 127.f * 5 / 6, "right"},
        {CPoint(40, 40), 127, "lower right"},
        {CPoint(21, 39), 127, "into the dead zone: clamped to the maximum"},
        {CPoint(19, 39), 127, "across the bottom: pinned"},
        {CPoint(0, 20), 127, "still pinned on the left"},
        {CPoint(20, 0), 127, "the top is more than half the range away"},
        {CPoint(40, 20), 127.f * 5 / 6, "back within half the range: follows again"},
    };
    for (const Step& s : steps)
    {
        mouseMoved(frame, at(s.where.x, s.where.y));
        EXPECT_NEAR(knob->getValue(), s.value, 1e-3) << s.what;
        // The tolerance above would accept a value slightly over the maximum; this bound is exact.
        EXPECT_LE(knob->getValue(), 127) << s.what;
    }
    mouseUp(frame, at(40, 20));
    // The value changes in between vary with the steps, so only the bracket around them is
    // checked.
    EXPECT_EQ(listener.log.front(), "begin 7");
    EXPECT_EQ(listener.log.back(), "end 7");
}

// The style is decisive where it is set: horizontal and vertical force linear, always circular
// forces circular, and Alt changes neither. With style 0 the editor's mode counts, and Alt swaps
// it for the other kind.
TEST_F(MaskedKnobTest, KnobModeAltAndStyleChooseLinearOrCircular)
{
    // From 50, 100 pixels up: linear gives +63.5 (200 pixels span the range), +12.7 with Shift
    // (five times finer); circular takes the angle at the top, 63.5, wherever it goes.
    struct Case
    {
        int32 mode;
        long style;
        int32 modifiers;
        float value;
        const char* what;
    } cases[] = {
        {kLinearMode, 0, 0, 113.5f, "linear mode"},
        {kLinearMode, 0, kShift, 50 + 12.7f, "linear mode, Shift"},
        {kLinearMode, 0, kAlt, 63.5f, "linear mode, Alt: circular"},
        {kCircularMode, 0, 0, 63.5f, "circular mode"},
        {kRelativCircularMode, 0, 0, 63.5f, "relative circular mode: as circular"},
        {kCircularMode, 0, kAlt, 113.5f, "circular mode, Alt: linear"},
        {kCircularMode, 0, kAlt | kShift, 50 + 12.7f, "circular mode, Alt and Shift"},
        {kCircularMode, CMaskedKnob::kHorizontalStyle, 0, 113.5f, "horizontal style: always linear"},
        {kCircularMode, CMaskedKnob::kVerticalStyle, kAlt, 113.5f, "vertical style with Alt: still linear"},
        {kLinearMode, CMaskedKnob::kAlwaysCircularStyle, 0, 63.5f, "always circular in linear mode"},
        {kCircularMode, CMaskedKnob::kAlwaysCircularStyle, kAlt, 63.5f, "always circular with Alt"},
    };
    for (const Case& c : cases)
    {
        editor.knobMode = c.mode;
        CMaskedKnob* knob = addKnob(50, c.style);
        drag(frame, at(20, 0), at(20, -100), kLButton | c.modifiers);
        EXPECT_NEAR(knob->getValue(), c.value, 1e-3) << c.what;
        // The next case puts its knob on the same rectangle, so this one must not be left there to
        // take the pointer.
        frame->removeView(knob);
    }
    editor.knobMode = kLinearMode;
    CMaskedKnob* knob = addKnob(50);
    // 40 pixels to the right are 40 / 200 of the range, 25.4, which takes 50 to 75.4.
    drag(frame, at(20, 20), at(60, 20));
    EXPECT_NEAR(knob->getValue(), 50 + 127 * 0.2f, 1e-3) << "right raises the value as up does";
}

TEST_F(MaskedKnobTest, ShiftPressedDuringALinearDragKeepsTheValueAndSlowsWhatFollows)
{
    editor.knobMode = kLinearMode;
    CMaskedKnob* knob = addKnob(0);
    // Value per pixel: 0.635 normally and 0.127 with Shift.
    const float coarse = 127.f / 200, fine = 127.f / 1000;
    mouseDown(frame, at(20, 20));
    mouseMoved(frame, at(20, -80));
    EXPECT_NEAR(knob->getValue(), 100 * coarse, 1e-3);
    // The move that brings the new modifiers still counts at the old rate: no jump.
    mouseMoved(frame, at(20, -81), kLButton | kShift);
    // 101 * 0.635 is 64.1. Measuring the whole way from the press at the new rate would give 101 *
    // 0.127 = 12.8, a jump back.
    EXPECT_NEAR(knob->getValue(), 101 * coarse, 1e-3) << "Shift goes down";
    mouseMoved(frame, at(20, -111), kLButton | kShift);
    EXPECT_NEAR(knob->getValue(), 101 * coarse + 30 * fine, 1e-3);
    mouseMoved(frame, at(20, -112));
    EXPECT_NEAR(knob->getValue(), 101 * coarse + 31 * fine, 1e-3) << "Shift goes up";
    mouseMoved(frame, at(20, -122));
    // This comes to 74.4, well below 127, so the clamp at the maximum can't hide a wrong rate.
    EXPECT_NEAR(knob->getValue(), 111 * coarse + 31 * fine, 1e-3);
    mouseUp(frame, at(20, -122));
}

// Handed moves it took no press for, a knob changes nothing and ends no gesture: neither
// before its first drag, nor after one, nor with the spring that a release would let go.
TEST_F(MaskedKnobTest, MovesOutsideAPressTheKnobTookChangeNothing)
{
    for (const int32 mode : {kLinearMode, kCircularMode})
    {
        SCOPED_TRACE(mode);
        editor.knobMode = mode;
        CMaskedKnob* knob = addKnob(30);
        knob->setHasSpring(true);
        knob->setSpring(64);
        // Calls the knob itself, past the frame. The points would show up in either mode: (20,
        // -40) is 60 pixels above the centre, worth 38.1 in a linear drag, and the two at y 30 lie
        // at different angles.
        auto stray = [&]
        {
            for (CPoint where : {at(20, 20), at(2, 30), at(38, 30), at(20, -40)})
                knob->onMouseMoved(where, kLButton);
            CPoint where = at(20, -40);
            knob->onMouseUp(where, kLButton);
        };
        listener.log.clear();
        stray();
        // A release taken for the end of a drag would have let the spring pull 30 to 64.
        EXPECT_EQ(knob->getValue(), 30);
        EXPECT_TRUE(listener.log.empty());
        // A real drag leaves the knob at 64, which the second round of stray moves must not
        // disturb.
        drag(frame, at(20, 20), at(20, 0));
        listener.log.clear();
        stray();
        EXPECT_EQ(knob->getValue(), 64);
        EXPECT_TRUE(listener.log.empty());
        frame->removeView(knob);
    }
}

TEST_F(MaskedKnobTest, TheSpringReturnsOnReleaseEvenWithoutAMove)
{
    // In linear mode a press alone changes nothing, so the one change logged for a click is the
    // spring's. A circular click would take the angle as well.
    editor.knobMode = kLinearMode;
    CMaskedKnob* knob = addKnob(30);
    knob->setHasSpring(true);
    knob->setSpring(64);
    click(frame, at(20, 20));
    EXPECT_EQ(knob->getValue(), 64);
    // The spring's change is reported before the gesture ends, inside the bracket.
    EXPECT_EQ(listener.log, (Log{"begin 7", "valueChanged 7 64", "end 7"}));
    drag(frame, at(20, 20), at(20, 0));
    EXPECT_EQ(knob->getValue(), 64) << "a drag springs back too";

    listener.log.clear();
    knob->setHasSpring(false);
    click(frame, at(20, 20));
    EXPECT_EQ(knob->getValue(), 64);
    EXPECT_EQ(listener.log, (Log{"begin 7", "end 7"})) << "without the spring only the bracket";
}

TEST_F(MaskedKnobTest, OnlyOpaquePixelsOfTheFirstFrameTakeTheClick)
{
    // Rows of alpha 15, 16 and 255, then a second frame that is opaque throughout.
    resources.add("alpha.png", filmStrip(3, 1, {CColor{255, 0, 0, 15}, CColor{255, 0, 0, 16}, kRed, kRed, kRed, kRed}));
    // The knob is 3 pixels high and the picture 6, so rows 0 to 2 are the first frame and rows 3
    // to 5 the second.
    auto* knob = new CMaskedKnob(CRect(10, 10, 13, 13), &listener, 1, bitmap("alpha.png"));
    frame->addView(knob);
    // Makes sure the two alphas came through loading unchanged; otherwise the cases below would
    // not test the limit between 15 and 16.
    ASSERT_EQ(knob->getBackground()->getPixel(0, 0).alpha, 15);
    ASSERT_EQ(knob->getBackground()->getPixel(0, 1).alpha, 16);
    // The pixel sampled is one row above the pointer.
    struct Case
    {
        // With the knob's top at 10, (10, 11) reads row 0, alpha 15, and misses, while (11, 12)
        // reads row 1, alpha 16, and hits. (11, 14) would read row 3, an opaque pixel of the
        // second frame, and must miss.
        CPoint where;
        bool hit;
    } cases[] = {
        {CPoint(10, 10), false}, {CPoint(10, 11), false}, {CPoint(11, 12), true}, {CPoint(12, 13), true},
        {CPoint(13, 12), false}, {CPoint(9, 12), false},  {CPoint(11, 14), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(knob->hitTest(c.where), c.hit) << c.where.x << ", " << c.where.y;
    knob->setMaskedHitTest(false);
    EXPECT_TRUE(knob->hitTest(CPoint(10, 10))) << "unmasked, the rectangle takes it";

    auto* plain = new CMaskedKnob(CRect(20, 20, 30, 30), &listener, 2, nullptr);
    frame->addView(plain);
    EXPECT_TRUE(plain->hitTest(CPoint(30, 30))) << "without a background the right and bottom edges hit";
    EXPECT_TRUE(plain->hitTest(CPoint(20, 20)));
    EXPECT_FALSE(plain->hitTest(CPoint(31, 30)));
}

TEST_F(MaskedKnobTest, AStripShorterThanItsFrameCountDrawsTheFramesItHas)
{
    resources.add("strip3.png", filmStrip(20, 20, {kRed, kGreen, kBlue}));
    // Asks for 64 frames of 20 pixels, but the picture is 60 high and holds three. The range is
    // spread over those, so 63.5 shows frame 1; counted in 64 frames, it would lie hundreds of
    // pixels below the picture.
    auto* knob = new CMaskedKnob(CRect(0, 0, 20, 20), &listener, 1, 64, 20, bitmap("strip3.png"));
    knob->setMax(127);
    frame->addView(knob);
    struct Case
    {
        float value;
        int32 frame;
        CColor colour;
    } cases[] = {{0, 0, kRed}, {63.5f, 1, kGreen}, {127, 2, kBlue}};
    for (const Case& c : cases)
    {
        knob->setValue(c.value);
        // Marks the knob for redrawing, so that the idle pass paints the new frame before the
        // pixel is read.
        knob->invalid();
        EXPECT_EQ(knob->getFrameIndex(), c.frame) << c.value;
        EXPECT_EQ(pixelAfterIdle(frame, 10, 10), c.colour) << c.value;
    }
}

TEST_F(MaskedKnobTest, AKnobWithoutARangeMovesNothing)
{
    for (int32 mode : {kLinearMode, kCircularMode})
    {
        editor.knobMode = mode;
        CMaskedKnob* knob = addKnob(5);
        // Minimum and maximum meet at 5. A step that divided by the range would yield infinity or
        // NaN, and the exact comparisons below would fail.
        knob->setMin(5);
        knob->setMax(5);
        drag(frame, at(20, 20), at(60, -100), kLButton | kShift);
        EXPECT_EQ(knob->getValue(), 5) << mode;
        wheel(frame, at(20, 20), 3);
        EXPECT_EQ(knob->getValue(), 5) << mode;
        frame->removeView(knob);
    }
}

TEST_F(MaskedKnobTest, ACopyKeepsTheSettings)
{
    CMaskedKnob* knob = addKnob(10, CMaskedKnob::kAlwaysCircularStyle);
    knob->setHasSpring(true);
    knob->setSpring(3);
    // Masking is on unless switched off, as the test of opaque pixels relies on, so false in the
    // copy shows that the setting was carried over.
    knob->setMaskedHitTest(false);
    auto* copy = static_cast<CMaskedKnob*>(knob->newCopy());
    EXPECT_TRUE(copy->isTypeOf("CMaskedKnob"));
    EXPECT_TRUE(copy->isTypeOf("CAnimKnob"));
    EXPECT_EQ(copy->getStyle(), CMaskedKnob::kAlwaysCircularStyle);
    EXPECT_TRUE(copy->getHasSpring());
    EXPECT_EQ(copy->getSpring(), 3);
    EXPECT_FALSE(copy->getMaskedHitTest());
    // The copy was never added to the frame, so the test has to release it, or the count in
    // TearDown would be off.
    copy->forget();
}
} // namespace gui_test
