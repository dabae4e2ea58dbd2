#include "contrast.h"
#include "printers.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::harness;

class Receiver : public CViewContainer
{
public:
    using CViewContainer::CViewContainer;
    CMessageResult notify(CBaseObject*, const char* message) override
    {
        heard.push_back(message);
        return kMessageNotified;
    }
    Log heard;
};

class TextEditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new CFrame(CRect(0, 0, 200, 100), nullptr, &editor);
        receiver = new Receiver(CRect(0, 0, 200, 100));
        receiver->setTransparency(true);
        frame->addView(receiver);
        edit = new CTextEdit(CRect(10, 10, 110, 30), &listener, 5, "Init");
        receiver->addView(edit);
    }
    void TearDown() override { frame->forget(); }

    void open() { click(frame, CPoint(50, 20)); }

    Log editorLog;
    RecordingEditor editor{&editorLog};
    RecordingListener listener;
    CFrame* frame = nullptr;
    Receiver* receiver = nullptr;
    CTextEdit* edit = nullptr;
};

TEST_F(TextEditTest, AClickOpensTheEditWithTheTextSelectedAndTypingReplacesIt)
{
    open();
    ASSERT_TRUE(edit->isEditing());
    EXPECT_EQ(frame->getFocusView(), edit);
    EXPECT_EQ(edit->getEditText(), "Init");
    EXPECT_EQ(edit->getSelectionAnchor(), 0u);
    EXPECT_EQ(edit->getCaret(), 4u);
    typeText(frame, "Pad 2");
    EXPECT_EQ(edit->getEditText(), "Pad 2");
    EXPECT_STREQ(edit->getText(), "Init") << "nothing is committed while editing";
    EXPECT_TRUE(listener.log.empty());
}

TEST_F(TextEditTest, KeysMoveTheCaretExtendTheSelectionAndErase)
{
    open();
    typeText(frame, "abcdef");
    struct Step
    {
        unsigned char virt;
        unsigned char modifier;
        const char* text;
        size_t caret;
        size_t anchor;
    } steps[] = {
        {VKEY_LEFT, 0, "abcdef", 5, 5},
        {VKEY_BACK, 0, "abcdf", 4, 4},
        {VKEY_DELETE, 0, "abcd", 4, 4},
        {VKEY_HOME, 0, "abcd", 0, 0},
        {VKEY_DELETE, 0, "bcd", 0, 0},
        {VKEY_BACK, 0, "bcd", 0, 0},
        {VKEY_RIGHT, MODIFIER_SHIFT, "bcd", 1, 0},
        {VKEY_RIGHT, MODIFIER_SHIFT, "bcd", 2, 0},
        {VKEY_BACK, 0, "d", 0, 0},
        {VKEY_END, 0, "d", 1, 1},
        {VKEY_HOME, MODIFIER_SHIFT, "d", 0, 1},
        {VKEY_RIGHT, 0, "d", 1, 1},
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(key(frame, step.virt, 0, step.modifier), 1);
        EXPECT_EQ(edit->getEditText(), step.text) << int(step.virt);
        EXPECT_EQ(edit->getCaret(), step.caret) << int(step.virt);
        EXPECT_EQ(edit->getSelectionAnchor(), step.anchor) << int(step.virt);
    }
}

TEST_F(TextEditTest, ReturnCommitsAsOneGestureAndTellsTheParent)
{
    open();
    typeText(frame, "Bass");
    key(frame, VKEY_RETURN);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_STREQ(edit->getText(), "Bass");
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(listener.log, (Log{"begin 5", "valueChanged 5 0", "end 5"}));
    EXPECT_EQ(editorLog, (Log{"editor begin 5", "editor end 5"}));
    EXPECT_EQ(receiver->heard, (Log{CTextEdit::kMsgLooseFocus}));
}

TEST_F(TextEditTest, EscapeCancelsAndAnUnchangedTextReportsNothing)
{
    open();
    typeText(frame, "Lead");
    key(frame, VKEY_ESCAPE);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_STREQ(edit->getText(), "Init");
    open();
    key(frame, VKEY_RETURN);
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(receiver->heard.size(), 2u);
}

TEST_F(TextEditTest, LosingTheFocusToAClickElsewhereCommits)
{
    open();
    typeText(frame, "Keys");
    click(frame, CPoint(150, 80));
    EXPECT_FALSE(edit->isEditing());
    EXPECT_STREQ(edit->getText(), "Keys");
    EXPECT_EQ(listener.log.size(), 3u);
}

TEST_F(TextEditTest, AClickInsideAnOpenEditPlacesTheCaret)
{
    open();
    typeText(frame, "iiiiiiii");
    click(frame, CPoint(12, 20));
    EXPECT_TRUE(edit->isEditing());
    EXPECT_EQ(edit->getCaret(), 0u);
    EXPECT_EQ(edit->getSelectionAnchor(), 0u);
    click(frame, CPoint(105, 20));
    EXPECT_EQ(edit->getCaret(), 8u);
}

TEST_F(TextEditTest, TextIsBoundedAndMultiByteCharactersEraseWhole)
{
    edit->setText(std::string(300, 'x').c_str());
    EXPECT_EQ(std::string(edit->getText()).size(), CTextEdit::kMaxTextLength);
    edit->setText("");
    open();
    key(frame, 0, 0x00e9); // é, two bytes
    key(frame, 0, 0x20ac); // €, three bytes
    EXPECT_EQ(edit->getEditText(), "\xc3\xa9\xe2\x82\xac");
    key(frame, VKEY_BACK);
    EXPECT_EQ(edit->getEditText(), "\xc3\xa9");
    key(frame, VKEY_LEFT);
    EXPECT_EQ(edit->getCaret(), 0u);
    for (int i = 0; i < 300; ++i)
        key(frame, 0, 'y');
    EXPECT_LE(edit->getEditText().size(), CTextEdit::kMaxTextLength);
    key(frame, VKEY_RETURN);
    EXPECT_LE(std::string(edit->getText()).size(), CTextEdit::kMaxTextLength);
}

TEST_F(TextEditTest, TheOpenEditDrawsItsCaret)
{
    edit->setBackColor(kWhiteCColor);
    edit->setFontColor(kBlackCColor);
    edit->setHoriAlign(kLeftText);
    edit->setText("");
    open();
    COffscreenContext* image = frame->renderToImage();
    // An empty edit: the caret stands at the text's start, just inside the frame.
    EXPECT_EQ(image->getPixel(12, 20), kBlackCColor);
    EXPECT_EQ(image->getPixel(40, 20), kWhiteCColor);
}
// Typed text is legible whatever colours the view draws itself in: a field's light text is
// often meant for a dark picture that the open field covers.
TEST_F(TextEditTest, TheOpenFieldsTextStandsOutAgainstItsBackgroundWhateverTheViewsColours)
{
    struct Case
    {
        const char* name;
        CColor font;
        CColor back;
    };
    const Case cases[] = {
        {"light text, white back", CColor{235, 238, 242, 255}, kWhiteCColor},
        {"light text, no back", CColor{235, 238, 242, 255}, kTransparentCColor},
        {"black on black", kBlackCColor, kBlackCColor},
        {"white on dark", kWhiteCColor, CColor{20, 22, 26, 255}},
    };
    auto strongest = [&](bool selected)
    {
        COffscreenContext* image = frame->renderToImage();
        // Inside the text's span: right of the caret at its start, or inside the selection.
        std::vector<uint32_t> pixels;
        for (int32 y = 12; y < 28; ++y)
            for (int32 x = selected ? 14 : 16; x < (selected ? 40 : 60); ++x)
            {
                const CColor c = image->getPixel(x, y);
                pixels.push_back(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
            }
        return gui_test::strongestContrast(pixels);
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        edit->setFontColor(test.font);
        edit->setBackColor(test.back);
        edit->setHoriAlign(kLeftText);
        edit->setText("");
        open();
        typeText(frame, "WMWMWM");
        key(frame, VKEY_HOME);
        EXPECT_GE(strongest(false), 7.0) << "typed text on the field";
        key(frame, VKEY_END, 0, MODIFIER_SHIFT);
        EXPECT_GE(strongest(true), 7.0) << "selected text on the selection";
        key(frame, VKEY_ESCAPE);
    }
}

TEST(TextEditBesideScrollViewTest, EndingTheEditBesideOrInsideAScrollViewReturns)
{
    const int32 live = CBaseObject::getLiveObjectCount();
    struct Case
    {
        bool inside;
        unsigned char key;
    } cases[] = {{false, VKEY_RETURN}, {true, VKEY_ESCAPE}, {true, VKEY_RETURN}, {false, VKEY_ESCAPE}};
    for (const Case& c : cases)
    {
        RecordingListener listener;
        auto* frame = new CFrame(CRect(0, 0, 300, 200), nullptr, nullptr);
        auto* scroll = new CScrollView(CRect(0, 40, 200, 200), CRect(0, 0, 200, 400), nullptr,
                                       CScrollView::kVerticalScrollbar);
        frame->addView(scroll);
        auto* edit = new CTextEdit(CRect(10, 10, 110, 30), &listener, 5, "Init");
        if (c.inside)
            scroll->addView(edit);
        else
            frame->addView(edit);
        const CPoint where = c.inside ? CPoint(50, 60) : CPoint(50, 20);
        click(frame, where);
        ASSERT_TRUE(edit->isEditing()) << c.inside;
        typeText(frame, "x");
        key(frame, c.key);
        EXPECT_FALSE(edit->isEditing()) << c.inside;
        EXPECT_STREQ(edit->getText(), c.key == VKEY_RETURN ? "x" : "Init") << c.inside;
        frame->forget();
    }
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), live);
}

// Draws itself its own way, as the editor's text views do.
class FlatTextEdit : public CTextEdit
{
public:
    using CTextEdit::CTextEdit;
    void draw(CDrawContext* context) override
    {
        context->setFillColor(kGreenCColor);
        context->drawRect(size, kDrawFilled);
        setDirty(false);
    }
};

TEST(TextEditOverlayTest, TheOpenFieldShowsOverASubclassThatDrawsItself)
{
    const int32 live = CBaseObject::getLiveObjectCount();
    auto* frame = new CFrame(CRect(0, 0, 200, 100), nullptr, nullptr);
    auto* group = new CViewContainer(CRect(20, 20, 180, 80));
    frame->addView(group);
    auto* edit = new FlatTextEdit(CRect(10, 10, 110, 30), nullptr, 5, "");
    edit->setBackColor(kWhiteCColor);
    edit->setFontColor(kBlackCColor);
    edit->setHoriAlign(kLeftText);
    group->addView(edit);
    COffscreenContext* image = frame->renderToImage();
    EXPECT_EQ(image->getPixel(60, 40), kGreenCColor) << "closed: the view's own look";
    click(frame, CPoint(60, 40));
    ASSERT_TRUE(edit->isEditing());
    image = frame->renderToImage();
    EXPECT_EQ(image->getPixel(60, 40), kWhiteCColor) << "open: the field, over the view";
    EXPECT_EQ(image->getPixel(32, 40), kBlackCColor) << "the caret at the start of the empty text";
    EXPECT_EQ(image->getPixel(140, 40), kTransparentCColor) << "the field stays inside the edit";
    // Typing redraws the field on idle.
    typeText(frame, "W");
    frame->idle();
    EXPECT_NE(frame->getImage()->getPixel(32, 40), kBlackCColor) << "the caret moved past the text";
    key(frame, VKEY_RETURN);
    frame->idle();
    EXPECT_EQ(frame->getImage()->getPixel(60, 40), kGreenCColor);
    frame->forget();
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), live);
}
} // namespace
