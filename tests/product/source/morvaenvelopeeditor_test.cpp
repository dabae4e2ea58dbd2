// The envelope editor on the instrument's own rows: what a drag does is what the host sees.
#include "cenvelope.h"
#include "cframe.h"
#include "morvaeditor.h"
#include "morvaparameterrows.h"
#include "morvatestsupport.h"
#include "toolkitharness.h"

#include <cstring>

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
