/*
 * Tests the film-strip slider: which frame a value shows, how mouse gestures change the value, and
 * which points count as hits. The fixture puts sliders into a frame whose editor supplies the knob
 * mode, then sends mouse events to the frame and reads the value, the drawn pixel or the
 * listener's log. Frames are solid colours, so one pixel identifies the frame drawn. Each test
 * ends with a count of live toolkit objects, which makes correct reference handling part of what
 * is tested.
 */
#include "canimslider.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VSTGUI;
using namespace VSTGUI::harness;

namespace gui_test
{
namespace
{
const CColor kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};
// Frame n of the strip has colour n, so a frame index can be looked up here as the expected pixel.
const std::vector<CColor> kFiveFrames{kRed, kGreen, kBlue, kWhite, kBlack};

class AnimSliderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the fixture makes its first toolkit object, as the baseline for the check
        // in TearDown.
        liveObjects = CBaseObject::getLiveObjectCount();
        resources.add("strip5.png", filmStrip(20, 20, kFiveFrames));
        frame = new CFrame(CRect(0, 0, 300, 300), nullptr, &editor);
    }
    void TearDown() override
    {
        // The test's own references to the bitmaps and the frame go first. Counting earlier would
        // report objects that are still rightly held.
        for (CBitmap* picture : pictures)
            picture->forget();
        frame->forget();
        EXPECT_EQ(CBaseObject::getLiveObjectCount(), liveObjects) << "objects leaked or released twice";
    }
    CBitmap* bitmap(const char* name)
    {
        auto* picture = new CBitmap(CResourceDescription(name));
        // Remembered so that the reference from creation is given back in TearDown, whatever the
        // slider does with its own.
        pictures.push_back(picture);
        return picture;
    }
    // A slider of 0..100 at (100, 100), 120 x 20, whose travel is 100 pixels and whose handle
    // is 10 pixels long at the start of the frame.
    CAnimSlider* addSlider(int32 style, float value = 30, CBitmap* strip = nullptr)
    {
        auto* slider = new CAnimSlider(CRect(100, 100, 220, 120), &listener, 4, 0, 100, strip, style);
        // The maximum is raised before the value is set, so that 30 is in range when it arrives.
        // With 100 units over 100 pixels, one pixel of movement is one unit.
        slider->setMax(100);
        slider->setValue(value);
        slider->setHandleSize(style & kHorizontal ? CRect(0, 0, 10, 20) : CRect(0, 0, 20, 10));
        frame->addView(slider);
        return slider;
    }

    MemoryResources resources;
    Log editorLog;
    RecordingEditor editor{&editorLog};
    RecordingListener listener;
    CFrame* frame = nullptr;
    std::vector<CBitmap*> pictures;
    int32 liveObjects = 0;
};
} // namespace

TEST_F(AnimSliderTest, TheValueChoosesTheFrameAndOnlyTheMaximumShowsTheLast)
{
    auto* slider = new CAnimSlider(CRect(0, 0, 20, 20), &listener, 1, 0, 20, bitmap("strip5.png"), kHorizontal);
    frame->addView(slider);
    auto* inverted =
        new CAnimSlider(CRect(40, 0, 60, 20), &listener, 2, 0, 20, bitmap("strip5.png"), kVertical | kBottom);
    frame->addView(inverted);
    ASSERT_EQ(slider->getNumSubPixmaps(), 5);
    ASSERT_EQ(slider->getHeightOfOneImage(), 20);
    // The results fit the value times 4, rounded down: 0.99 gives 3.96 and so frame 3, and just 1
    // reaches frame 4. The inverted slider does the same with 1 minus the value, so 0.2 gives 3.2
    // and frame 3. Values outside 0 to 1 show an end frame.
    struct Case
    {
        float value;
        int32 frame;
        int32 invertedFrame;
    } cases[] = {
        {0, 0, 4}, {0.5f, 2, 2}, {0.99f, 3, 0}, {1, 4, 0}, {-0.1f, 0, 0}, {1.5f, 4, 0}, {0.2f, 0, 3},
    };
    for (const Case& c : cases)
    {
        slider->setValue(c.value);
        inverted->setValue(c.value);
        slider->invalid();
        inverted->invalid();
        EXPECT_EQ(slider->getFrameIndex(), c.frame) << c.value;
        EXPECT_EQ(pixelAfterIdle(frame, 10, 10), kFiveFrames[size_t(c.frame)]) << c.value;
        EXPECT_EQ(inverted->getFrameIndex(), c.invertedFrame) << c.value << " inverted";
        EXPECT_EQ(pixelAfterIdle(frame, 50, 10), kFiveFrames[size_t(c.invertedFrame)]) << c.value << " inverted";
    }
    // More frames said than the strip holds, or no range at all: still a frame of the strip.
    slider->setNumSubPixmaps(64);
    slider->setValue(1);
    EXPECT_EQ(slider->getFrameIndex(), 4);
    EXPECT_EQ(pixelAfterIdle(frame, 10, 10), kBlack);
    // A range of zero width has no proportion to compute, and the first frame is shown.
    slider->setMax(0);
    slider->setValue(0);
    EXPECT_EQ(slider->getFrameIndex(), 0);
    EXPECT_EQ(pixelAfterIdle(frame, 10, 10), kRed);
}

TEST_F(AnimSliderTest, FramesFollowTheBackgroundAndSizeToFitTakesOneFrame)
{
    auto* slider = new CAnimSlider(CRect(10, 10, 50, 30), &listener, 1, 0, 20, nullptr, kHorizontal);
    frame->addView(slider);
    // Without a background there are no frames to count and no size to fit, so sizeToFit reports
    // false.
    EXPECT_EQ(slider->getNumSubPixmaps(), 0);
    EXPECT_FALSE(slider->sizeToFit());
    slider->setBackground(bitmap("strip5.png"));
    EXPECT_EQ(slider->getNumSubPixmaps(), 5);
    // The strip is 5 * 20 = 100 pixels high, so a frame height of 50 gives 2 frames.
    slider->setHeightOfOneImage(50);
    EXPECT_EQ(slider->getNumSubPixmaps(), 2);
    slider->setHeightOfOneImage(0);
    EXPECT_EQ(slider->getNumSubPixmaps(), 2) << "a height of nothing keeps the count";
    slider->setHeightOfOneImage(20);
    EXPECT_TRUE(slider->sizeToFit());
    // The corner at (10, 10) stays, and the width shrinks from 40 to the strip's 20. The mouse
    // area has to follow.
    EXPECT_EQ(slider->getViewSize(), CRect(10, 10, 30, 30));
    EXPECT_EQ(slider->getMouseableArea(), CRect(10, 10, 30, 30));
}

TEST_F(AnimSliderTest, CircularModeJumpsToTheClickAndTheOtherModesDragRelatively)
{
    struct Case
    {
        int32 mode;
        int32 style;
        CPoint press;
        float pressed;
        CPoint moved;
        float value;
        const char* what;
    } cases[] = {
        // The jump starts at left - 1 + offset + half the handle: x 104 is the minimum.
        {kCircularMode, kHorizontal | kLeft, CPoint(156, 110), 52, CPoint(166, 110), 62, "circular, left"},
        {kCircularMode, kHorizontal | kRight, CPoint(156, 110), 48, CPoint(166, 110), 38, "circular, right"},
        {kCircularMode, kVertical | kBottom, CPoint(110, 104), 100, CPoint(110, 114), 90, "circular, bottom"},
        {kLinearMode, kHorizontal | kLeft, CPoint(156, 110), 30, CPoint(166, 110), 40, "linear"},
        {kRelativCircularMode, kHorizontal | kLeft, CPoint(156, 110), 30, CPoint(146, 110), 20,
         "relative circular"},
        {kLinearMode, kHorizontal | kRight, CPoint(156, 110), 30, CPoint(166, 110), 20, "linear, right"},
        {kLinearMode, kVertical | kBottom, CPoint(110, 110), 30, CPoint(110, 100), 40, "linear, up raises"},
        {kLinearMode, kVertical | kTop, CPoint(110, 110), 30, CPoint(110, 100), 20, "linear, top"},
    };
    for (const Case& c : cases)
    {
        editor.knobMode = c.mode;
        CAnimSlider* slider = addSlider(c.style);
        mouseDown(frame, c.press);
        EXPECT_NEAR(slider->getValue(), c.pressed, 1e-4) << c.what;
        mouseMoved(frame, c.moved);
        EXPECT_NEAR(slider->getValue(), c.value, 1e-4) << c.what;
        mouseUp(frame, c.moved);
        // Free click is on after a gesture in circular mode and off after the others.
        EXPECT_EQ(slider->getFreeClick(), c.mode == kCircularMode) << c.what;
        frame->removeView(slider);
    }
}

TEST_F(AnimSliderTest, ASecondButtonRestartsTheDragButShiftDoesNot)
{
    editor.knobMode = kLinearMode;
    CAnimSlider* slider = addSlider(kHorizontal | kLeft);
    mouseDown(frame, CPoint(150, 110));
    mouseMoved(frame, CPoint(160, 110));
    EXPECT_NEAR(slider->getValue(), 40, 1e-4);
    // The button change makes x 180 the new start at value 40, so the 20 pixels since the last
    // event are not counted. Moving on to 190 then adds 10.
    mouseMoved(frame, CPoint(180, 110), kLButton | kRButton);
    EXPECT_NEAR(slider->getValue(), 40, 1e-4) << "a second button goes on from here";
    mouseMoved(frame, CPoint(190, 110), kLButton | kRButton);
    EXPECT_NEAR(slider->getValue(), 50, 1e-4);
    mouseUp(frame, CPoint(190, 110));

    slider->setValue(30);
    mouseDown(frame, CPoint(150, 110));
    mouseMoved(frame, CPoint(160, 110));
    // Shift keeps the start at x 150 and takes a tenth of the distance: 10 pixels give 30 + 1, and
    // 100 pixels give 30 + 10.
    mouseMoved(frame, CPoint(160, 110), kLButton | kShift);
    EXPECT_NEAR(slider->getValue(), 31, 1e-4) << "Shift scales the whole distance from the start";
    mouseMoved(frame, CPoint(250, 110), kLButton | kShift);
    EXPECT_NEAR(slider->getValue(), 40, 1e-4);
    mouseUp(frame, CPoint(250, 110));
    EXPECT_EQ(listener.log.back(), "end 4");
}

TEST_F(AnimSliderTest, ARightClickOpensNoGestureAndNoRangeOrTravelMovesNothing)
{
    editor.knobMode = kLinearMode;
    CAnimSlider* slider = addSlider(kHorizontal | kLeft);
    click(frame, CPoint(150, 110), kRButton);
    // Neither the listener nor the editor hears of a right click, so no edit is begun that would
    // need an end.
    EXPECT_TRUE(listener.log.empty());
    EXPECT_TRUE(editorLog.empty());

    slider->setMin(30);
    slider->setMax(30);
    drag(frame, CPoint(150, 110), CPoint(190, 110));
    EXPECT_EQ(slider->getValue(), 30);
    frame->removeView(slider);

    // Both ends of the travel are 50, so there is no distance to divide by. Circular mode is used
    // because it would otherwise jump on the press.
    auto* still = new CAnimSlider(CRect(100, 100, 220, 120), &listener, 5, 50, 50, nullptr, kHorizontal);
    still->setMax(100);
    still->setValue(30);
    frame->addView(still);
    editor.knobMode = kCircularMode;
    drag(frame, CPoint(150, 110), CPoint(190, 110));
    EXPECT_EQ(still->getValue(), 30) << "no travel";
}

TEST_F(AnimSliderTest, TheMaskedHitTestSkipsTransparentPixels)
{
    // Four bands of 10 rows are read as two frames of 20. The first frame has alpha 7 in its upper
    // half and alpha 8 in its lower half, which are the two sides of the limit for a hit.
    resources.add("holed.png", filmStrip(20, 10, {CColor{0, 0, 0, 7}, CColor{0, 0, 0, 8}, kRed, kRed}));
    auto* slider = new CAnimSlider(CRect(10, 10, 30, 30), &listener, 1, 0, 20, bitmap("holed.png"), kHorizontal);
    frame->addView(slider);
    EXPECT_TRUE(slider->hitTest(CPoint(15, 12))) << "unmasked, the area takes it";
    EXPECT_TRUE(slider->hitTest(CPoint(30, 30))) << "edges included";
    slider->setMaskedHitTest(true);
    EXPECT_TRUE(slider->getMaskedHitTest());
    // With the slider's top at 10, y 12 is row 2 with alpha 7 and misses, while y 22 is row 12
    // with alpha 8 and hits.
    EXPECT_FALSE(slider->hitTest(CPoint(15, 12)));
    EXPECT_TRUE(slider->hitTest(CPoint(15, 22)));
    // The copy has to carry the mask setting along. It was never added to a frame, so the test
    // releases it itself.
    auto* copy = static_cast<CAnimSlider*>(slider->newCopy());
    EXPECT_TRUE(copy->getMaskedHitTest());
    EXPECT_TRUE(copy->isTypeOf("CAnimSlider") && copy->isTypeOf("CSlider"));
    copy->forget();
}
} // namespace gui_test
