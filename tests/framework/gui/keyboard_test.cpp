#include "ckeyboard.h"
#include "editortestsupport.h"
#include "timelimit.h"

#include <cstdio>

using namespace VSTGUI;

namespace gui_test
{
namespace
{
// What the keyboard plays, one line per event: "90 3c 40".
struct MidiLog : IMIDIControlListener
{
    void sendMIDIEventToPlugIn(IMIDIControl*, VstMidiEvent* event) override
    {
        char line[16];
        std::snprintf(line, sizeof line, "%02x %02x %02x", uint8_t(event->midiData[0]), uint8_t(event->midiData[1]),
                      uint8_t(event->midiData[2]));
        lines.push_back(line);
        EXPECT_EQ(event->type, kVstMidiType);
        EXPECT_EQ(event->byteSize, 32);
    }
    std::vector<std::string> lines;
};

constexpr const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr bool kSharp[12] = {false, true, false, true, false, false, true, false, true, false, true, false};

// A keyboard with a white key 10 wide and 40 high per white note and a black key 6 wide and
// 24 high over the joint, an octave 70 wide, from C1 to C6.
struct KeyboardRig
{
    explicit KeyboardRig(int64_t style = CKeyboard::kHorizontal, CRect size = CRect(0, 0, 400, 40))
    {
        white = new CBitmap(10, 120);
        black = new CBitmap(6, 48);
        keyboard = new CKeyboard(size, nullptr, -98, nullptr, style);
        keyboard->setMIDIListener(&log);
        keyboard->setKeyboardRange("C1", "C6");
        keyboard->setOctaveWidth(70);
        int whiteIndex = 0;
        for (int k = 0; k < 12; ++k)
        {
            if (kSharp[k])
                keyboard->setKey(kNames[k], black, CRect(whiteIndex * 10 - 3, 0, whiteIndex * 10 + 3, 24));
            else
            {
                keyboard->setKey(kNames[k], white, CRect(whiteIndex * 10, 0, whiteIndex * 10 + 10, 40));
                ++whiteIndex;
            }
        }
        keyboard->calculateKeyboard();
    }
    ~KeyboardRig()
    {
        keyboard->forget();
        white->forget();
        black->forget();
    }
    CMouseEventResult down(CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        CPoint p(x, y);
        return keyboard->onMouseDown(p, buttons);
    }
    void move(CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        CPoint p(x, y);
        keyboard->onMouseMoved(p, buttons);
    }
    void up(CCoord x, CCoord y)
    {
        CPoint p(x, y);
        keyboard->onMouseUp(p, 0);
    }
    void receive(uint8_t status, uint8_t data1, uint8_t data2)
    {
        VstMidiEvent event{};
        event.midiData[0] = char(status);
        event.midiData[1] = char(data1);
        event.midiData[2] = char(data2);
        keyboard->sendMIDIEventToControl(&event);
    }
    const CKey& key(int64_t note) const { return keyboard->getKeys()[size_t(note - keyboard->getStartNote())]; }

    MidiLog log;
    CBitmap* white;
    CBitmap* black;
    CKeyboard* keyboard;
};
} // namespace

TEST(Keyboard, KeyStringsReadAsNotes)
{
    const struct
    {
        const char* text;
        bool accepted;
        long note;
        bool sharp;
        bool isTemplate;
    } cases[] = {
        {"C1", true, 36, false, false},   {"C3", true, 60, false, false},  {"A#2", true, 58, true, false},
        {"c#1", true, 37, true, false},   {"C", true, 0, false, true},     {"B", true, 11, false, true},
        {"H1", false, 0, false, true},    {"E#1", true, 4, false, true},   {"C0x1", true, 36, false, false},
        {"C010", true, 120, false, false}, {"#", false, 0, false, true},    {"#1", false, 0, false, true},
        {"", false, 0, false, true},      {"C-1", true, 12, false, false}, {"Cx", true, 0, false, true},
    };
    KeyboardRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        long note = -5;
        bool sharp = true;
        bool isTemplate = false;
        EXPECT_EQ(rig.keyboard->parseKeyString(c.text, note, sharp, isTemplate), c.accepted);
        EXPECT_EQ(note, c.note);
        EXPECT_EQ(sharp, c.sharp);
        EXPECT_EQ(isTemplate, c.isTemplate);
    }
}

TEST(Keyboard, TemplatesFillTheRangeAndExplicitKeysOverrideThem)
{
    KeyboardRig rig;
    const auto& keys = rig.keyboard->getKeys();
    ASSERT_EQ(keys.size(), 61u);
    for (size_t i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ(keys[i].note, 36 + int64_t(i));
        EXPECT_EQ(keys[i].sharp, kSharp[i % 12]);
        EXPECT_EQ(keys[i].bitmap, kSharp[i % 12] ? rig.black : rig.white);
    }
    EXPECT_EQ(rig.key(36).rect, CRect(0, 0, 10, 40));
    EXPECT_EQ(rig.key(48).rect, CRect(70, 0, 80, 40));
    EXPECT_EQ(rig.key(61).rect, CRect(147, 0, 153, 24));
    EXPECT_EQ(rig.key(96).rect, CRect(350, 0, 360, 40));

    // One C with an octave replaces that C alone.
    CBitmap* special = new CBitmap(12, 120);
    rig.keyboard->setKey("C3", special, CRect(0, 0, 12, 40));
    rig.keyboard->calculateKeyboard();
    EXPECT_EQ(rig.key(60).bitmap, special);
    EXPECT_EQ(rig.key(60).rect, CRect(140, 0, 152, 40));
    EXPECT_EQ(rig.key(48).bitmap, rig.white);
    EXPECT_EQ(rig.key(72).bitmap, rig.white);
    special->forget();

    // A vertical keyboard stacks the octaves upwards from the bottom.
    KeyboardRig vertical(CKeyboard::kVertical, CRect(0, 0, 40, 400));
    EXPECT_EQ(vertical.keyboard->getStyle(), CKeyboard::kVertical);
    EXPECT_EQ(vertical.key(36).rect, CRect(0, 400, 10, 440));
    EXPECT_EQ(vertical.key(48).rect, CRect(0, 330, 10, 370));
    KeyboardRig neither(0);
    EXPECT_EQ(neither.keyboard->getStyle(), CKeyboard::kHorizontal);
}

TEST(Keyboard, ClicksPlayTheKeyAtTheVelocityOfTheirHeight)
{
    const struct
    {
        CCoord y;
        int velocity;
    } heights[] = {{0, 1}, {40, 127}, {20, 64}, {10, 32}};
    for (const auto& h : heights)
    {
        KeyboardRig rig;
        rig.down(5, h.y);
        char expected[16];
        std::snprintf(expected, sizeof expected, "90 24 %02x", h.velocity);
        EXPECT_EQ(rig.log.lines, (std::vector<std::string>{expected})) << "y " << h.y;
        EXPECT_TRUE(rig.key(36).sounding);
        EXPECT_EQ(rig.key(36).heldCount, 0) << "pressed once the instrument has it";
    }

    KeyboardRig rig;
    // A black key lies over the white keys; beside the keyboard nothing plays.
    rig.down(10, 12);
    EXPECT_EQ(rig.log.lines.back(), "90 25 40");
    rig.up(10, 12);
    EXPECT_EQ(rig.log.lines.back(), "80 25 00");
    rig.log.lines.clear();
    EXPECT_EQ(rig.down(500, 10), kMouseEventHandled);
    EXPECT_TRUE(rig.log.lines.empty());

    // A plain click releases the other sounding keys first; with Shift they go on.
    rig.down(5, 40, kLButton | kShift);
    rig.down(15, 40, kLButton | kShift);
    rig.down(25, 40);
    EXPECT_EQ(rig.log.lines,
              (std::vector<std::string>{"90 24 7f", "90 26 7f", "80 24 00", "80 26 00", "90 28 7f"}));
    // A click on a key that sounds releases it.
    rig.log.lines.clear();
    rig.down(25, 20, kLButton | kShift);
    EXPECT_EQ(rig.log.lines, (std::vector<std::string>{"80 28 00"}));
}

TEST(Keyboard, DraggingGlidesAtTheFirstKeysVelocity)
{
    KeyboardRig rig;
    rig.down(5, 10);
    rig.move(6, 30);  // the same key: nothing
    rig.move(15, 39); // D, at C's velocity
    rig.move(25, 2);  // E
    rig.move(25, 2, kLButton | kShift); // not a plain drag
    rig.move(35, 2, kLButton | kShift);
    rig.up(25, 2);
    EXPECT_EQ(rig.log.lines, (std::vector<std::string>{"90 24 20", "80 24 00", "90 26 20", "80 26 00", "90 28 20",
                                                       "80 28 00"}));
}

TEST(Keyboard, NotesReceivedShowTheirKeysPressed)
{
    KeyboardRig rig;
    rig.receive(0x90, 60, 100);
    rig.receive(0x90, 60, 90);
    EXPECT_EQ(rig.key(60).heldCount, 2);
    EXPECT_EQ(rig.key(60).velocity, 90);
    rig.receive(0x80, 60, 0);
    EXPECT_EQ(rig.key(60).heldCount, 0) << "one release clears";
    rig.receive(0x91, 62, 80);
    rig.receive(0x93, 62, 0);
    EXPECT_EQ(rig.key(62).heldCount, 0) << "a Note On of velocity 0 releases";
    rig.receive(0x90, 35, 80);
    rig.receive(0x90, 97, 80);
    rig.receive(0x90, 127, 80);
    for (const CKey& key : rig.keyboard->getKeys())
        EXPECT_EQ(key.heldCount, 0) << key.note;

    // Forgetting the keys ends what the mouse sounds, with one Note Off.
    for (std::array<uint8_t, 3> clearing : {std::array<uint8_t, 3>{0xB0, 123, 0}, {0xB0, 120, 0}, {0xC0, 5, 0}})
    {
        rig.receive(0x90, 40, 80);
        rig.down(5, 10);
        rig.log.lines.clear();
        rig.receive(clearing[0], clearing[1], clearing[2]);
        EXPECT_EQ(rig.key(40).heldCount, 0);
        EXPECT_FALSE(rig.key(36).sounding);
        rig.up(5, 10);
        rig.receive(clearing[0], clearing[1], clearing[2]);
        EXPECT_EQ(rig.log.lines, (std::vector<std::string>{"80 24 00"})) << int(clearing[1]);
    }
    rig.receive(0xB0, 7, 100);
    rig.receive(0xE0, 0, 64);
}

TEST(Keyboard, PressedKeysDrawTheirSecondFrameAndNeighboursTheThird)
{
    KeyboardRig rig;
    rig.keyboard->setViewSize(CRect(5, 7, 405, 47));
    rig.keyboard->calculateKeyboard();
    rig.receive(0x90, 36, 100); // C
    rig.receive(0x90, 38, 100); // D, next to a pressed white key
    rig.receive(0x90, 37, 100); // C#
    COffscreenContext context(420, 60);
    CDrawLog log;
    context.setDrawLog(&log);
    rig.keyboard->draw(&context);
    std::vector<CDrawCall> bitmaps;
    for (const CDrawCall& call : log)
        if (call.kind == CDrawCall::kBitmap)
            bitmaps.push_back(call);
    ASSERT_EQ(bitmaps.size(), 61u);
    // White keys first, in note order, then the black keys.
    EXPECT_EQ(bitmaps[0].rect, CRect(5, 7, 15, 47));
    EXPECT_EQ(bitmaps[0].offset, CPoint(0, 40));
    EXPECT_EQ(bitmaps[1].offset, CPoint(0, 80));
    EXPECT_EQ(bitmaps[2].offset, CPoint(0, 0));
    EXPECT_EQ(bitmaps[36].rect, CRect(12, 7, 18, 31));
    EXPECT_EQ(bitmaps[36].offset, CPoint(0, 24));
    EXPECT_EQ(bitmaps[37].offset, CPoint(0, 0));
}

// Odd ranges and keys give a bounded row of keys and answer at once.
TEST(Keyboard, DegenerateRangesAndKeysStayBounded)
{
    withinTimeLimit(
        [&]
        {
            KeyboardRig rig;
            rig.keyboard->setKeyboardRange("C6", "C1");
            EXPECT_EQ(rig.keyboard->getStartNote(), 36);
            EXPECT_EQ(rig.keyboard->getEndNote(), 96);
            rig.keyboard->setKeyboardRange("", "nothing");
            EXPECT_EQ(rig.keyboard->getStartNote(), 36);
            rig.keyboard->setKeyboardRange("C0x7fffffffffff", "C-999999999999");
            EXPECT_EQ(rig.keyboard->getStartNote(), 0);
            EXPECT_EQ(rig.keyboard->getEndNote(), 127);
            rig.keyboard->calculateKeyboard();
            EXPECT_EQ(rig.keyboard->getKeys().size(), 128u);
            rig.keyboard->setKeyboardRange("G4", "G4");
            rig.keyboard->calculateKeyboard();
            ASSERT_EQ(rig.keyboard->getKeys().size(), 1u);
            EXPECT_EQ(rig.keyboard->getKeys()[0].note, 79);

            // A key of no height plays the loudest velocity instead of dividing by zero.
            KeyboardRig flat;
            flat.keyboard->clearKeys();
            flat.keyboard->setKey("C", flat.white, CRect(0, 0, 10, 0));
            flat.keyboard->calculateKeyboard();
            flat.down(5, 0);
            EXPECT_EQ(flat.log.lines, (std::vector<std::string>{"90 24 7f"}));

            // Without templates there is nothing to hit or draw.
            KeyboardRig empty;
            empty.keyboard->clearKeys();
            empty.keyboard->setOctaveWidth(0);
            empty.down(5, 10);
            EXPECT_TRUE(empty.log.lines.empty());
            COffscreenContext context(400, 40);
            empty.keyboard->draw(&context);
        });
}

TEST(Keyboard, CopiesKeepTheKeysButNoCurrentKey)
{
    KeyboardRig rig;
    rig.down(5, 10);
    auto* copy = static_cast<CKeyboard*>(rig.keyboard->newCopy());
    EXPECT_TRUE(copy->isTypeOf("CKeyboard"));
    EXPECT_TRUE(copy->isTypeOf("CControl"));
    EXPECT_EQ(copy->getKeyTemplates().size(), 12u);
    EXPECT_EQ(copy->getOctaveWidth(), 70);
    EXPECT_EQ(copy->getCurrentKey(), nullptr);
    copy->forget();
}
} // namespace gui_test

namespace gui_test
{
namespace
{
constexpr const char* kKeyboardLayout = R"(<Layout>
  <Bitmaps>
    <Bitmap Name="white" File="white.png"/>
    <Bitmap Name="black" File="black.png"/>
  </Bitmaps>
  <CFrame Size="0 0 300 100">
    <CKeyboard Size="10 20 200 40" Part="1" Start="C2" End="B2" OctaveWidth="70" Style="Vertical">
      <Key Name="C" Background="white" Size="0 -40 10 40"/>
      <Key Name="C#" Background="black" Size="7 -40 6 24"/>
      <Key Name="Q" Background="white" Size="0 0 10 40"/>
    </CKeyboard>
    <CKeyboard Size="10 70 200 20"/>
  </CFrame>
</Layout>)";

class KeyboardLayoutTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        resources.add("white.png", harness::filmStrip(10, 40, {kWhiteCColor, kBlueCColor, kGreenCColor}));
        resources.add("black.png", harness::filmStrip(6, 24, {kBlackCColor, kRedCColor}));
    }
};
} // namespace

// The factory's keyboard: its range, width, style and keys from the element, no parameter,
// and the editor's MIDI both ways on its part's channel.
TEST_F(KeyboardLayoutTest, TheFactoryBuildsItAndTheEditorCarriesItsNotes)
{
    plugIn->channelOffset = 2;
    CEditor* editor = makeEditor(kKeyboardLayout);
    ASSERT_TRUE(editor->open(nullptr));
    ASSERT_EQ(editor->getMIDIControls().size(), 2u);
    auto* keyboard = dynamic_cast<CKeyboard*>(editor->getMIDIControls()[0]);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->getTag(), -98);
    EXPECT_EQ(viewsAt(editor, -98).size(), 2u);
    EXPECT_EQ(keyboard->getStartNote(), 48);
    EXPECT_EQ(keyboard->getEndNote(), 59);
    EXPECT_EQ(keyboard->getOctaveWidth(), 70);
    EXPECT_EQ(keyboard->getStyle(), CKeyboard::kVertical);
    ASSERT_EQ(keyboard->getKeyTemplates().size(), 2u) << "a key named by no note is left out";
    EXPECT_EQ(keyboard->getKeyTemplates()[0].bitmap, editor->getBitmap("white"));
    EXPECT_EQ(keyboard->getKeyTemplates()[1].rect, CRect(7, -40, 13, -16));

    auto* plain = dynamic_cast<CKeyboard*>(editor->getMIDIControls()[1]);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getStartNote(), 36);
    EXPECT_EQ(plain->getEndNote(), 96);
    EXPECT_EQ(plain->getOctaveWidth(), 98);
    EXPECT_EQ(plain->getStyle(), CKeyboard::kHorizontal);

    // A click at the C's bottom edge plays it on part 1's channel.
    plugIn->guiCalls.clear();
    CPoint where(15, 60);
    keyboard->onMouseDown(where, kLButton);
    keyboard->onMouseUp(where, 0);
    EXPECT_EQ(plugIn->guiCalls, (std::vector<std::string>{"midi 93 30 7f", "midi 83 30 00"}));

    // What the instrument plays on that channel lights the key; other channels do not.
    VstMidiEvent note{};
    note.midiData[0] = char(0x93);
    note.midiData[1] = 49;
    note.midiData[2] = 100;
    editor->sendMIDIEventToControls(&note);
    note.midiData[0] = char(0x92);
    note.midiData[1] = 48;
    editor->sendMIDIEventToControls(&note);
    EXPECT_EQ(keyboard->getKeys()[1].heldCount, 1);
    EXPECT_EQ(keyboard->getKeys()[0].heldCount, 0);
    EXPECT_TRUE(keyboard->isDirty());
}

// A key held on a keyboard that follows the current part, when the part changes: the
// keyboard forgets it, and its Note Off goes once, to the channel its Note On went to.
TEST_F(KeyboardLayoutTest, AKeyHeldAcrossAPartChangeEndsOnItsOwnChannel)
{
    CEditor* editor = makeEditor(R"(<Layout>
  <Bitmaps><Bitmap Name="white" File="white.png"/></Bitmaps>
  <CFrame Size="0 0 300 100" Parameter="Part Select" Part="0">
    <CKeyboard Size="0 0 200 40" Start="C2" End="B2">
      <Key Name="C" Background="white" Size="0 0 10 40"/>
    </CKeyboard>
  </CFrame>
</Layout>)");
    ASSERT_TRUE(editor->open(nullptr));
    auto* keyboard = dynamic_cast<CKeyboard*>(editor->getMIDIControls().at(0));
    ASSERT_NE(keyboard, nullptr);
    plugIn->guiCalls.clear();
    CPoint where(5, 39);
    keyboard->onMouseDown(where, kLButton);
    plugIn->setParameter(VstInt32(GuiPlugIn::kPartSelect),
                         plugIn->convertRealToNormalValue(GuiPlugIn::kPartSelect, 2));
    EXPECT_FALSE(keyboard->getKeys()[0].sounding);
    keyboard->onMouseUp(where, 0);
    EXPECT_EQ(plugIn->guiCalls, (std::vector<std::string>{"midi 90 30 7b", "midi 80 30 00"}));

    // Played on the new part, the key goes to its channel.
    plugIn->guiCalls.clear();
    keyboard->onMouseDown(where, kLButton);
    keyboard->onMouseUp(where, 0);
    EXPECT_EQ(plugIn->guiCalls, (std::vector<std::string>{"midi 92 30 7b", "midi 82 30 00"}));
}
} // namespace gui_test
