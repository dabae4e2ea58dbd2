/*
 * Checks the text fields through what a caller can observe: stored text, drawn pixels, view size,
 * mouse and focus answers, and listener callbacks. The fixture builds a frame without a window,
 * and tests hand fields to it through place(), after which the frame owns them. Drawing tests set
 * the colours first, then read single pixels back through harness::pixelAfterIdle. The last two
 * tests need no frame: one follows a field's tag as it is released, the other checks colour
 * conversion.
 */
#include "cedit.h"
#include "editortestsupport.h"

using namespace VSTGUI;

namespace gui_test
{
using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::CColor;

namespace
{
struct TagListener : harness::RecordingListener
{
    void controlTagWillChange(CControl* control) override { log.push_back("tag " + std::to_string(control->getTag())); }
    void controlTagDidChange(CControl* control) override { log.push_back("tag now " + std::to_string(control->getTag())); }
};

// Written by emptyWithData and read back by the converter test to see which pointer arrived as the
// user data.
void* lastData = nullptr;
void emptyWithData(float, char* text, void* data)
{
    lastData = data;
    text[0] = 0;
}
void emptySimple(float, char* text)
{
    text[0] = 0;
}
void valueWithData(float value, char* text, void*)
{
    std::snprintf(text, 256, "%d", int(value));
}

// A windowless frame holding one field over a blue background.
class TextViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new CFrame(CRect(0, 0, 120, 40), nullptr, &editor);
        frame->setBackgroundColor(kBlueCColor);
    }
    // The editor is a member, so it is destroyed only after this runs and the frame can still
    // reach it while being released.
    void TearDown() override { frame->forget(); }
    CEdit* place(CEdit* edit)
    {
        frame->addView(edit);
        return edit;
    }

    harness::RecordingEditor editor;
    CFrame* frame = nullptr;
};
} // namespace

TEST_F(TextViewTest, ConvertersMakeTheTextAndAlwaysReceiveTheView)
{
    auto* withData = place(new CEdit(CRect(0, 0, 50, 16), nullptr, 1, "old"));
    int marker = 0;
    // &marker is offered as user data, yet the check below expects the view's own address in its
    // place.
    withData->setStringConvert(emptyWithData, &marker);
    withData->convertValue();
    EXPECT_STREQ(withData->getText(), " ");
    // The cast matters: a void* keeps one exact address, and a CView base need not start where the
    // CEdit does.
    EXPECT_EQ(lastData, static_cast<CView*>(withData));

    auto* simple = place(new CEdit(CRect(0, 20, 50, 36), nullptr, 2, "old"));
    simple->setStringConvert(emptySimple);
    simple->convertValue();
    EXPECT_STREQ(simple->getText(), "");

    auto* none = place(new CEdit(CRect(60, 0, 110, 16), nullptr, 3, "kept"));
    none->convertValue();
    EXPECT_STREQ(none->getText(), "kept");

    withData->setStringConvert(valueWithData, nullptr);
    withData->setMax(200);
    withData->setValue(64);
    withData->convertValue();
    EXPECT_STREQ(withData->getText(), "64");
}

TEST_F(TextViewTest, StylesDecideWhatIsDrawn)
{
    struct Row
    {
        const char* name;
        int32 style;
        bool transparent;
        CColor inside; // a pixel away from the text
        CColor edge;   // the top-left pixel
    };
    const CColor back{200, 0, 0, 255};
    const CColor frameColour{0, 200, 0, 255};
    const Row rows[] = {
        {"NoDraw", kNoDrawStyle, false, kBlueCColor, kBlueCColor},
        {"opaque", 0, false, back, frameColour},
        {"NoFrame", kNoFrame, false, back, back},
        {"NoText", kNoTextStyle, false, back, frameColour},
        {"transparent", 0, true, kBlueCColor, kBlueCColor},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* edit = place(new CEdit(CRect(10, 10, 110, 30), nullptr, 1, "WWWW", nullptr, row.style));
        edit->setTransparency(row.transparent);
        edit->setBackColor(back);
        edit->setFrameColor(frameColour);
        edit->setFontColor(kWhiteCColor);
        edit->setHoriAlign(kLeftText);
        EXPECT_EQ(harness::pixelAfterIdle(frame, 100, 20), row.inside);
        EXPECT_EQ(harness::pixelAfterIdle(frame, 10, 10), row.edge);
        // Taking the field out and invalidating the frame brings the blue back, which the
        // transparent row needs after the red rows before it.
        frame->removeView(edit);
        frame->invalid();
    }
}

TEST_F(TextViewTest, TextStaysInsideTheInsetAndFollowsTheAlignment)
{
    auto* edit = place(new CEdit(CRect(0, 0, 120, 40), nullptr, 1, "WWWWWWWWWWWWWWWWWWWWWW", nullptr, kNoFrame));
    edit->setBackColor(kBlackCColor);
    edit->setFontColor(kWhiteCColor);
    edit->setHoriAlign(kLeftText);
    // The inset takes 30 px from each side of the 120 px field, so text may appear only from x =
    // 30 up to 90.
    edit->setInsetRect(CAbsRect{30, 0, 30, 0});
    auto anyTextIn = [&](int32 from, int32 to)
    {
        for (int32 x = from; x < to; ++x)
            for (int32 y = 10; y < 30; ++y)
                if (harness::pixelAfterIdle(frame, x, y) != kBlackCColor)
                    return true;
        return false;
    };
    EXPECT_FALSE(anyTextIn(0, 30));
    EXPECT_TRUE(anyTextIn(30, 90));
    EXPECT_FALSE(anyTextIn(90, 120));

    edit->setText("W");
    edit->setHoriAlign(kRightText);
    edit->invalid();
    EXPECT_FALSE(anyTextIn(30, 70));
    EXPECT_TRUE(anyTextIn(70, 90));
}

TEST_F(TextViewTest, TheFirstFocusGrowsTheFieldOnce)
{
    auto* edit = place(new CEdit(CRect(0, 10, 50, 26), nullptr, 1, "x"));
    frame->setFocusView(edit);
    // 16 px high becomes 20: two more above (10 to 8) and two below (26 to 28). The second focus
    // must leave it at 20.
    EXPECT_EQ(edit->getViewSize(), CRect(0, 8, 50, 28));
    frame->setFocusView(nullptr);
    frame->setFocusView(edit);
    EXPECT_EQ(edit->getViewSize().getHeight(), 20);
}

TEST_F(TextViewTest, ALabelTakesNeitherClicksNorFocus)
{
    auto* label = new CLabel(CRect(0, 0, 50, 16), nullptr, 1, "caption");
    place(label);
    label->setMouseEnabled(true);
    EXPECT_FALSE(label->getMouseEnabled());
    EXPECT_FALSE(label->wantsFocus());
    EXPECT_TRUE(label->isTypeOf("CEdit"));
    EXPECT_TRUE(label->isTypeOf("CTextEdit"));
    auto* name = new CNameEdit(CRect(), nullptr, 1);
    EXPECT_TRUE(name->isTypeOf("CEdit"));
    name->forget();
}

TEST(TextViewLifetime, TheListenerHearsTheTagGoBeforeTheFieldDies)
{
    TagListener listener;
    auto* edit = new CEdit(CRect(0, 0, 50, 16), &listener, 7, "x");
    edit->forget();
    EXPECT_EQ(listener.log, (harness::Log{"tag 7", "tag now -1"}));
}

TEST(TextViewColours, ChannelsScaleBy257)
{
    RGBColor rgb;
    CColor2RGBColor(CColor{255, 1, 0, 255}, rgb);
    EXPECT_EQ(rgb.red, 65535);
    EXPECT_EQ(rgb.green, 257);
    EXPECT_EQ(rgb.blue, 0);
    CColor back;
    // The way back divides by 257 and drops the remainder: 513 / 257 gives 1 and 256 / 257 gives
    // 0, where a shift by 8 would give 2 and 1.
    RGBColor2CColor(RGBColor{65535, 513, 256}, back);
    EXPECT_EQ(back.red, 255);
    EXPECT_EQ(back.green, 1);
    EXPECT_EQ(back.blue, 0);
}
} // namespace gui_test
