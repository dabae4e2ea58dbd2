// Gestures across the widget families as the editor routes the mouse: a drag changes only the
// control it began on, and closing the editor leaves no gesture open and no key held.
#include "cdrawcontext.h"
#include "ckeyboard.h"
#include "editortestsupport.h"

#include <algorithm>
#include <map>
#include <set>

namespace gui_test
{
using VSTGUI::CPoint;
using VSTGUI::CRect;
using namespace VSTGUI;

namespace
{
// One control of each family on an opaque panel. The masked knob takes the mouse only in the
// middle of its picture; the envelope's one stage reaches to its edges.
constexpr const char* kFamiliesLayout = R"(<Layout>
  <Bitmaps>
    <Bitmap Name="knob" File="knob.png"/>
    <Bitmap Name="white" File="white.png"/>
  </Bitmaps>
  <CFrame Size="0 0 600 300" Parameter="Part Select" Part="0">
    <CViewContainer Size="0 0 600 300">
      <CAnimKnob Size="10 10 50 50" Parameter="Row 1"/>
      <CMaskedKnob Size="60 10 100 50" Parameter="Row 2" Background="knob"/>
      <CHorizontalAnimSlider Size="110 10 170 30" Parameter="Row 3"/>
      <CShapeDisplay Size="110 40 170 90" XParameter="Row 12" YParameter="Row 13"/>
      <CSliderDisplay Size="180 10 230 26" Parameter="Row 4"/>
      <CButton Size="240 10 270 26" Parameter="Row 5"/>
      <CRadioButton Size="280 10 300 26" Parameter="Row 6" OnValue="1"/>
      <CIncButton Size="310 10 330 26" Parameter="Row 7"/>
      <CMovieButton Size="340 10 370 26" Parameter="Row 8"/>
      <CEnvelope Size="380 10 480 90" Stages="2">
        <Stage><Horizontal Behaviour="absolute"/><Vertical Behaviour="absolute"/></Stage>
        <Stage Extend="Left Top Right Bottom">
          <Horizontal Parameter="Row 9" Editable="true" Bounds="1"/>
          <Vertical Behaviour="absolute" Parameter="Row 11" Editable="true" Bounds="1"/>
        </Stage>
      </CEnvelope>
      <CStepSequencer Size="490 10 590 90" Parameter="Row 30">
        <Step><Value Parameter="Row 31"/><Position Editable="false"/><Length Editable="false"/></Step>
        <Step><Value Parameter="Row 32"/><Position Editable="false"/><Length Editable="false"/></Step>
      </CStepSequencer>
      <CKeyboard Size="10 200 290 260" Start="C2" End="B2" OctaveWidth="140">
        <Key Name="C" Background="white" Size="0 0 20 60"/>
        <Key Name="D" Background="white" Size="20 0 20 60"/>
        <Key Name="E" Background="white" Size="40 0 20 60"/>
        <Key Name="F" Background="white" Size="60 0 20 60"/>
        <Key Name="G" Background="white" Size="80 0 20 60"/>
        <Key Name="A" Background="white" Size="100 0 20 60"/>
        <Key Name="B" Background="white" Size="120 0 20 60"/>
      </CKeyboard>
    </CViewContainer>
  </CFrame>
</Layout>)";

constexpr int64_t kBoundRows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 30, 31, 32};

// A 40-pixel picture opaque only from 10 to 30 on both axes.
std::vector<uint8_t> knobPicture()
{
    COffscreenContext image(40, 40);
    image.clear();
    image.setFillColor(kWhiteCColor);
    image.drawRect(CRect(10, 10, 30, 30), kDrawFilled);
    return harness::pngOf(image);
}

class GestureTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        resources.add("knob.png", knobPicture());
        resources.add("white.png", harness::filmStrip(20, 60, {kWhiteCColor, kGreyCColor}));
        editor = makeEditor(kFamiliesLayout);
        editor->setKnobMode(kLinearMode);
        ASSERT_TRUE(editor->open(nullptr));
        frame = editor->getFrame();
        ASSERT_NE(frame, nullptr);
        for (int64_t row : kBoundRows)
            plugIn->setValueReal(0, row, plugIn->getMinValue(0, row) + 1);
        editor->updateControls();
    }
    std::map<int64_t, float> values()
    {
        std::map<int64_t, float> real;
        for (int64_t row : kBoundRows)
            real[row] = plugIn->getValueReal(0, row);
        return real;
    }
    std::vector<std::string> midi()
    {
        std::vector<std::string> sent;
        for (const std::string& call : plugIn->guiCalls)
            if (call.rfind("midi", 0) == 0)
                sent.push_back(call);
        return sent;
    }
    // The host's gestures without the values inside them, after checking that every value
    // came inside a gesture begun for its index.
    std::vector<std::string> gestures()
    {
        std::vector<std::string> skeleton;
        std::multiset<std::string> open;
        for (const std::string& edit : hostEdits())
        {
            const std::string index = edit.substr(edit.find(' ') + 1);
            if (edit.rfind("automate", 0) == 0)
            {
                EXPECT_TRUE(open.count(index)) << "a value outside its gesture: " << edit;
                continue;
            }
            if (edit.rfind("begin", 0) == 0)
                open.insert(index);
            else if (auto found = open.find(index); found != open.end())
                open.erase(found);
            skeleton.push_back(edit);
        }
        return skeleton;
    }
    // Moves with the button held along every row of controls, left to right.
    void sweep(CButtonState buttons)
    {
        for (double y : {20.0, 60.0, 230.0})
            for (double x = 5; x <= 595; x += 5)
                harness::mouseMoved(frame, CPoint(x, y), buttons);
    }

    CEditor* editor = nullptr;
    CFrame* frame = nullptr;
};
} // namespace

// Pressed somewhere and swept along every row of controls: only a control that took the
// press changes, inside its gesture.
TEST_F(GestureTest, ADragChangesOnlyTheControlItBeganOn)
{
    struct Case
    {
        const char* name;
        CPoint press;
        CButtonState buttons;
        std::vector<std::string> edits;
        int64_t changed;
    };
    const Case cases[] = {
        {"empty panel", CPoint(5, 150), kLButton, {}, -1},
        {"the masked knob's transparent corner", CPoint(62, 12), kLButton, {}, -1},
        {"a default click, which wants no more events",
         CPoint(30, 30),
         kLButton | kControl,
         {"begin 1", "end 1"},
         1},
        {"a knob", CPoint(30, 30), kLButton, {"begin 1", "end 1"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::map<int64_t, float> before = values();
        hostCalls.clear();
        plugIn->guiCalls.clear();
        harness::mouseDown(frame, c.press, c.buttons);
        sweep(c.buttons);
        harness::mouseUp(frame, CPoint(595, 230), c.buttons);
        EXPECT_EQ(gestures(), c.edits);
        EXPECT_TRUE(midi().empty()) << "the keyboard played " << midi().size() << " events";
        std::map<int64_t, float> after = values();
        if (c.changed >= 0)
        {
            EXPECT_NE(after[c.changed], before.at(c.changed));
            after[c.changed] = before.at(c.changed);
        }
        EXPECT_EQ(after, before);
        for (int64_t row : kBoundRows)
            plugIn->setValueReal(0, row, before.at(row));
        editor->updateControls();
    }
}

TEST_F(GestureTest, ClosingTheEditorEndsEveryGestureAndReleasesEveryKey)
{
    struct Case
    {
        const char* name;
        CPoint press;
        std::vector<std::string> edits;
        std::vector<std::string> midi;
    };
    const Case cases[] = {
        {"a knob mid-drag", CPoint(30, 30), {"begin 1", "end 1"}, {}},
        {"an envelope's point mid-drag", CPoint(430, 50), {"begin 9", "begin 11", "end 9", "end 11"}, {}},
        // D of the octave from C2, at the velocity of five sixths of the key's height.
        {"a held key", CPoint(35, 250), {}, {"midi 90 32 6a", "midi 80 32 00"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostCalls.clear();
        plugIn->guiCalls.clear();
        harness::mouseDown(frame, c.press);
        harness::mouseMoved(frame, c.press + CPoint(3, -3));
        editor->close();
        EXPECT_EQ(gestures(), c.edits);
        EXPECT_EQ(midi(), c.midi);

        // Opened again, the next drag is a gesture of its own.
        ASSERT_TRUE(editor->open(nullptr));
        frame = editor->getFrame();
        hostCalls.clear();
        harness::drag(frame, CPoint(30, 30), CPoint(30, 10));
        EXPECT_EQ(gestures(), (std::vector<std::string>{"begin 1", "end 1"}));
        editor->close();
        EXPECT_EQ(gestures(), (std::vector<std::string>{"begin 1", "end 1"})) << "nothing left to end";
        ASSERT_TRUE(editor->open(nullptr));
        frame = editor->getFrame();
    }
}
} // namespace gui_test
