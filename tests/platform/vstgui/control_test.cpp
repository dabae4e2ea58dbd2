/*
 * Checks CControl's values, edit gestures, tags, modified clicks, dirty state and copying. A
 * recording listener and a recording editor append lines to one shared log, so a test can compare
 * the order of calls across both. The fixture puts a control with tag 7 into a frame; clicks enter
 * through the frame, reach the control's mouse handler and from there the listener. The frame owns
 * the control, so releasing the frame ends both.
 */
#include "ccontrol.h"
#include "cframe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace VSTGUI;

using Log = std::vector<std::string>;

class RecordingListener : public CControlListener
{
public:
    explicit RecordingListener(Log& log) : log(log) {}
    void valueChanged(CControl* control) override
    {
        log.push_back("valueChanged " + std::to_string(control->getValue()));
    }
    int32 controlModifierClicked(CControl*, CButtonState buttons) override
    {
        log.push_back("modifierClicked " + std::to_string(int32(buttons)));
        // A nonzero answer takes the click, and the control then does nothing more with it.
        return takeModifierClicks ? 1 : 0;
    }
    void controlBeginEdit(CControl*) override { log.push_back("listener begin"); }
    void controlEndEdit(CControl*) override { log.push_back("listener end"); }
    void controlTagWillChange(CControl* control) override
    {
        log.push_back("tag will " + std::to_string(control->getTag()));
    }
    void controlTagDidChange(CControl* control) override
    {
        log.push_back("tag did " + std::to_string(control->getTag()));
    }

    Log& log;
    bool takeModifierClicks = false;
};

class RecordingEditor : public VSTGUIEditorInterface
{
public:
    explicit RecordingEditor(Log& log) : log(log) {}
    int32 getKnobMode() const override { return 2; }
    void beginEdit(int32 index) override { log.push_back("editor begin " + std::to_string(index)); }
    void endEdit(int32 index) override { log.push_back("editor end " + std::to_string(index)); }
    // The same log as the listener's; with two logs the order between listener and editor would be
    // lost.
    Log& log;
};

class ClickableControl : public CControl
{
public:
    using CControl::CControl;
    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override
    {
        // True means the click is already dealt with, by the listener or by a reset to the default
        // value, so "control down" marks the clicks left for the control. The cast below needs the
        // listener to be a RecordingListener, as it is in the fixture.
        if (!checkDefaultValue(buttons))
            static_cast<RecordingListener*>(getListener())->log.push_back("control down");
        return kMouseEventHandled;
    }
    CLASS_METHODS(ClickableControl, CControl)
};

class CControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new CFrame(CRect(0, 0, 100, 100), nullptr, &editor);
        control = new ClickableControl(CRect(10, 10, 30, 30), &listener, 7);
        frame->addView(control);
    }
    void TearDown() override { frame->forget(); }

    // Declared before the listener and the editor, which hold references to it, so it is destroyed
    // after them.
    Log log;
    RecordingListener listener{log};
    RecordingEditor editor{log};
    CFrame* frame = nullptr;
    ClickableControl* control = nullptr;
};

TEST_F(CControlTest, SetValueKeepsOutOfRangeValuesAndBounceValueClamps)
{
    control->setMin(-1);
    control->setMax(1);
    struct Case
    {
        float set, stored, bounced;
    };
    // Each row sets a value, reads it raw, then reads it after bounceValue: 5 stays 5 until the
    // bounce brings it to 1.
    const Case cases[] = {{0.25f, 0.25f, 0.25f}, {5, 5, 1}, {-3, -3, -1}, {1, 1, 1}};
    for (const Case& c : cases)
    {
        control->setValue(c.set);
        EXPECT_EQ(control->getValue(), c.stored);
        control->bounceValue();
        EXPECT_EQ(control->getValue(), c.bounced);
    }
}

TEST_F(CControlTest, NormalizedValuesMapToTheRange)
{
    control->setMin(10);
    control->setMax(20);
    struct Case
    {
        float normalized, value;
    };
    // With a range of 10 to 20, 0.5 gives 10 + 0.5 * 10 = 15. Inputs of 2 and -1 are limited to 1
    // and 0 first, unlike in setValue.
    for (const Case& c : {Case{0, 10}, Case{0.5f, 15}, Case{1, 20}, Case{2, 20}, Case{-1, 10}})
    {
        control->setValueNormalized(c.normalized);
        EXPECT_FLOAT_EQ(control->getValue(), c.value) << c.normalized;
    }
    control->setValue(12.5f);
    // (12.5 - 10) / (20 - 10) = 0.25.
    EXPECT_FLOAT_EQ(control->getValueNormalized(), 0.25f);
    control->setMax(10);
    EXPECT_EQ(control->getValueNormalized(), 0) << "an empty range never divides by zero";
}

TEST_F(CControlTest, EditGesturesReachListenerAndEditorInOrder)
{
    control->beginEdit();
    EXPECT_EQ(frame->getFocusView(), control);
    control->setValue(0.75f);
    control->valueChanged();
    control->endEdit();
    // The listener's begin and end enclose the editor's. The value line comes from valueChanged;
    // setValue on its own logs nothing.
    EXPECT_EQ(log, (Log{"listener begin", "editor begin 7", "valueChanged 0.750000", "editor end 7",
                        "listener end"}));
    EXPECT_EQ(frame->getKnobMode(), 2);
}

TEST_F(CControlTest, SetTagTellsTheListenerBeforeAndAfter)
{
    control->setTag(12);
    EXPECT_EQ(control->getTag(), 12);
    // The listener reads the tag from the control itself, so the first call must come while it is
    // still 7 and the second once it is 12.
    EXPECT_EQ(log, (Log{"tag will 7", "tag did 12"}));
}

TEST_F(CControlTest, ModifiedClicksAreOfferedToTheListenerFirst)
{
    control->setDefaultValue(0.3f);
    struct Case
    {
        int32 buttons;
        bool listenerTakes;
        Log expected;
    };
    // The logged number is the sum of the button bits: left 2, shift 16, control 32, alt 64 and
    // double click 1024, so control and shift together give 50. A plain click is not offered at
    // all. If the listener declines, control alone resets the value inside a complete edit
    // gesture, while control with shift goes on to the control.
    const Case cases[] = {
        {kLButton, false, {"control down"}},
        {kLButton | kShift, true, {"modifierClicked 18"}},
        {kLButton | kDoubleClick, true, {"modifierClicked 1026"}},
        {kLButton | kAlt, false, {"modifierClicked 66", "control down"}},
        {kLButton | kControl,
         false,
         {"modifierClicked 34", "listener begin", "editor begin 7", "valueChanged 0.300000", "editor end 7",
          "listener end"}},
        {kLButton | kControl | kShift, false, {"modifierClicked 50", "control down"}},
    };
    for (const Case& c : cases)
    {
        log.clear();
        listener.takeModifierClicks = c.listenerTakes;
        CPoint where(15, 15);
        frame->onMouseDown(where, c.buttons);
        // Ends the press, so the next row starts with a fresh one. It adds nothing to the log.
        frame->onMouseUp(where, c.buttons);
        EXPECT_EQ(log, c.expected) << c.buttons;
    }
}

TEST_F(CControlTest, DirtyWhileTheValueDiffersFromTheLastDrawn)
{
    control->setValue(0.5f);
    // Records 0.5 as the value last drawn, which is what 0.6 is then compared with.
    control->setDirty(false);
    EXPECT_FALSE(control->isDirty());
    control->setValue(0.6f);
    EXPECT_TRUE(control->isDirty());
    control->setDirty(false);
    // Marks the control dirty although its value has not changed since the line before.
    control->setDirty(true);
    EXPECT_TRUE(control->isDirty());

    // The frame's idle draws it, which makes it clean again.
    frame->renderToImage();
    control->setValue(0.9f);
    frame->idle();
    EXPECT_FALSE(control->isDirty());
}

TEST_F(CControlTest, CopiesKeepSettingsAndType)
{
    control->setMin(-5);
    control->setMax(5);
    control->setValue(2);
    control->setWheelInc(0.25f);
    // The copy is not in the frame, so the test has to release it. It shares the original's
    // listener.
    auto* copy = static_cast<CControl*>(control->newCopy());
    EXPECT_TRUE(copy->isTypeOf("ClickableControl"));
    EXPECT_TRUE(copy->isTypeOf("CControl"));
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getMin(), -5);
    EXPECT_EQ(copy->getValue(), 2);
    EXPECT_EQ(copy->getWheelInc(), 0.25f);
    EXPECT_EQ(copy->getListener(), &listener);
    EXPECT_FALSE(copy->isAttached());
    copy->forget();
}
} // namespace
