/*
 * Drives an open editor with mouse and key events and checks what the user reads and what the
 * plug-in and host receive. The fixture opens one layout holding knobs, three readout labels, text
 * fields and menus; the events go to the frame at fixed points in that layout. From there the
 * tests follow a value both ways: from the control under the mouse to the labels, and from a field
 * opened by a double click through the typed text to the plug-in. The closing tests cover MIDI
 * sent from an on-screen control and the change of a control's listen mode.
 */
#include "cedit.h"
#include "ceditorframe.h"
#include "editortestsupport.h"
#include "internalparameters.h"

using namespace VSTGUI;

namespace gui_test
{
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
// Gives the middle of a rectangle, used both to aim clicks at a view and to compare where two
// views are centred.
CPoint centre(const CRect& r)
{
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The mouse positions in the tests are taken from these sizes: 20, 20 is the middle of Row 10's
// knob, 70, 20 that of Row 11's, and 300, 60 hits no view, as the menu to its left ends at 280.
// Moving an element means changing those points too. The knobs of Rows 13, 10 and 14 are 20, 40
// and 100 wide to test the width of the inline field.
constexpr const char* kDisplayLayout = R"(<Layout>
  <CFrame Size="0 0 400 200" Parameter="Part Select" Part="0">
    <CAnimKnob Size="0 0 40 40" Parameter="Row 10"/>
    <CAnimKnob Size="50 0 40 40" Parameter="Row 11"/>
    <CAnimKnob Size="100 0 40 40" Parameter="Internal/Part" Part="0"/>
    <CLabel Size="0 100 100 16" Parameter="Internal/Display Parameter" Part="0"/>
    <CLabel Size="100 100 100 16" Parameter="Internal/Display Value" Part="0"/>
    <CLabel Size="200 100 100 16" Parameter="Internal/Display Controller" Part="0"/>
    <CLabel Size="300 100 100 16" Text="Caption"/>
    <CEdit Size="0 150 100 16" Parameter="Row 12" Value="200"/>
    <CNameEdit Size="100 150 100 16" Parameter="Program Name" Part="0"/>
    <CAnimKnob Size="200 150 20 40" Parameter="Row 13"/>
    <CAnimKnob Size="250 150 100 40" Parameter="Row 14"/>
    <COptionMenu Size="150 50 60 16" Parameter="Internal/Edit" Part="0"/>
    <CMenu Size="220 50 60 16" Parameter="Program" Part="0" Style="Check"/>
  </CFrame>
</Layout>)";

// Holds the open editor and the labels of the readout. The pointers are borrowed from the editor's
// views, so they must not be used after the editor closes or rebuilds its window.
class EditorDisplayTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        editor = makeEditor(kDisplayLayout);
        ASSERT_TRUE(editor->open(nullptr));
        frame = editor->getFrame();
        ASSERT_NE(frame, nullptr);
        name = onlyView<CLabel>(editor, kInternalDisplayParameter);
        value = onlyView<CLabel>(editor, kInternalDisplayValue);
        controller = onlyView<CLabel>(editor, kInternalDisplayController);
        ASSERT_TRUE(name && value && controller);
    }
    // The three display texts as drawn; an empty text is drawn as one space.
    std::string display()
    {
        // The labels fetch their text only when asked to convert, so without this call getText
        // would give what was current at an earlier conversion.
        for (CLabel* label : {name, value, controller})
            label->convertValue();
        return std::string(name->getText()) + "|" + value->getText() + "|" + controller->getText();
    }
    // Takes the first view bound to the tag without checking that there is one: call it only with
    // a tag the layout contains, as front() on an empty list is undefined.
    CControl* knobAt(int64_t tag) { return static_cast<CControl*>(viewsAt(editor, tag).front()); }

    CEditor* editor = nullptr;
    CFrame* frame = nullptr;
    CLabel* name = nullptr;
    CLabel* value = nullptr;
    CLabel* controller = nullptr;
};
} // namespace

TEST_F(EditorDisplayTest, TheFactoryBuildsLabelsFieldsAndNameFields)
{
    CLabel* caption = nullptr;
    // A label without a parameter has no tag to look it up by, so it is picked out by type among
    // the views that have no control key; the layout has just one such label.
    for (CView* view : viewsAt(editor, CEditor::kNoControlKey))
        if (auto* label = dynamic_cast<CLabel*>(view))
            caption = label;
    ASSERT_NE(caption, nullptr);
    caption->convertValue();
    EXPECT_STREQ(caption->getText(), "Caption");

    auto* field = onlyView<CEdit>(editor, 12);
    ASSERT_NE(field, nullptr);
    // The cast to CEdit would accept a derived class as well, so the type name is checked too.
    EXPECT_FALSE(field->isTypeOf("CNameEdit"));
    // The layout also gives this field Value="200"; the value of the bound parameter takes
    // precedence.
    EXPECT_FLOAT_EQ(field->getValue(), plugIn->getValueReal(0, 12));

    auto* programName = onlyView<CNameEdit>(editor, kInternalProgramName);
    ASSERT_NE(programName, nullptr);
    plugIn->setProgramName(const_cast<char*>("Glass Pad"));
    programName->convertValue();
    EXPECT_STREQ(programName->getText(), "Glass Pad");
}

TEST_F(EditorDisplayTest, TheDisplayDescribesTheControlUnderTheMouse)
{
    EXPECT_EQ(display(), " | | ");
    knobAt(10)->setValue(0.5f);
    harness::mouseMoved(frame, CPoint(20, 20), 0);
    char expected[256] = {};
    plugIn->getValueDisplayForRealValue(10, 0.5f, expected);
    // Row 10 has a unit, which follows the value without a space; Row 11 below has none and shows
    // the bare value.
    EXPECT_EQ(display(), "Row 10|" + std::string(expected) + "%|CC 10");

    // An empty area keeps what the last control showed.
    harness::mouseMoved(frame, CPoint(300, 60), 0);
    EXPECT_EQ(display(), "Row 10|" + std::string(expected) + "%|CC 10");

    harness::mouseMoved(frame, CPoint(70, 20), 0);
    plugIn->getValueDisplayForRealValue(11, knobAt(11)->getValue(), expected);
    EXPECT_EQ(display(), "Row 11|" + std::string(expected) + "|CC 11");

    // The part's own parameter is internal: nothing to show.
    harness::mouseMoved(frame, CPoint(120, 20), 0);
    EXPECT_EQ(display(), " | | ");
}

TEST_F(EditorDisplayTest, ADraggedKnobStaysOnTheDisplayAndNegativeTagsAreIgnored)
{
    harness::mouseDown(frame, CPoint(20, 20));
    harness::mouseMoved(frame, CPoint(70, 20));
    // The mouse is over Row 11 by now, but the pressed knob keeps the display. Only the seven
    // characters of the name and bar are compared, since the drag may change the value.
    EXPECT_EQ(display().substr(0, 7), "Row 10|");
    harness::mouseUp(frame, CPoint(20, 20));

    CKickButton unbound(CRect(), nullptr, -98, nullptr);
    editor->showParameterDisplay(&unbound);
    // The unbound control did not take over: the display still belongs to the knob last used.
    EXPECT_EQ(editor->getDisplayControl(), knobAt(10));
}

TEST_F(EditorDisplayTest, ValueTextsAreBoundedAndUnsuitableViewsLeaveTheText)
{
    char text[256] = "untouched";
    CEditor::stringConvert(1, text, nullptr);
    CKickButton loose(CRect(), nullptr, 10, nullptr);
    CEditor::stringConvert(1, text, static_cast<CView*>(&loose));
    // Neither a null view nor a control that belongs to no editor can name a parameter to format,
    // so the caller's buffer is left as it was.
    EXPECT_STREQ(text, "untouched");

    plugIn->labelText = std::string(250, 'x');
    CEditor::stringConvert(1, text, static_cast<CView*>(knobAt(10)));
    // The value with its 250 letter unit is cut at the buffer's end: 255 characters and the
    // terminating zero fill the 256 bytes.
    EXPECT_EQ(std::strlen(text), 255u);
}

TEST_F(EditorDisplayTest, ADoubleClickOpensAFieldSizedByTheControl)
{
    struct Row
    {
        int64_t tag;
        CPoint at;
        CCoord width;
    };
    // The field takes the control's width within limits: a knob 20 wide is raised to 36, one of 40
    // is kept and one of 100 is cut to 72. Each round leaves its field open, so the next double
    // click also has to replace the previous field.
    for (const Row& row : {Row{13, CPoint(210, 170), 36}, Row{10, CPoint(20, 20), 40}, Row{14, CPoint(300, 170), 72}})
    {
        SCOPED_TRACE(row.tag);
        harness::mouseDown(frame, row.at, kLButton | kDoubleClick);
        harness::mouseUp(frame, row.at);
        CEdit* edit = editor->getInlineEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->getTag(), row.tag);
        const CRect control = knobAt(row.tag)->getViewSize();
        const CRect field = edit->getViewSize();
        EXPECT_EQ(field.getWidth(), row.width);
        EXPECT_EQ(centre(field), centre(control));
        // 16 pixels, grown by the focus.
        EXPECT_EQ(field.getHeight(), 20);
        EXPECT_EQ(frame->getFocusView(), edit);
        EXPECT_TRUE(edit->isEditing());
    }
}

TEST_F(EditorDisplayTest, OnlyAPlainDoubleClickOnAnEditableControlOpensAField)
{
    harness::mouseDown(frame, CPoint(20, 20), kLButton | kDoubleClick | kShift);
    harness::mouseUp(frame, CPoint(20, 20));
    EXPECT_EQ(editor->getInlineEdit(), nullptr);
    // Zero means the click was not used: a control that is itself a text field gets no second
    // field on top. The knob below returns 1 and opens one.
    EXPECT_EQ(editor->controlModifierClicked(onlyView<CEdit>(editor, 12), kLButton | kDoubleClick), 0);
    EXPECT_EQ(editor->getInlineEdit(), nullptr);
    EXPECT_EQ(editor->controlModifierClicked(knobAt(10), kLButton | kDoubleClick), 1);
    EXPECT_NE(editor->getInlineEdit(), nullptr);
}

TEST_F(EditorDisplayTest, ReturnCommitsTheTypedTextInsideOneGesture)
{
    harness::mouseDown(frame, CPoint(20, 20), kLButton | kDoubleClick);
    harness::mouseUp(frame, CPoint(20, 20));
    CEdit* edit = editor->getInlineEdit();
    ASSERT_NE(edit, nullptr);
    // A click inside the field keeps it open.
    const CPoint inside = centre(edit->getViewSize());
    harness::click(frame, inside);
    ASSERT_EQ(editor->getInlineEdit(), edit);
    ASSERT_TRUE(edit->isEditing());
    // Forgets the calls made while opening and clicking, so the list compared below holds only
    // what the commit causes.
    hostCalls.clear();
    harness::key(frame, VKEY_END);
    // The click inside left a caret instead of the selected text, so typing would insert. The old
    // text is therefore removed from its end; twelve strokes are meant to be more than it has
    // characters.
    for (int i = 0; i < 12; ++i)
        harness::key(frame, VKEY_BACK);
    harness::typeText(frame, "64");
    harness::key(frame, VKEY_RETURN);
    EXPECT_EQ(plugIn->guiCalls, (std::vector<std::string>{"string 0 10 64"}));
    EXPECT_FLOAT_EQ(plugIn->getValueReal(0, 10), 64);
    // The host must see exactly one begin and one end around the change, or it would record the
    // typed value as several gestures or leave one open.
    EXPECT_EQ(hostEdits(), (std::vector<std::string>{"begin 10", "automate 10", "end 10"}));
    // Return takes the field out of the frame, but the editor holds on to it until the next click,
    // which is why the pointer can still be asked here.
    EXPECT_FALSE(edit->isAttached());
    // The next click anywhere lets the field go.
    harness::click(frame, CPoint(300, 60));
    EXPECT_EQ(editor->getInlineEdit(), nullptr);
}

// A text that names no value is not dropped: the field stays open with it selected, and what
// is typed next replaces it.
TEST_F(EditorDisplayTest, ATypedTextThatNamesNoValueStaysOpenSelected)
{
    const float before = plugIn->getValueReal(0, 10);
    harness::mouseDown(frame, CPoint(20, 20), kLButton | kDoubleClick);
    harness::mouseUp(frame, CPoint(20, 20));
    CEdit* edit = editor->getInlineEdit();
    ASSERT_NE(edit, nullptr);
    harness::typeText(frame, "abc");
    harness::key(frame, VKEY_RETURN);
    // The text did go to the plug-in, which could not read it as a value; the unchanged value and
    // the open field follow from that answer.
    EXPECT_EQ(plugIn->guiCalls, (std::vector<std::string>{"string 0 10 abc"}));
    EXPECT_EQ(plugIn->getValueReal(0, 10), before);
    ASSERT_EQ(editor->getInlineEdit(), edit);
    EXPECT_TRUE(edit->isAttached());
    ASSERT_TRUE(edit->isEditing());
    EXPECT_EQ(frame->getFocusView(), edit);
    EXPECT_EQ(edit->getEditText(), "abc");
    // Anchor 0 and caret 3 span all of "abc", so the 42 typed next replaces it instead of making
    // "abc42".
    EXPECT_EQ(edit->getSelectionAnchor(), 0u);
    EXPECT_EQ(edit->getCaret(), 3u);
    harness::typeText(frame, "42");
    harness::key(frame, VKEY_RETURN);
    EXPECT_FLOAT_EQ(plugIn->getValueReal(0, 10), 42);
    EXPECT_FALSE(edit->isAttached());
}

TEST_F(EditorDisplayTest, EscapeLeavesTheValueAndClosingWithAnOpenFieldFreesIt)
{
    const float before = plugIn->getValueReal(0, 10);
    harness::mouseDown(frame, CPoint(20, 20), kLButton | kDoubleClick);
    harness::mouseUp(frame, CPoint(20, 20));
    harness::typeText(frame, "99");
    harness::key(frame, VKEY_ESCAPE);
    // Escape drops the typed 99 before anything is sent: the plug-in has received no text at all.
    EXPECT_TRUE(plugIn->guiCalls.empty());
    EXPECT_EQ(plugIn->getValueReal(0, 10), before);
    // The next click on the knob closes the field and reaches the knob.
    harness::mouseDown(frame, CPoint(20, 20));
    EXPECT_EQ(editor->getInlineEdit(), nullptr);
    EXPECT_EQ(frame->getFocusView(), knobAt(10));
    harness::mouseUp(frame, CPoint(20, 20));

    // Open again and close the editor with the field open: freed once (the sanitizers watch).
    harness::mouseDown(frame, CPoint(20, 20), kLButton | kDoubleClick);
    harness::mouseUp(frame, CPoint(20, 20));
    ASSERT_NE(editor->getInlineEdit(), nullptr);
    editor->close();
    EXPECT_EQ(editor->getInlineEdit(), nullptr);
    // After a close with a field open the editor must still be able to open again. The views are
    // new then, so the fixture's pointers no longer apply.
    ASSERT_TRUE(editor->open(nullptr));
}

// The header's readout describes the knob whose field is open, with the knob's own value,
// through clicks in the field, typing, hovering it and after Escape.
TEST_F(EditorDisplayTest, WhileAFieldIsOpenTheDisplayShowsItsControlsValue)
{
    // Plug-in and knob both start at 64, so the expected text is the same whichever of them the
    // readout takes its value from.
    plugIn->setValueReal(0, 10, 64);
    knobAt(10)->setValue(64);
    harness::mouseMoved(frame, CPoint(20, 20), 0);
    const std::string shown = display();
    ASSERT_NE(shown.find("Row 10|"), std::string::npos);
    harness::mouseDown(frame, CPoint(20, 20), kLButton | kDoubleClick);
    harness::mouseUp(frame, CPoint(20, 20), kLButton);
    CEdit* edit = editor->getInlineEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(display(), shown) << "opened";
    harness::click(frame, centre(edit->getViewSize()));
    EXPECT_EQ(display(), shown) << "a click placing the caret";
    harness::typeText(frame, "12");
    // The 12 exists only in the field until it is committed, so the readout stays at the knob's
    // 64.
    EXPECT_EQ(display(), shown) << "typing";
    harness::key(frame, VKEY_ESCAPE);
    // The field is still held after Escape, since only a click lets it go; moving over it must not
    // make the readout describe the field.
    harness::mouseMoved(frame, centre(edit->getViewSize()), 0);
    EXPECT_EQ(display(), shown) << "after Escape, over the field";
}

TEST_F(EditorDisplayTest, AClickElsewhereCommitsAndClosesTheField)
{
    harness::mouseDown(frame, CPoint(20, 20), kLButton | kDoubleClick);
    harness::mouseUp(frame, CPoint(20, 20));
    // The whole text starts selected: typing replaces it.
    harness::typeText(frame, "12");
    // One click does both here, whereas after Return a further click is needed before the editor
    // lets the field go.
    harness::click(frame, CPoint(300, 60));
    EXPECT_EQ(editor->getInlineEdit(), nullptr);
    EXPECT_EQ(plugIn->guiCalls, (std::vector<std::string>{"string 0 10 12"}));
}

TEST_F(EditorDisplayTest, TheProgramNameFieldRenamesTheProgram)
{
    auto* programName = onlyView<CNameEdit>(editor, kInternalProgramName);
    ASSERT_NE(programName, nullptr);
    // A name field is an ordinary view of the layout: one click starts editing, with no double
    // click and no inline field.
    harness::click(frame, centre(programName->getViewSize()));
    ASSERT_TRUE(programName->isEditing());
    harness::typeText(frame, "Bell");
    harness::key(frame, VKEY_RETURN);
    char nameNow[kVstMaxProgNameLen + 1] = {};
    plugIn->getProgramName(nameNow);
    EXPECT_STREQ(nameNow, "Bell");
}

TEST_F(EditorDisplayTest, MenusListCommandsAndProgramNames)
{
    auto* commands = onlyView<COptionMenu>(editor, kInternalEdit);
    ASSERT_NE(commands, nullptr);
    // Makes sure that entries 3 and 4, read next, exist.
    ASSERT_GT(commands->getNbEntries(), 5);
    EXPECT_STREQ(commands->getEntry(3)->getTitle(), "Init Program");
    EXPECT_TRUE(commands->getEntry(4)->isSeparator());

    auto* programs = onlyView<COptionMenu>(editor, kInternalProgram);
    ASSERT_NE(programs, nullptr);
    EXPECT_EQ(programs->getNbEntries(), 128);
    // Numbered as the program table numbers them, the current program marked, also after the
    // names changed.
    plugIn->setProgram(2);
    // The menu picks up changes of the plug-in during idle, so each change is followed by a call
    // of it before the entries are read.
    editor->idle();
    plugIn->setParameterDisplayForValue(0, kInternalProgramList, 2, "Third");
    editor->idle();
    ASSERT_EQ(programs->getNbEntries(), 128);
    // Entries count from 0 and the printed numbers from 1, so program 2 reads 003.
    EXPECT_STREQ(programs->getEntry(2)->getTitle(), "003 Third");
    std::vector<int32> checked;
    for (int32 i = 0; i < programs->getNbEntries(); ++i)
        if (programs->isCheckEntry(i))
            checked.push_back(i);
    // Collecting every marked entry shows that the mark of the earlier program is gone, which a
    // look at entry 2 alone would miss.
    EXPECT_EQ(checked, std::vector<int32>{2});
}

TEST_F(EditorDisplayTest, OnScreenMIDITakesThePartsChannel)
{
    plugIn->channelOffset = 2;
    struct Control : CView, IMIDIControl
    {
        Control() : CView(CRect()) {}
        void sendMIDIEventToControl(VstMidiEvent*) override {}
    } keyboard;
    int64_t part = 0;
    keyboard.setAttribute(CEditor::kPartAttribute, sizeof part, &part);
    VstMidiEvent noteOn{};
    noteOn.midiData[0] = char(0x95);
    noteOn.midiData[1] = 60;
    noteOn.midiData[2] = 100;
    editor->sendMIDIEventToPlugIn(&keyboard, &noteOn);
    VstMidiEvent clock{};
    clock.midiData[0] = char(0xF8);
    editor->sendMIDIEventToPlugIn(&keyboard, &clock);
    // The note-on 0x95 keeps its upper half, and its channel 5 is replaced by the part's: part 0
    // with an offset of 2 gives 0x92, while 60 and 100 pass through as 3c and 64. 0xF8 is a system
    // message whose lower half is not a channel, so it has to arrive unchanged.
    EXPECT_EQ(plugIn->guiCalls, (std::vector<std::string>{"midi 92 3c 64", "midi f8 00 00"}));
}
} // namespace gui_test

namespace gui_test
{
TEST(MIDIControl, AChangedListenModeClearsTheControlOnce)
{
    struct Control : IMIDIControl
    {
        void clear() override { ++clears; }
        void sendMIDIEventToControl(VstMidiEvent*) override {}
        int clears = 0;
    } control;
    // The control starts in the default mode, so setting that mode again is no change and clears
    // nothing.
    control.setListenMode(IMIDIControl::kListenDefault);
    EXPECT_EQ(control.clears, 0);
    control.setListenMode(IMIDIControl::ListenMode(1));
    control.setListenMode(IMIDIControl::ListenMode(1));
    // The first of the two equal calls changes the mode and clears; the second finds it already
    // set. Clearing on every call would give 2.
    EXPECT_EQ(control.clears, 1);
    EXPECT_EQ(control.getListenMode(), IMIDIControl::ListenMode(1));
}
} // namespace gui_test
