#include "ceditorframe.h"
#include "editortestsupport.h"

#include <thread>

using namespace VSTGUI;

namespace gui_test
{
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
constexpr const char* kBindingLayout = R"(<Layout>
  <CFrame Size="0 0 300 200" Parameter="Part Select" Part="0">
    <CAnimKnob Size="0 0 40 40" Parameter="Row 10"/>
    <CAnimKnob Size="50 0 40 40" Parameter="Row 10" Part="2"/>
    <CAnimKnob Size="100 0 40 40" Parameter="Master Tune" Part="0"/>
    <CAnimKnob Size="150 0 40 40" Parameter="Part Select" Part="0"/>
    <CTestMIDI Size="0 100 10 10" Part="1"/>
    <CTestMIDI Size="20 100 10 10" Part="3"/>
  </CFrame>
</Layout>)";

// A MIDI control the factory builds for "CTestMIDI", recording what reaches it.
struct TestMIDIControl : CView, IMIDIControl
{
    explicit TestMIDIControl(const CRect& size) : CView(size) {}
    void sendMIDIEventToControl(VstMidiEvent* event) override
    {
        received.push_back({uint8_t(event->midiData[0]), uint8_t(event->midiData[1]), uint8_t(event->midiData[2])});
    }
    std::vector<std::array<uint8_t, 3>> received;
};

struct MIDIEditor : CEditor
{
    using CEditor::CEditor;
    CView* createView(ezxml_t element, CControlListener* listener, long offset) override
    {
        if (std::string(ezxml_name(element)) != "CTestMIDI")
            return CEditor::createView(element, listener, offset);
        ::CRect size;
        XMLGetRectProp(element, "Size", size);
        auto* view = new TestMIDIControl(CRect(size.left, size.top, size.right, size.bottom));
        int64_t part = -1;
        XMLGetLongProp(element, "Part", part);
        view->setAttribute(kPartAttribute, sizeof part, &part);
        view->setMIDIListener(this);
        midiControls.push_back(view);
        return view;
    }
};

class BindingTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        editor = makeEditor<MIDIEditor>(kBindingLayout);
        ASSERT_TRUE(editor->open(nullptr));
        frame = editor->getFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(viewsAt(editor, 10).size(), 2u);
        current = static_cast<CControl*>(viewsAt(editor, 10)[0]);
        partTwo = static_cast<CControl*>(viewsAt(editor, 10)[1]);
        global = onlyView<CControl>(editor, 2010);
        ASSERT_NE(global, nullptr);
    }
    // Sets a parameter the way the host automates it.
    void automate(int64_t index, float real)
    {
        plugIn->setParameter(VstInt32(index), plugIn->convertRealToNormalValue(index, real));
    }
    std::vector<TestMIDIControl*> midiControls()
    {
        std::vector<TestMIDIControl*> controls;
        for (IMIDIControl* control : editor->getMIDIControls())
            controls.push_back(dynamic_cast<TestMIDIControl*>(control));
        return controls;
    }

    CEditor* editor = nullptr;
    CFrame* frame = nullptr;
    CControl* current = nullptr;
    CControl* partTwo = nullptr;
    CControl* global = nullptr;
};
} // namespace

TEST_F(BindingTest, ControlsFollowAutomationOfTheirPart)
{
    automate(10, 64);
    EXPECT_EQ(current->getValue(), 64) << "part 0 is current";
    EXPECT_EQ(partTwo->getValue(), 0);
    automate(210, 100);
    EXPECT_EQ(partTwo->getValue(), 100);
    EXPECT_EQ(current->getValue(), 64);
    automate(2010, 5);
    EXPECT_EQ(global->getValue(), 5);
    // Closed, nothing is touched, and the values read at the next open are current.
    editor->close();
    automate(10, 30);
    ASSERT_TRUE(editor->open(nullptr));
    EXPECT_EQ(static_cast<CControl*>(viewsAt(editor, 10)[0])->getValue(), 30);
}

TEST_F(BindingTest, PartSelectReloadsAndSilencesTheMIDIControls)
{
    automate(210, 99);
    automate(2010, 7);
    automate(GuiPlugIn::kPartSelect, 2);
    // The control of the current part now shows part 2; the part-0 binding still follows.
    EXPECT_EQ(current->getValue(), 99);
    EXPECT_EQ(global->getValue(), 7);
    automate(2010, 8);
    EXPECT_EQ(global->getValue(), 8) << "Part=\"0\" keeps a global binding while part 2 is current";
    automate(210, 55);
    automate(10, 3);
    EXPECT_EQ(current->getValue(), 55) << "the current part's control follows part 2's automation now";
    EXPECT_EQ(partTwo->getValue(), 55);
    // All Sound Off goes to the control on the new current part's channel only.
    auto controls = midiControls();
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_TRUE(controls[0]->received.empty());
    EXPECT_TRUE(controls[1]->received.empty());
    automate(GuiPlugIn::kPartSelect, 3);
    ASSERT_EQ(controls[1]->received.size(), 1u);
    EXPECT_EQ(controls[1]->received[0], (std::array<uint8_t, 3>{0xB3, 120, 0}));
}

TEST_F(BindingTest, ProgramChangeReloadsEveryControl)
{
    plugIn->setValueReal(0, 10, 33);
    plugIn->setValueReal(0, 2010, 44);
    editor->updateControls();
    EXPECT_EQ(current->getValue(), 33);
    EXPECT_EQ(global->getValue(), 44);
}

TEST_F(BindingTest, KnobDragSendsBeginValuesAndEndInOrder)
{
    editor->setKnobMode(kLinearMode);
    hostCalls.clear();
    harness::drag(frame, CPoint(20, 20), CPoint(20, 0));
    const std::vector<std::string> edits = hostEdits();
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front(), "begin 10");
    EXPECT_EQ(edits.back(), "end 10");
    for (size_t i = 1; i + 1 < edits.size(); ++i)
        EXPECT_EQ(edits[i], "automate 10");
    EXPECT_GT(current->getValue(), 0);
    EXPECT_FLOAT_EQ(plugIn->getValueReal(0, 10), current->getValue());

    // The part-2 knob's gesture reaches the host at part 2's plain index.
    hostCalls.clear();
    harness::drag(frame, CPoint(70, 20), CPoint(70, 0));
    ASSERT_FALSE(hostEdits().empty());
    EXPECT_EQ(hostEdits().front(), "begin 210");
    EXPECT_EQ(hostEdits().back(), "end 210");
}

TEST_F(BindingTest, InternalGesturesStayInside)
{
    hostCalls.clear();
    editor->beginEdit(long(32011));
    editor->endEdit(long(32011));
    EXPECT_TRUE(hostEdits().empty());
}

TEST_F(BindingTest, AudioThreadChangesShowOnTheNextIdle)
{
    std::thread audio(
        [&]
        {
            automate(10, 50);
            automate(2010, 6);
            VstMidiEvent event{};
            event.midiData[0] = char(0x91);
            event.midiData[1] = 60;
            event.midiData[2] = 100;
            plugIn->pushEventToEditorQueue(event);
        });
    audio.join();
    EXPECT_EQ(current->getValue(), 0) << "no view is touched off the main thread";
    EXPECT_TRUE(midiControls()[0]->received.empty());
    editor->idle();
    EXPECT_EQ(current->getValue(), 50);
    EXPECT_EQ(global->getValue(), 6);
    ASSERT_EQ(midiControls()[0]->received.size(), 1u);
    EXPECT_EQ(midiControls()[0]->received[0], (std::array<uint8_t, 3>{0x91, 60, 100}));

    // A part change and a reload asked for from the audio thread happen at idle too.
    std::thread program(
        [&]
        {
            plugIn->setValueReal(0, 210, 77);
            automate(GuiPlugIn::kPartSelect, 2);
            editor->updateControls();
        });
    program.join();
    EXPECT_EQ(current->getValue(), 50);
    editor->idle();
    EXPECT_EQ(current->getValue(), 77);
}

TEST_F(BindingTest, MenusListTheValueTextsWithinBounds)
{
    // A range-less parameter builds no list instead of counting to 1e10.
    ParameterType* row = plugIn->getParameterType(30);
    row->setMinValue(0);
    row->setMaxValue(1e10f);
    plugIn->layout = R"(<L><CFrame Size="0 0 100 100"><COptionMenu Parameter="Row 30" Part="0"/>
        <COptionMenu Parameter="Row 20" Part="0"/></CFrame></L>)";
    ASSERT_TRUE(editor->open(nullptr));
    auto* endless = onlyView<COptionMenu>(editor, 30);
    ASSERT_NE(endless, nullptr);
    EXPECT_EQ(endless->getNbEntries(), 0);
    auto* bipolar = onlyView<COptionMenu>(editor, GuiPlugIn::kBipolarRow);
    ASSERT_NE(bipolar, nullptr);
    EXPECT_EQ(bipolar->getNbEntries(), 25);
    row->setMaxValue(127);
}
} // namespace gui_test
