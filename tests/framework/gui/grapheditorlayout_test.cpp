// The envelope and step editors as the layout document builds and binds them.
#include "cenvelope.h"
#include "cstepsequencer.h"
#include "editortestsupport.h"

namespace gui_test
{
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using namespace VSTGUI;

namespace
{
constexpr const char* kLayout = R"(<Layout>
  <Bitmaps>
    <Bitmap Name="dot" File="dot.png"/>
    <Bitmap Name="ring" File="ring.png"/>
  </Bitmaps>
  <CFrame Size="0 0 500 300">
    <CEnvelope Size="10 10 351 101" Stages="2" LineColor="1 2 3 255" LineWidth="2" Handle="dot"
               BrightFillColor="200 200 200 255" Part="1">
      <Inset x="0" y="0"/>
      <Stage>
        <Horizontal Behaviour="absolute"/>
        <Vertical Behaviour="absolute"/>
      </Stage>
      <Stage>
        <Horizontal Parameter="Row 1" Editable="true" Bounds="1" Value="0.5"/>
        <Vertical Behaviour="absolute" Parameter="Row 2" Editable="true" Bounds="1" Value="1" Guide="true"/>
        <Slope Parameter="Row 3" Editable="true"/>
      </Stage>
      <Stage Handle="ring">
        <Horizontal Parameter="Row 4" Editable="true" Bounds="1" Value="0.5"/>
        <Vertical Behaviour="slave"/>
      </Stage>
      <Stage ID="4" Handle="" Extend="Left Bottom">
        <Time Behaviour="relativelimit" Offset="0.5" Bounds="2"/>
        <Vertical Behaviour="nonsense"/>
      </Stage>
      <Stage ID="9999"/>
    </CEnvelope>
    <CStepSequencer Size="10 150 320 120" Parameter="Row 20" AutoScale="true" Resolution="12" DisplayMin="-1"
                    DisplayMax="1" SilenceMax="0.1" Part="1">
      <Dirty Parameter="Row 30"/>
      <Dirty Parameter="No Such Row"/>
      <Step Parameter="Row 40">
        <Value Parameter="Row 41"/>
        <Position Editable="true" Parameter="Row 42"/>
        <Length Parameter="Row 43"/>
      </Step>
      <Step ID="5" Editable="false"><Value Parameter="Row 44"/></Step>
      <Step><Glide Parameter="Row 45" Editable="false"/></Step>
    </CStepSequencer>
  </CFrame>
</Layout>)";

class GraphicEditorLayoutTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        resources.add("dot.png", harness::filmStrip(7, 7, {kRedCColor}));
        resources.add("ring.png", harness::filmStrip(11, 11, {kBlueCColor}));
    }
    template <class View> View* find(CEditor* editor)
    {
        for (CView* view : viewsAt(editor, CEditor::kMultiControlKey))
            if (auto* found = dynamic_cast<View*>(view))
                return found;
        return nullptr;
    }
};
} // namespace

TEST_F(GraphicEditorLayoutTest, EnvelopeStagesAreReadAndBoundToTheirRows)
{
    CEditor* editor = makeEditor(kLayout);
    ASSERT_TRUE(editor->open(nullptr));
    auto* envelope = find<CEnvelope>(editor);
    ASSERT_NE(envelope, nullptr);
    const std::vector<CEnvelopeStage>& stages = envelope->getStages();
    ASSERT_EQ(stages.size(), 5u) << "stage ID 4 adds one; 9999 is no stage";
    EXPECT_EQ(envelope->getTag(), -1);
    EXPECT_STREQ(stages[1].getHandle()->getName(), "dot.png") << "the element's handle by default";
    EXPECT_STREQ(stages[2].getHandle()->getName(), "ring.png");
    EXPECT_EQ(stages[4].getHandle(), nullptr);
    EXPECT_EQ(stages[4].extend, VSTGUI::kLeft | VSTGUI::kBottom);
    EXPECT_EQ(stages[4].directions[kEnvelopeHorizontal].behaviour, kEnvelopeRelativeLimit)
        << "any name but Vertical and Slope is the time";
    EXPECT_DOUBLE_EQ(stages[4].directions[kEnvelopeHorizontal].offset, 0.5);
    EXPECT_DOUBLE_EQ(stages[4].directions[kEnvelopeHorizontal].bounds, 2);
    EXPECT_EQ(stages[4].directions[kEnvelopeVertical].behaviour, kEnvelopeRelative);
    EXPECT_EQ(stages[2].directions[kEnvelopeVertical].behaviour, kEnvelopeSlave);
    EXPECT_FALSE(stages[4].directions[kEnvelopeHorizontal].editable);
    EXPECT_TRUE(stages[1].directions[kEnvelopeVertical].showGuide);
    std::vector<long> tags;
    envelope->getAllTags(tags);
    EXPECT_EQ(tags, (std::vector<long>{1, 2, 3, 4}));

    // The values are the part's, in the rows' real range (0 to 127 here).
    plugIn->setValueRealFromGUI(1, 1, 64);
    plugIn->setValueRealFromGUI(1, 4, 100);
    EXPECT_FLOAT_EQ(envelope->getValue(1), 64);
    EXPECT_FLOAT_EQ(envelope->getMaxValue(1), plugIn->getMaxValue(1, 1));
    EXPECT_FLOAT_EQ(stages[1].directions[kEnvelopeHorizontal].value, 64 / plugIn->getMaxValue(1, 1));

    // Dragging the attack point right is one gesture on the part's row.
    VSTGUI::CFrame* frame = editor->getFrame();
    frame->renderToImage();
    const CEnvelopeStage& attack = stages[1];
    const CPoint at(10 + attack.x, 111 + attack.y);
    hostCalls.clear();
    harness::mouseDown(frame, at);
    harness::mouseMoved(frame, at + CPoint(40, 0));
    harness::mouseUp(frame, at + CPoint(40, 0));
    const int64_t plain = plugIn->convertPartIndexToPlainIndex(1, 1);
    const std::vector<std::string> edits = hostEdits();
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.front(), "begin " + std::to_string(plain));
    EXPECT_EQ(std::count(edits.begin(), edits.end(), "end " + std::to_string(plain)), 1);
    EXPECT_GT(plugIn->getValueReal(1, 1), 64);
    editor->close();
}

TEST_F(GraphicEditorLayoutTest, StepsAreNumberedByChildAndBoundToTheirRows)
{
    CEditor* editor = makeEditor(kLayout);
    ASSERT_TRUE(editor->open(nullptr));
    auto* sequencer = find<CStepSequencer>(editor);
    ASSERT_NE(sequencer, nullptr);
    const std::vector<CStep>& steps = sequencer->getSteps();
    // The Dirty elements come first: the first Step is number 2, then 5, then 6.
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[2].directions[kStepItself].tag, 40);
    EXPECT_EQ(steps[2].directions[kStepValue].tag, 41);
    EXPECT_EQ(steps[2].directions[kStepPosition].tag, 42);
    EXPECT_TRUE(steps[2].directions[kStepPosition].editable);
    EXPECT_EQ(steps[2].directions[kStepLength].tag, 43);
    EXPECT_FALSE(steps[2].directions[kStepLength].editable) << "a length is not editable unless asked";
    EXPECT_FALSE(steps[5].directions[kStepItself].editable);
    EXPECT_EQ(steps[5].directions[kStepValue].tag, 44);
    EXPECT_EQ(steps[6].directions[kStepValue].tag, 45) << "any other name is the value";
    EXPECT_FALSE(steps[6].directions[kStepValue].editable);
    EXPECT_TRUE(sequencer->hasTag(20)) << "the element's parameter is the length";
    EXPECT_TRUE(sequencer->isTagDiscrete(20));
    EXPECT_TRUE(sequencer->hasTag(30)) << "a dirty row";
    std::vector<long> tags;
    sequencer->getAllTags(tags);
    EXPECT_EQ(tags, (std::vector<long>{40, 42, 41, 43, 44, 45, 20, 30}));

    plugIn->setValueRealFromGUI(1, 20, 3);
    EXPECT_EQ(sequencer->getLastStep(), 3);
    plugIn->setValueRealFromGUI(1, 41, 127);
    EXPECT_FLOAT_EQ(steps[2].directions[kStepValue].value, 127 / plugIn->getMaxValue(1, 41));
    editor->close();
}
} // namespace gui_test
