// The envelope editor on the instrument's own rows: what a drag does is what the host sees.
#include "ceditor.h"
#include "cenvelope.h"
#include "cframe.h"
#include "internalparameters.h"
#include "morvaeditor.h"
#include "morvaparameterrows.h"
#include "morvatestsupport.h"
#include "toolkitharness.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

namespace
{
// The amplifier envelope as an editor of its own: start, attack, decay, decay 2, a held
// sustain and release, each stage one unit of time wide.
constexpr const char* kEnvelopeLayout = R"(<Layout>
  <Bitmaps><Bitmap Name="envelope_handle_blue" File="envelope_handle_blue.png"/></Bitmaps>
  <CFrame Size="0 0 400 200">
    <CEnvelope Size="20 20 301 101" Part="0" Stages="6" Handle="envelope_handle_blue" LineColor="220 224 230 255"
               BrightFillColor="77 158 237 160" DarkFillColor="77 158 237 20">
      <Inset x="4" y="4"/>
      <Stage Handle=""><Time Behaviour="absolute"/><Vertical Behaviour="absolute"/></Stage>
      <Stage>
        <Time Parameter="AE Attack" Editable="true" Bounds="1"/>
        <Vertical Behaviour="absolute" Parameter="AE Attack Level" Editable="true" Bounds="1"/>
      </Stage>
      <Stage>
        <Time Parameter="AE Decay" Editable="true" Bounds="1"/>
        <Vertical Behaviour="absolute" Parameter="AE Sustain" Editable="true" Bounds="1"/>
      </Stage>
      <Stage>
        <Time Parameter="AE Decay 2" Editable="true" Bounds="1"/>
        <Vertical Behaviour="absolute" Parameter="AE Sustain 2" Editable="true" Bounds="1"/>
      </Stage>
      <Stage Handle=""><Time Offset="0.5"/><Vertical Behaviour="slave"/></Stage>
      <Stage>
        <Time Parameter="AE Release" Editable="true" Bounds="1"/>
        <Vertical Behaviour="absolute"/>
      </Stage>
    </CEnvelope>
  </CFrame>
</Layout>)";

struct InlineLayoutEditor : MorvaEditor
{
    using MorvaEditor::MorvaEditor;
    ezxml_t openEditorXML() override { return ezxml_parse_str(kEnvelopeLayout, std::strlen(kEnvelopeLayout)); }
};
} // namespace

TEST_F(MorvaTest, DraggingTheAttackHandleRightLengthensTheAttack)
{
    start();
    auto* editor = new InlineLayoutEditor(morva.get());
    AEffEditor* previous = morva->getEditor();
    morva->setEditor(editor);
    delete previous;
    ASSERT_TRUE(editor->open(nullptr));

    CEnvelope* envelope = nullptr;
    auto [first, last] = editor->getViewMap().equal_range(CEditor::kMultiControlKey);
    for (auto entry = first; entry != last; ++entry)
        envelope = envelope ? envelope : dynamic_cast<CEnvelope*>(entry->second);
    ASSERT_NE(envelope, nullptr);
    std::vector<long> tags;
    envelope->getAllTags(tags);
    EXPECT_EQ(tags.size(), 7u) << "every envelope row the layout names";

    AEffect* effect = morva->getAeffect();
    const int64_t attackTag = morva->getParameterIndex(0, "AE Attack");
    ASSERT_EQ(attackTag, kRowAEAttack);
    const auto attack = VstInt32(morva->convertPartIndexToPlainIndex(0, attackTag));
    effect->setParameter(effect, attack, 0.25f);
    // The decay's handle lies elsewhere, so the click finds the attack's.
    effect->setParameter(effect, VstInt32(morva->convertPartIndexToPlainIndex(0, kRowAEDecay)), 0.5f);
    editor->idle();
    const float before = effect->getParameter(effect, attack);
    EXPECT_NEAR(envelope->getValue(long(attackTag)), morva->getValueReal(0, attackTag), 1e-4);

    VSTGUI::CFrame* frame = editor->getFrame();
    frame->renderToImage();
    const CEnvelopeStage& stage = envelope->getStages()[1];
    const VSTGUI::CRect& view = envelope->getViewSize();
    const VSTGUI::CPoint handle(view.left + stage.x, view.bottom + stage.y);
    VSTGUI::harness::drag(frame, handle, handle + VSTGUI::CPoint(30, 0));
    const float after = effect->getParameter(effect, attack);
    EXPECT_GT(after, before + 0.05f) << "the attack the host sees";
    EXPECT_NEAR(envelope->getValue(long(attackTag)), morva->getValueReal(0, attackTag), 1e-4)
        << "the editor shows what the instrument took";

    // The attack level (the vertical of the same handle) did not move.
    const auto level = VstInt32(morva->convertPartIndexToPlainIndex(0, kRowAEAttackLevel));
    const float levelBefore = effect->getParameter(effect, level);
    frame->renderToImage();
    const VSTGUI::CPoint moved(view.left + stage.x, view.bottom + stage.y);
    VSTGUI::harness::drag(frame, moved, moved + VSTGUI::CPoint(-60, 0));
    EXPECT_LT(effect->getParameter(effect, attack), after) << "and left shortens it";
    EXPECT_FLOAT_EQ(effect->getParameter(effect, level), levelBefore);
    editor->close();
}

using VSTGUI::harness::shown;

namespace
{
// The levels an envelope passes on its way, at the turns of its direction: a rise or fall ends
// where the level has come back from its extreme by more than the margin. The levels start
// at 0 and rise.
std::vector<double> turns(const std::vector<double>& levels, double margin)
{
    std::vector<double> found;
    bool rising = true;
    double extreme = 0;
    for (double level : levels)
    {
        if (rising ? level > extreme : level < extreme)
            extreme = level;
        else if (std::fabs(level - extreme) > margin)
        {
            found.push_back(extreme);
            rising = !rising;
            extreme = level;
        }
    }
    return found;
}

constexpr int kWindow = 480; // 10 ms at 48 kHz
constexpr size_t kSpan = 4;
constexpr int kHeldWindows = 700; // 7 s

} // namespace

// Each envelope's picture follows its mode: the levels it draws are those a held note of the
// engine passes (the drawn loop repeating), and it ends held where the note holds. The drawn
// stages are exactly those with sliders, and the shipped "Multi Night Drive" is drawn as it
// plays.
TEST_F(MorvaTest, TheShippedAmpEnvelopeDrawsTheLevelsAHeldNotePlaysInEveryMode)
{
    start();
    auto* editor = dynamic_cast<CEditor*>(morva->getEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->open(nullptr));
    VSTGUI::CFrame* frame = editor->getFrame();
    AEffect* effect = morva->getAeffect();
    // As the page's tab sets it.
    morva->setValueRealFromGUI(0, kInternalPageFirst, 2.0f);

    const auto set = [&](int32_t row, float real)
    { effect->setParameter(effect, VstInt32(row), morva->convertRealToNormalValue(row, real)); };
    // The level of part 1's output in each window while a note is held; then its release.
    const auto play = [&]
    {
        std::vector<double> levels;
        sendMidi({midi(0x90, 93, 100)});
        for (int window = 0; window < kHeldWindows; ++window)
            levels.push_back(rms(render(kWindow)[0]));
        sendMidi({midi(0x80, 93, 0)});
        for (int window = 0; window < 100; ++window)
            render(kWindow);
        sendMidi({midi(0xB0, 120, 0)});
        render(kWindow);
        return levels;
    };

    const int32_t rows[] = {kRowAEAttack, kRowAEAttackLevel, kRowAEDecay, kRowAESustain,
                            kRowAEDecay2, kRowAESustain2, kRowAERelease};
    // Attack, Attack Level, Decay, Sustain, Decay 2, Sustain 2, Release: each stage turns the
    // envelope's direction, and the slopes are slow enough to be measured in windows.
    const float values[] = {72, 115, 66, 38, 66, 90, 50};
    const struct
    {
        const char* name;
        int program;
        int mode; // -1: the program's own, with its own values
    } cases[] = {
        {"Multi Night Drive", 1, -1}, {"ADSR", 0, 0},      {"ADS1DS2R", 0, 1},
        {"One Shot", 0, 2},           {"Loop S1S2", 0, 3}, {"Loop All", 0, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        effect->dispatcher(effect, effSetProgram, 0, c.program, nullptr, 0.0f);
        std::vector<float> own;
        for (int32_t row : rows)
            own.push_back(morva->getValueReal(0, row));
        const float mode = c.mode < 0 ? morva->getValueReal(0, kRowAEMode) : float(c.mode);
        // The same note at a held full level measures the rest of the sound.
        set(kRowAEMode, 0);
        set(kRowAEAttack, 0);
        set(kRowAEDecay, 0);
        set(kRowAESustain, 127);
        const std::vector<double> full = play();
        set(kRowAEMode, mode);
        for (size_t i = 0; i < std::size(rows); ++i)
            set(rows[i], c.mode < 0 ? own[i] : values[i]);
        const std::vector<double> heard = play();
        // Over four windows, so the beats of the oscillators' phases, which differ from note
        // to note, cancel.
        std::vector<double> played;
        for (size_t i = kSpan; i <= heard.size(); ++i)
        {
            double a = 0, b = 0;
            for (size_t j = i - kSpan; j < i; ++j)
            {
                a += heard[j] * heard[j];
                b += full[j] * full[j];
            }
            played.push_back(b > 0 ? std::sqrt(a / b) * (127.0 / 128.0) : 0);
        }

        // The picture shown, as drawn.
        frame->renderToImage();
        CEnvelope* picture = nullptr;
        std::set<long> sliders;
        for (const auto& [key, view] : editor->getViewMap())
        {
            auto* envelope = dynamic_cast<CEnvelope*>(view);
            if (envelope && envelope->hasTag(kRowAEAttack) && shown(envelope))
            {
                EXPECT_EQ(picture, nullptr) << "one amp envelope shown";
                picture = envelope;
            }
            if (view->isTypeOf("CVerticalSlider") && shown(view) &&
                std::find(std::begin(rows), std::end(rows), key) != std::end(rows))
                sliders.insert(long(key));
        }
        ASSERT_NE(picture, nullptr);
        std::vector<long> tags;
        picture->getAllTags(tags);
        EXPECT_EQ(sliders, std::set<long>(tags.begin(), tags.end())) << "a slider for each stage drawn, no other";

        // The drawn levels while the note is held: up to a hold, the loop between the guides
        // over and over, or all of them.
        const auto& stages = picture->getStages();
        const double span = picture->getScaleY() * (picture->getMaxY() - picture->getMinY());
        std::vector<double> drawn;
        std::vector<size_t> guides;
        size_t hold = 0;
        for (size_t k = 0; k < stages.size(); ++k)
        {
            const CEnvelopeDirection& level = stages[k].directions[kEnvelopeVertical];
            drawn.push_back((stages[0].y - stages[k].y) / span);
            if (level.showGuide)
                guides.push_back(k);
            if (level.behaviour == kEnvelopeSlave && !hold)
                hold = k;
        }
        std::vector<double> held(drawn.begin(), drawn.begin() + long(hold ? hold + 1 : drawn.size()));
        if (guides.size() == 2)
        {
            held.assign(drawn.begin(), drawn.begin() + long(guides[0]) + 1);
            for (int again = 0; again < 20; ++again)
                held.insert(held.end(), drawn.begin() + long(guides[0]) + 1, drawn.begin() + long(guides[1]) + 1);
        }
        else
        {
            EXPECT_TRUE(guides.empty());
        }

        constexpr double kMargin = 0.05;
        const std::vector<double> turnsPlayed = turns(played, kMargin);
        const std::vector<double> turnsDrawn = turns(held, kMargin);
        ASSERT_LE(turnsPlayed.size(), turnsDrawn.size()) << "the note turns where the picture does not";
        if (guides.size() == 2)
        {
            EXPECT_GE(turnsPlayed.size(), 2 * (guides[1] - guides[0]) + guides[0]) << "the loop plays twice or more";
        }
        else
        {
            EXPECT_EQ(turnsPlayed.size(), turnsDrawn.size());
        }
        for (size_t k = 0; k < turnsPlayed.size(); ++k)
            EXPECT_NEAR(turnsPlayed[k], turnsDrawn[k], kMargin) << "turn " << k;
        if (guides.empty())
        {
            EXPECT_NEAR(played.back(), held.back(), kMargin) << "the level held at the note-off";
        }
    }
    editor->close();
}
