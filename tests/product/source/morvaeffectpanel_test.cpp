// The shipped effect slots: each shows the kind its Type row chooses, captioned as the host
// names the rows for that kind.
#include "ceditor.h"
#include "cedit.h"
#include "cframe.h"
#include "cindexedmenu.h"
#include "internalparameters.h"
#include "morvaparameterrows.h"
#include "morvatestsupport.h"
#include "toolkitharness.h"

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A view's rectangle in the frame's coordinates.
VSTGUI::CRect inFrame(VSTGUI::CView* view)
{
    const VSTGUI::CRect& size = view->getViewSize();
    VSTGUI::CPoint origin(size.left, size.top);
    view->localToFrame(origin);
    return VSTGUI::CRect(origin.x, origin.y, origin.x + view->getWidth(), origin.y + view->getHeight());
}

// Every view below a container that is shown, depth first.
void collectShown(VSTGUI::CView* view, std::vector<VSTGUI::CView*>& into)
{
    if (!view->isVisible())
        return;
    into.push_back(view);
    if (auto* container = dynamic_cast<VSTGUI::CViewContainer*>(view))
        for (VSTGUI::CView* child : container->getChildren())
            collectShown(child, into);
}

constexpr int kEffectsPage = 6;

// The shipped editor open on its effects page.
class MorvaEffectsPage : public MorvaTest
{
protected:
    void SetUp() override
    {
        MorvaTest::SetUp();
        start();
        editor = dynamic_cast<CEditor*>(morva->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->open(nullptr));
        // As the page's tab sets it.
        morva->setValueRealFromGUI(0, kInternalPageFirst, float(kEffectsPage));
    }
    void TearDown() override
    {
        if (editor)
            editor->close();
        MorvaTest::TearDown();
    }

    CEditor* editor = nullptr;
};
} // namespace

// For every kind in either slot, the slot's panel shows a control for each row the kind
// names and reads, captioned with the name the host sees for that row, and no other control
// or caption; choosing a kind shows its controls at once.
TEST_F(MorvaEffectsPage, EachEffectSlotShowsTheChosenKindsRowsUnderTheHostsNames)
{
    for (const int32_t type : {kRowFX1Type, kRowFX2Type})
    {
        // The slot's panel: the container of its Type menu.
        VSTGUI::CView* panel = nullptr;
        auto [first, last] = editor->getViewMap().equal_range(type);
        for (auto entry = first; entry != last; ++entry)
            if (entry->second->isTypeOf("CMenu"))
                panel = entry->second->getParentView();
        ASSERT_NE(panel, nullptr);
        const std::string prefix = type == kRowFX1Type ? "FX1 " : "FX2 ";

        for (int kind = 0; kind < 6; ++kind)
        {
            SCOPED_TRACE(prefix + std::to_string(kind));
            // As the Type menu sets it.
            morva->setValueRealFromGUI(0, type, float(kind));
            std::vector<VSTGUI::CView*> views;
            collectShown(panel, views);
            std::map<VSTGUI::CView*, bool> captionUsed;
            for (VSTGUI::CView* view : views)
                if (view->isTypeOf("CLabel") && static_cast<VSTGUI::CControl*>(view)->getTag() == -99)
                    captionUsed[view] = false;

            int controls = 0;
            for (VSTGUI::CView* view : views)
            {
                if (!view->isTypeOf("CControl") || view->isTypeOf("CLabel") || view->isTypeOf("CVisibler"))
                    continue;
                const auto row = VstInt32(static_cast<VSTGUI::CControl*>(view)->getTag());
                ASSERT_TRUE(row >= type + kFxActive && row < type + kNumFxRows) << "a control of the slot";
                ++controls;
                // A reset goes to the kind's own default.
                EXPECT_FLOAT_EQ(static_cast<VSTGUI::CControl*>(view)->getDefaultValue(), morva->getDefaultValue(row))
                    << "row " << row;
                char name[64] = {};
                morva->dispatcher(effGetParamName, row, 0, name, 0.0f);
                EXPECT_STRNE(name, "") << "row " << row << " has a control but no name for this kind";
                // A row of the kind's own with a few texts is a menu of them, as the host shows
                // them for the kind.
                if (row > type + kFxMix)
                {
                    std::set<std::string> distinct;
                    for (int value = 0; value <= 127; ++value)
                    {
                        char text[256] = {};
                        morva->getValueDisplayForRealValue(row, float(value), text);
                        distinct.insert(text);
                    }
                    EXPECT_EQ(distinct.size() <= 8, view->isTypeOf("CIndexedMenu")) << name;
                }
                if (auto* texts = dynamic_cast<CIndexedMenu*>(view))
                    for (long i = 0; i < texts->getValueCount(); ++i)
                    {
                        char text[256] = {};
                        morva->getValueDisplayForRealValue(row, texts->getValueForIndex(i), text);
                        EXPECT_EQ(texts->getNameForIndex(i), text) << name << "'s entry " << i;
                    }
                // Its caption: the label right above it.
                const VSTGUI::CRect control = inFrame(view);
                const double middle = (control.left + control.right) / 2;
                VSTGUI::CView* caption = nullptr;
                for (auto& [label, used] : captionUsed)
                {
                    const VSTGUI::CRect text = inFrame(label);
                    if (text.bottom <= control.top && text.bottom >= control.top - 8 &&
                        text.left <= middle && text.right >= middle)
                    {
                        caption = label;
                        used = true;
                    }
                }
                ASSERT_NE(caption, nullptr) << name << " has no caption";
                const std::string shownName = static_cast<VSTGUI::CTextEdit*>(caption)->getText();
                EXPECT_TRUE(shownName == name || prefix + shownName == name)
                    << "captioned \"" << shownName << "\", named \"" << name << "\" by the host";
            }
            // The title and the captions of the controls shown, nothing else.
            int unused = 0;
            for (const auto& [label, used] : captionUsed)
                unused += used ? 0 : 1;
            EXPECT_EQ(unused, 1) << "a caption over no control";
            EXPECT_GE(controls, 5) << "Active, Type, Mix and the kind's own";
        }
    }
}

// Automation of a slot's kind arrives on the audio thread, which touches no view: the next
// idle shows the kind's controls with the kind's defaults.
TEST_F(MorvaEffectsPage, AKindAutomatedFromTheAudioThreadShowsWithItsDefaultsAtTheNextIdle)
{
    AEffect* effect = morva->getAeffect();
    constexpr int kReverb = 5;
    std::thread([&] { effect->setParameter(effect, kRowFX1Type, morva->convertRealToNormalValue(kRowFX1Type, kReverb)); })
        .join();
    editor->idle();

    // Every shown control of the reverb's first row: row 145 is its "Size".
    int shownSize = 0;
    auto [first, last] = editor->getViewMap().equal_range(kRowFX1Type + kFxSpeed);
    for (auto entry = first; entry != last; ++entry)
    {
        VSTGUI::CView* view = entry->second;
        if (!VSTGUI::harness::shown(view))
            continue;
        ++shownSize;
        EXPECT_FLOAT_EQ(static_cast<VSTGUI::CControl*>(view)->getDefaultValue(),
                        morva->getDefaultValue(kRowFX1Type + kFxSpeed));
    }
    EXPECT_EQ(shownSize, 1) << "the reverb's Size knob alone shows for the row";
}
