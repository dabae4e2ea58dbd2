#include "printers.h"
#include "toolkitharness.h"

#include "audioeffectx.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::harness;

std::vector<std::pair<VstInt32, VstInt32>> hostCalls;

VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float)
{
    if (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
        hostCalls.emplace_back(opcode, index);
    return opcode == audioMasterVersion ? 2400 : 1;
}

class SilentEffect : public AudioEffectX
{
public:
    using AudioEffectX::AudioEffectX;
    void processReplacing(float**, float**, VstInt32) override {}
};

class TestEditor : public AEffGUIEditor
{
public:
    explicit TestEditor(AudioEffect* effect) : AEffGUIEditor(effect) { rect = {0, 0, 50, 80}; }
    bool open(void* ptr) override
    {
        AEffGUIEditor::open(ptr);
        frame = new CFrame(CRect(0, 0, 80, 50), ptr, this);
        knob = new CKnob(CRect(0, 0, 40, 40), nullptr, 17, nullptr, nullptr);
        frame->addView(knob);
        return true;
    }
    void close() override
    {
        frame->forget();
        frame = nullptr;
        AEffGUIEditor::close();
    }
    CKnob* knob = nullptr;
};

TEST(EditorTest, TheHostsCallsReachTheFrameAndGesturesReachTheHost)
{
    const int32 live = CBaseObject::getLiveObjectCount();
    SilentEffect effect(recordingHost, 1, 1);
    auto* editor = new TestEditor(&effect);
    effect.setEditor(editor);
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, 80);
    EXPECT_EQ(rect->bottom, 50);

    editor->open(nullptr);
    editor->setKnobMode(kLinearMode);
    EXPECT_EQ(editor->getFrame()->getKnobMode(), kLinearMode);
    hostCalls.clear();
    drag(editor->getFrame(), CPoint(20, 20), CPoint(20, 0));
    EXPECT_NEAR(editor->knob->getValue(), 0.1f, 1e-5);
    EXPECT_EQ(hostCalls, (std::vector<std::pair<VstInt32, VstInt32>>{{audioMasterBeginEdit, 17},
                                                                     {audioMasterEndEdit, 17}}));
    editor->getFrame()->setFocusView(editor->knob);
    VstKeyCode up{0, VKEY_UP, 0};
    EXPECT_TRUE(editor->onKeyDown(up));
    CPoint pointer(20, 20);
    editor->getFrame()->onMouseMoved(pointer, 0);
    editor->knob->setWheelInc(0.1f);
    EXPECT_TRUE(editor->onWheel(1));
    EXPECT_NEAR(editor->knob->getValue(), 0.3f, 1e-5);
    editor->idle();
    EXPECT_NE(editor->getFrame()->getImage(), nullptr) << "idle drew the frame";
    editor->setKnobMode(kCircularMode);
    editor->close();
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), live);
}
std::vector<std::pair<VstInt32, VstInt32>> sizeRequests;

VstIntPtr sizingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float)
{
    if (opcode == audioMasterSizeWindow)
        sizeRequests.emplace_back(index, VstInt32(value));
    return opcode == audioMasterVersion ? 2400 : 1;
}

TEST(EditorTest, ResizingAsksTheHostAndDrawRedrawsTheNamedPart)
{
    const int32 live = CBaseObject::getLiveObjectCount();
    SilentEffect effect(sizingHost, 1, 1);
    auto* editor = new TestEditor(&effect);
    effect.setEditor(editor);
    editor->open(nullptr);
    CFrame* frame = editor->getFrame();
    sizeRequests.clear();
    frame->setViewSize(CRect(0, 0, 120, 90));
    ERect* rect = nullptr;
    editor->getRect(&rect);
    EXPECT_EQ(rect->right, 120);
    EXPECT_EQ(rect->bottom, 90);
    EXPECT_EQ(sizeRequests, (std::vector<std::pair<VstInt32, VstInt32>>{{120, 90}}));
    frame->renderToImage();
    ERect area{0, 0, 10, 10};
    editor->knob->setValue(0.7f);
    editor->knob->setDirty(false);
    frame->setDrawLog(nullptr);
    editor->draw(&area);
    EXPECT_TRUE(frame->getInvalidRects().empty()) << "drawn at once";
    editor->close();
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), live);
}

} // namespace
