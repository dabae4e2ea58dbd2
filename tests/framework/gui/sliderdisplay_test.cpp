/*
 * Sends mouse, wheel, key and text input through a frame to a CSliderDisplay and checks the
 * resulting value and the listener's log. The fixture makes a new frame for each test and compares
 * the count of live objects before and after. Displays are added at one fixed place, so a test
 * that needs several removes the old one before adding the next. In the log, changes stand between
 * "begin 6" and "end 6", 6 being the display's tag, and a report made while typed text is
 * committed also carries that text.
 */
#include "csliderdisplay.h"
#include "ceditor.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace VSTGUI;
using namespace VSTGUI::harness;

namespace gui_test
{
namespace
{
// Notes, with each report, whether the display was committing a typed text.
struct TextListener : RecordingListener
{
    void valueChanged(CControl* control) override
    {
        // The base class has to write its entry first, because the typed text is appended to the
        // last line of the log.
        RecordingListener::valueChanged(control);
        if (static_cast<CSliderDisplay*>(control)->isTextEdited())
            log.back() += " typed " + std::string(static_cast<CSliderDisplay*>(control)->getText());
    }
};

class SliderDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Counted before the frame exists, so the count must be back at this number once the frame
        // and its views are released.
        liveObjects = CBaseObject::getLiveObjectCount();
        frame = new CFrame(CRect(0, 0, 300, 300), nullptr, &editor);
    }
    void TearDown() override
    {
        frame->forget();
        EXPECT_EQ(CBaseObject::getLiveObjectCount(), liveObjects) << "objects leaked or released twice";
    }
    // A display at (100, 100), 100 x 20, of the range and resolution of a parameter.
    CSliderDisplay* addDisplay(float minimum, float maximum, float steps, float value, int32 style = 0)
    {
        auto* display = new CSliderDisplay(CRect(100, 100, 200, 120), &listener, 6, nullptr, style);
        display->setMin(minimum);
        display->setMax(maximum);
        float coarse = 0, fine = 0;
        // Turns the range and step count into the value change per pixel and the factor by which
        // Shift slows it.
        sliderDisplayResolution(minimum, maximum, stepFraction(steps), coarse, fine);
        display->setResolution(coarse, fine);
        display->setValue(value);
        // The frame takes over the reference; tests don't call forget() on the display.
        frame->addView(display);
        return display;
    }

    Log editorLog;
    RecordingEditor editor{&editorLog};
    TextListener listener;
    CFrame* frame = nullptr;
    int32 liveObjects = 0;
};
} // namespace

TEST_F(SliderDisplayTest, ADragUpChangesTheValueByTheParametersResolutionAndATenthWithShift)
{
    struct Case
    {
        float minimum, maximum, steps;
        // Except for the maximum of 256, this is the root of the step fraction times the range
        // over 80 pixels: for 0..127, sqrt(1 / 127) * 127 / 80 = 0.14087.
        float perPixel;
        const char* what;
    } cases[] = {
        {0, 127, 128, 0.14087f, "0..127 in 128 steps"},
        {0, 1, 2, 1.f / 80, "a switch"},
        {0, 100, 0, 0.125f, "no steps: a hundredth of the range as the step"},
        {1, 256, 256, 1, "a maximum of 256: one unit a pixel"},
        {-12, 12, 25, std::sqrt(1.f / 24) * 24 / 80, "bipolar"},
    };
    for (const Case& c : cases)
    {
        // The middle leaves room both ways, so no case is cut off at an end: the switch goes from
        // 0.5 to 0.625.
        const float start = (c.minimum + c.maximum) / 2;
        CSliderDisplay* display = addDisplay(c.minimum, c.maximum, c.steps, start);
        EXPECT_NEAR(display->getCoarseResolution(), c.perPixel, 1e-4) << c.what;
        drag(frame, CPoint(150, 110), CPoint(150, 100));
        EXPECT_NEAR(display->getValue(), start + 10 * c.perPixel, 1e-4) << c.what;
        display->setValue(start);
        // The same ten pixels at a tenth of the speed, which makes one coarse pixel's worth.
        drag(frame, CPoint(150, 110), CPoint(150, 100), kLButton | kShift);
        EXPECT_NEAR(display->getValue(), start + c.perPixel, 1e-4) << c.what << ", Shift";
        display->setValue(start);
        drag(frame, CPoint(150, 110), CPoint(180, 114));
        EXPECT_NEAR(display->getValue(), start - 4 * c.perPixel, 1e-4) << c.what << ": down lowers, across does nothing";
        // The next display takes the same rectangle, so this one must not stay there to catch its
        // input.
        frame->removeView(display);
    }
}

TEST_F(SliderDisplayTest, ShiftDuringADragGoesOnFromWhereThePointerIs)
{
    CSliderDisplay* display = addDisplay(0, 127, 128, 50);
    // One unit a pixel, and a tenth of that with Shift.
    display->setResolution(1, 10);
    mouseDown(frame, CPoint(150, 110));
    mouseMoved(frame, CPoint(150, 100));
    EXPECT_NEAR(display->getValue(), 60, 1e-4);
    // Ten fine pixels from the 60 reached at y = 100 give 61. Measured from the press at y = 110
    // they would give 50 + 20 / 10 = 52, a jump back.
    mouseMoved(frame, CPoint(150, 90), kLButton | kShift);
    EXPECT_NEAR(display->getValue(), 61, 1e-4) << "re-anchored at the last point: finely from there";
    mouseMoved(frame, CPoint(150, 80), kLButton | kShift);
    EXPECT_NEAR(display->getValue(), 62, 1e-4);
    mouseUp(frame, CPoint(150, 80));
    EXPECT_EQ(listener.log.front(), "begin 6");
    EXPECT_EQ(listener.log.back(), "end 6");
    EXPECT_FALSE(display->isEditing()) << "a drag opens no text";
}

TEST_F(SliderDisplayTest, WheelAndArrowsStepByTheWheelIncrementAsOneGestureEach)
{
    CSliderDisplay* display = addDisplay(0, 127, 128, 50);
    display->setWheelInc(1);
    frame->setFocusView(display);
    EXPECT_FALSE(display->isEditing()) << "the focus alone opens no text";
    struct Case
    {
        std::function<void()> input;
        float value;
        const char* what;
    } cases[] = {
        {[&] { wheel(frame, CPoint(150, 110), 2); }, 52, "wheel"},
        {[&] { wheel(frame, CPoint(150, 110), -1, kShift); }, 51.9f, "wheel with Shift"},
        {[&] { EXPECT_EQ(key(frame, VKEY_UP), 1); }, 52.9f, "up"},
        {[&] { EXPECT_EQ(key(frame, VKEY_LEFT), 1); }, 51.9f, "left"},
        {[&] { EXPECT_EQ(key(frame, VKEY_RIGHT, 0, MODIFIER_SHIFT), 1); }, 52, "right with Shift"},
        {[&] { EXPECT_EQ(key(frame, VKEY_DOWN), 1); }, 51, "down"},
    };
    for (const Case& c : cases)
    {
        listener.log.clear();
        c.input();
        EXPECT_NEAR(display->getValue(), c.value, 1e-4) << c.what;
        // One begin, one change and one end: a wheel turn or key press is a complete gesture of
        // its own.
        ASSERT_EQ(listener.log.size(), 3u) << c.what;
        EXPECT_EQ(listener.log.front(), "begin 6") << c.what;
        EXPECT_EQ(listener.log.back(), "end 6") << c.what;
    }
    // A key the display doesn't use returns -1, where the arrows above return 1.
    VstKeyCode other{'a', 0, 0};
    EXPECT_EQ(display->onKeyDown(other), -1);
    display->setValue(127);
    // Drawn, the value is no longer a change.
    pixelAfterIdle(frame, 0, 0);
    listener.log.clear();
    // Already at the maximum, so not even an empty begin and end pair may appear.
    wheel(frame, CPoint(150, 110), 1);
    EXPECT_EQ(display->getValue(), 127);
    EXPECT_TRUE(listener.log.empty()) << "at the end nothing is reported";
}

TEST_F(SliderDisplayTest, OnlyTheDoubleClickStyleOpensTheTextAndItsCommitIsTyped)
{
    CSliderDisplay* plain = addDisplay(0, 127, 128, 50);
    mouseDown(frame, CPoint(150, 110), kLButton | kDoubleClick);
    mouseUp(frame, CPoint(150, 110));
    EXPECT_FALSE(plain->isEditing()) << "without the style a double click drags";
    frame->removeView(plain);

    CSliderDisplay* display = addDisplay(0, 127, 128, 50, kDoubleClickStyle);
    click(frame, CPoint(150, 110));
    EXPECT_FALSE(display->isEditing()) << "a single click never opens the text";
    mouseDown(frame, CPoint(150, 110), kLButton | kDoubleClick);
    ASSERT_TRUE(display->isEditing());
    EXPECT_FALSE(display->wantsFocus()) << "the focus is wanted only for the opening";
    // Drops what the clicks logged, leaving the commit alone to be compared.
    listener.log.clear();
    typeText(frame, "42");
    key(frame, VKEY_RETURN);
    EXPECT_FALSE(display->isEditing());
    EXPECT_FALSE(display->isTextEdited());
    // Without a converter the text is reported but the value stays at 50.
    EXPECT_EQ(listener.log, (Log{"begin 6", "valueChanged 6 50 typed 42", "end 6"}));

    // With a text converter the typed text also becomes the value.
    display->setString2FloatConvert([](char* text, float& value) { std::from_chars(text, text + 8, value); });
    mouseDown(frame, CPoint(150, 110), kLButton | kDoubleClick);
    listener.log.clear();
    typeText(frame, "7");
    key(frame, VKEY_RETURN);
    EXPECT_EQ(display->getValue(), 7);
    // The text is reported first, inside the gesture and still with the old value 50; the
    // converted value follows as a second report after the end.
    EXPECT_EQ(listener.log, (Log{"begin 6", "valueChanged 6 50 typed 7", "end 6", "valueChanged 6 7"}));
}

TEST_F(SliderDisplayTest, TheValueConverterGivesTheTextAndNoRangeMovesNothing)
{
    // Minimum and maximum are equal, so the resolution is worked out for a range of no width.
    CSliderDisplay* display = addDisplay(3, 3, 1, 3);
    display->setStringConvert([](float value, char* text) { std::snprintf(text, 256, "v%g", double(value)); });
    display->invalid();
    // Drawing is what runs the converter and sets the text, so the display is invalidated and
    // drawn before the text is read.
    pixelAfterIdle(frame, 0, 0);
    EXPECT_STREQ(display->getText(), "v3");
    drag(frame, CPoint(150, 110), CPoint(150, 0), kLButton | kShift);
    wheel(frame, CPoint(150, 110), 4);
    EXPECT_EQ(display->getValue(), 3);
    // Counts value reports only; a drag may still log its begin and end.
    EXPECT_EQ(std::count(listener.log.begin(), listener.log.end(), "valueChanged 6 3"), 0);
}
} // namespace gui_test
