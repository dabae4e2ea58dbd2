#include "cmaskedbutton.h"
#include "cradiobutton.h"
#include "cspinbutton.h"
#include "curlbutton.h"
#include "desktop.h"
#include "editortestsupport.h"

using namespace VSTGUI;

namespace gui_test
{
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
const CColor kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

void valueText(float value, char* text, void*)
{
    std::snprintf(text, 256, "v%d", int(value));
}

// A windowless frame of buttons over 20-pixel frames: red off, green on, and a blue picture
// for the pressed look.
class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resources.add("strip.png", harness::filmStrip(20, 20, {kRed, kGreen}));
        resources.add("clicked.png", harness::filmStrip(20, 20, {kBlue, kBlue}));
        frame = new CFrame(CRect(0, 0, 200, 100), nullptr, &editor);
        strip = new CBitmap(CResourceDescription("strip.png"));
        clicked = new CBitmap(CResourceDescription("clicked.png"));
    }
    void TearDown() override
    {
        frame->forget();
        strip->forget();
        clicked->forget();
    }
    template <class Button> Button* add(Button* button)
    {
        frame->addView(button);
        return button;
    }
    // The pictures and texts of one redraw of the whole frame: "picture y" and "text".
    harness::Log drawn()
    {
        CDrawLog calls;
        frame->setDrawLog(&calls);
        frame->renderToImage();
        frame->setDrawLog(nullptr);
        harness::Log seen;
        for (const CDrawCall& call : calls)
            if (call.kind == CDrawCall::kBitmap)
                seen.push_back(call.text + " " + std::to_string(int(call.offset.y)));
            else if (call.kind == CDrawCall::kString)
                seen.push_back(call.text);
        return seen;
    }

    harness::MemoryResources resources;
    harness::RecordingEditor editor;
    harness::RecordingListener listener;
    CFrame* frame = nullptr;
    CBitmap* strip = nullptr;
    CBitmap* clicked = nullptr;
};
} // namespace

TEST_F(ButtonTest, AButtonTogglesBetweenItsRangeEndsAndShowsItsSecondFrameForEveryValueButZero)
{
    for (const float maximum : {1.f, 127.f})
    {
        auto* button = add(new CMaskedButton(CRect(0, 0, 20, 20), &listener, 4, strip));
        button->setMax(maximum);
        harness::click(frame, CPoint(10, 10));
        EXPECT_EQ(button->getValue(), maximum);
        harness::click(frame, CPoint(10, 10));
        EXPECT_EQ(button->getValue(), 0.f);
        frame->removeView(button);
    }
    auto* button = add(new CMaskedButton(CRect(0, 0, 20, 20), &listener, 4, strip));
    button->setMax(127);
    for (const auto& [value, frameTop] : {std::pair{0.f, 0}, {1.f, 20}, {64.f, 20}, {127.f, 20}})
    {
        button->setValue(value);
        EXPECT_EQ(drawn(), (harness::Log{"strip.png " + std::to_string(frameTop)})) << value;
    }

    // The wheel and the arrow keys go to the range's ends too.
    button->setValue(0);
    harness::wheel(frame, CPoint(10, 10), 1);
    EXPECT_EQ(button->getValue(), 127.f);
    frame->setFocusView(button);
    EXPECT_EQ(harness::key(frame, VKEY_DOWN), 1);
    EXPECT_EQ(button->getValue(), 0.f);
}

TEST_F(ButtonTest, TheTextIsTheStatesOwnOrTheOffTextOrElseTheValueText)
{
    struct Case
    {
        const char* off;
        const char* on;
        harness::Log shown; // at 0, then at the maximum
    };
    for (const Case& c : {Case{"", "", {"v0", "v3"}}, Case{"Off", "", {"Off", "Off"}}, Case{"Off", "On", {"Off", "On"}},
                          Case{"", "On", {"v0", "On"}}})
    {
        auto* button = add(new CMaskedButton(CRect(0, 0, 40, 20), &listener, 4, nullptr));
        button->setMax(3);
        button->setOffText(c.off);
        button->setOnText(c.on);
        button->setStringConvert(valueText, button);
        harness::Log shown = drawn();
        button->setValue(3);
        const harness::Log on = drawn();
        shown.insert(shown.end(), on.begin(), on.end());
        EXPECT_EQ(shown, c.shown) << c.off << "/" << c.on;
        button->setStyle(kNoTextStyle);
        EXPECT_EQ(drawn(), harness::Log{}) << "NoText draws no text";
        frame->removeView(button);
    }
}

TEST_F(ButtonTest, DraggingOutRestoresTheEntryValueAndBackInTogglesAgainWithThePressedPictureInside)
{
    auto* button = add(new CMaskedButton(CRect(0, 0, 20, 20), &listener, 4, strip));
    button->setClickedBitmap(clicked);
    harness::mouseDown(frame, CPoint(10, 10));
    EXPECT_EQ(drawn(), (harness::Log{"clicked.png 20"}));
    harness::mouseMoved(frame, CPoint(30, 10));
    EXPECT_EQ(button->getValue(), 0.f);
    EXPECT_EQ(drawn(), (harness::Log{"strip.png 0"}));
    harness::mouseMoved(frame, CPoint(20, 20));
    EXPECT_EQ(button->getValue(), 1.f) << "the edge is inside";
    harness::mouseUp(frame, CPoint(20, 20));
    EXPECT_EQ(drawn(), (harness::Log{"strip.png 20"}));
    EXPECT_EQ(listener.log, (harness::Log{"begin 4", "valueChanged 4 1", "valueChanged 4 0", "valueChanged 4 1", "end 4"}));
}

TEST_F(ButtonTest, TheMaskedHitTestMissesWhereTheDrawnFrameIsTransparent)
{
    // A frame that is clear on its left half.
    COffscreenContext image(20, 40);
    image.setFillColor(kRed);
    image.drawRect(CRect(10, 0, 20, 40), kDrawFilled);
    resources.add("half.png", harness::pngOf(image));
    auto* half = new CBitmap(CResourceDescription("half.png"));
    auto* button = add(new CMaskedButton(CRect(0, 0, 20, 20), &listener, 4, half));
    half->forget();
    EXPECT_TRUE(button->hitTest(CPoint(5, 5))) << "no mask: the whole rectangle";
    button->setMaskedHitTest(true);
    EXPECT_FALSE(button->hitTest(CPoint(5, 5)));
    EXPECT_TRUE(button->hitTest(CPoint(15, 5)));
}

TEST_F(ButtonTest, RadioButtonsSelectTheirOwnValueAndOnlyTheSelectedOneShowsOn)
{
    std::vector<CRadioButton*> group;
    for (int on = 0; on < 3; ++on)
    {
        auto* radio = add(new CRadioButton(CRect(30 * on, 0, 30 * on + 20, 20), &listener, 9, strip));
        radio->setMin(float(on - 1));
        radio->setMax(float(on));
        group.push_back(radio);
    }
    auto show = [&](float value)
    {
        for (CRadioButton* radio : group)
            radio->setValue(value);
        return drawn();
    };
    harness::click(frame, CPoint(70, 10));
    EXPECT_EQ(listener.log, (harness::Log{"begin 9", "valueChanged 9 2", "end 9"}));
    EXPECT_EQ(show(2), (harness::Log{"strip.png 0", "strip.png 0", "strip.png 20"}));
    EXPECT_EQ(group[2]->getValue(), 2.f);
    EXPECT_EQ(show(5), (harness::Log{"strip.png 0", "strip.png 0", "strip.png 0"})) << "a value no button has";
    EXPECT_EQ(group[0]->getValue(), 5.f) << "kept unclamped";

    // The wheel can only select the button under it.
    show(2);
    listener.log.clear();
    harness::wheel(frame, CPoint(40, 10), -1);
    EXPECT_EQ(group[1]->getValue(), 2.f);
    harness::wheel(frame, CPoint(40, 10), 1);
    EXPECT_EQ(listener.log, (harness::Log{"begin 9", "valueChanged 9 1", "end 9"}));
}

TEST_F(ButtonTest, ASpinButtonStepsAtOnceThenAfter250MsThenEvery100MsWhileHeldInside)
{
    harness::ManualClock clock;
    auto* spin = add(new CSpinButton(CRect(0, 0, 20, 20), &listener, 6, strip));
    spin->setMax(10);
    spin->setWheelInc(1);
    harness::mouseDown(frame, CPoint(10, 10));
    EXPECT_EQ(drawn(), (harness::Log{"strip.png 20"}));
    struct Step
    {
        uint32_t wait;
        float value;
    };
    for (const Step& step : {Step{0, 1}, {249, 1}, {1, 2}, {99, 2}, {1, 3}, {100, 4}})
    {
        clock.advance(step.wait);
        frame->idle();
        EXPECT_EQ(spin->getValue(), step.value) << "at " << harness::ManualClock::now();
    }
    // Outside the button nothing repeats and the gesture goes on.
    harness::mouseMoved(frame, CPoint(40, 10));
    clock.advance(500);
    frame->idle();
    EXPECT_EQ(spin->getValue(), 4.f);
    EXPECT_FALSE(spin->isSpinning());
    harness::mouseMoved(frame, CPoint(10, 10));
    clock.advance(100);
    frame->idle();
    EXPECT_EQ(spin->getValue(), 5.f);
    harness::mouseUp(frame, CPoint(10, 10));
    clock.advance(1000);
    frame->idle();
    EXPECT_EQ(spin->getValue(), 5.f) << "the release ends the repeat";
    EXPECT_EQ(listener.log.front(), "begin 6");
    EXPECT_EQ(listener.log.back(), "end 6");
    EXPECT_EQ(std::count(listener.log.begin(), listener.log.end(), "end 6"), 1);
}

TEST_F(ButtonTest, ASpinButtonStaysAtItsLimitAndReportsNoMore)
{
    harness::ManualClock clock;
    auto* down = add(new CSpinButton(CRect(0, 0, 20, 20), &listener, 6, strip));
    down->setDirection(-1);
    down->setMin(2);
    down->setMax(10);
    down->setWheelInc(1);
    down->setValue(3);
    harness::mouseDown(frame, CPoint(10, 10), kLButton | kShift);
    EXPECT_EQ(down->getValue(), 2.f) << "1.5 steps with Shift, stopped at the minimum";
    for (int i = 0; i < 5; ++i)
    {
        clock.advance(250);
        frame->idle();
    }
    harness::mouseUp(frame, CPoint(10, 10));
    EXPECT_EQ(listener.log, (harness::Log{"modifierClicked 6 18", "begin 6", "valueChanged 6 2", "end 6"}));

    // The wheel ignores the direction: up counts up.
    harness::wheel(frame, CPoint(10, 10), 1);
    EXPECT_EQ(down->getValue(), 3.f);
    // A tick that finds the button released ends the repeat of a lost release.
    harness::mouseDown(frame, CPoint(10, 10));
    frame->setCurrentMouseButtons(0);
    clock.advance(250);
    frame->idle();
    clock.advance(250);
    frame->idle();
    EXPECT_EQ(down->getValue(), 2.f);
}

TEST_F(ButtonTest, ALinkButtonOpensOnlyWebAndMailAddressesAndOnlyWhenReleasedOverIt)
{
    std::vector<std::vector<std::string>> started;
    const DesktopLauncher previous = setDesktopLauncher(
        [&](const std::vector<std::string>& arguments)
        {
            started.push_back(arguments);
            return 0;
        });
    auto* link = add(new CURLButton(CRect(0, 0, 20, 20), &listener, 8, strip));
    link->setLink("https://example.org/manual");
    harness::click(frame, CPoint(10, 10));
    harness::mouseDown(frame, CPoint(10, 10));
    harness::mouseUp(frame, CPoint(50, 10));
    ASSERT_EQ(started.size(), 1u) << "a release outside opens nothing";
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", "https://example.org/manual"}));

    for (const char* refused : {"", "file:///usr/bin/xterm", "/usr/bin/xterm", "--help", "javascript:x",
                                "https://example.org/\xC3\xA9", "https://example.org/a b"})
    {
        link->setLink(refused);
        EXPECT_FALSE(link->openLink()) << refused;
    }
    link->setLink("mailto:help@example.org");
    EXPECT_TRUE(link->openLink());
    EXPECT_EQ(started.size(), 2u);
    setDesktopLauncher(previous);
}

class ButtonFactoryTest : public EditorTest
{
};

TEST_F(ButtonFactoryTest, TheFactoryBuildsEachButtonWithItsAttributes)
{
    ParameterType* row = plugIn->getParameterType(6);
    row->setMaxValue(4);
    row->setStepCount(5);
    auto* editor = makeEditor(R"(<L><CFrame Size="0 0 300 100">
        <CButton Size="0 0 20 20" Parameter="Row 7" Part="0" OffText="Mute" OnText="Muted" Align="Right Bottom"/>
        <CMaskedButton Size="30 0 20 20" Parameter="Row 8" Part="0" Style="3DIn" Inset="1 2 3 4"/>
        <CRadioButton Size="60 0 20 20" Parameter="Row 6" Part="0" OnValue="3"/>
        <CMaskedRadioButton Size="90 0 20 20" Parameter="Row 6" Part="0"/>
        <CIncButton Size="120 0 20 20" Parameter="Row 6" Part="0"/>
        <CDecButton Size="150 0 20 20" Parameter="Row 6" Part="0" Mask="true"/>
        <CURLButton Size="180 0 20 20" Link="https://example.org"/>
      </CFrame></L>)");
    ASSERT_TRUE(editor->open(nullptr));
    auto* plain = onlyView<CMaskedButton>(editor, 7);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->getMaskedHitTest());
    EXPECT_EQ(plain->getOffText(), "Mute");
    EXPECT_EQ(plain->getOnText(), "Muted");
    EXPECT_EQ(plain->getStyle(), kNoFrame | kNoTextStyle) << "no Style: no frame and no text";
    EXPECT_EQ(plain->getHorizontalTextAlign(), kRightText);
    EXPECT_EQ(plain->getVerticalTextAlign(), kBottom);
    EXPECT_EQ(plain->getMax(), 127.f);
    auto* masked = onlyView<CMaskedButton>(editor, 8);
    ASSERT_NE(masked, nullptr);
    EXPECT_TRUE(masked->getMaskedHitTest());
    EXPECT_EQ(masked->getStyle(), k3DIn);
    EXPECT_EQ(masked->getInsetRect(), (CAbsRect{1, 2, 3, 4}));

    std::vector<CRadioButton*> radios;
    std::vector<CSpinButton*> spins;
    for (CView* view : viewsAt(editor, 6))
    {
        if (auto* radio = dynamic_cast<CRadioButton*>(view))
            radios.push_back(radio);
        if (auto* spin = dynamic_cast<CSpinButton*>(view))
            spins.push_back(spin);
    }
    ASSERT_EQ(radios.size(), 2u);
    ASSERT_EQ(spins.size(), 2u);
    std::sort(radios.begin(), radios.end(), [](CView* a, CView* b) { return a->getViewSize().left < b->getViewSize().left; });
    std::sort(spins.begin(), spins.end(), [](CView* a, CView* b) { return a->getViewSize().left < b->getViewSize().left; });
    EXPECT_EQ(radios[0]->getMin(), 2.f);
    EXPECT_EQ(radios[0]->getMax(), 3.f);
    EXPECT_FALSE(radios[0]->getMaskedHitTest());
    EXPECT_EQ(radios[1]->getMax(), 1.f) << "OnValue defaults to 1";
    EXPECT_TRUE(radios[1]->getMaskedHitTest());
    EXPECT_EQ(spins[0]->getDirection(), 1.f);
    EXPECT_EQ(spins[1]->getDirection(), -1.f);
    EXPECT_TRUE(spins[1]->getMaskedHitTest());
    EXPECT_EQ(spins[0]->getWheelInc(), 1.f) << "one step of the row";

    // A radio click reaches the plug-in, and the group follows the value it gets back.
    auto* frame = editor->getFrame();
    harness::click(frame, CPoint(70, 10));
    EXPECT_EQ(plugIn->getValueReal(0, 6), 3.f);
    EXPECT_EQ(radios[0]->getValue(), 3.f);
    EXPECT_EQ(radios[1]->getValue(), 3.f);
    // The decrement button steps the same row.
    harness::click(frame, CPoint(160, 10));
    EXPECT_EQ(plugIn->getValueReal(0, 6), 2.f);

    bool linked = false;
    for (CView* view : viewsAt(editor, kParameterInvalidIndex))
        if (auto* link = dynamic_cast<CURLButton*>(view))
            linked = link->getLink() == "https://example.org";
    EXPECT_TRUE(linked);
    editor->close();
}
} // namespace gui_test
