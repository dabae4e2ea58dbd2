// The shipped page's parameter display: for a control of every display type, the texts the
// display shows are those the host shows for the same parameter.
#include "cedit.h"
#include "ceditor.h"
#include "internalparameters.h"
#include "morvaparametertables.h"
#include "morvatestsupport.h"

#include <map>

namespace
{
CLabel* labelAt(CEditor* editor, int64_t key)
{
    const auto [first, last] = editor->getViewMap().equal_range(key);
    for (auto it = first; it != last; ++it)
        if (auto* label = dynamic_cast<CLabel*>(it->second))
            return label;
    return nullptr;
}

std::string shown(CLabel* label)
{
    label->convertValue();
    return label->getText();
}
} // namespace

TEST_F(MorvaTest, TheDisplayShowsWhatTheHostShowsForEveryDisplayType)
{
    start();
    auto* editor = dynamic_cast<CEditor*>(morva->getEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->open(nullptr));
    CLabel* name = labelAt(editor, kInternalDisplayParameter);
    CLabel* value = labelAt(editor, kInternalDisplayValue);
    ASSERT_TRUE(name && value) << "the page has no parameter display";

    // The first control bound to a part row of each display type.
    std::map<uint64_t, VSTGUI::CControl*> byType;
    for (const auto& [tag, view] : editor->getViewMap())
    {
        auto* control = dynamic_cast<VSTGUI::CControl*>(view);
        if (!control || tag < 0 || control->isTypeOf("CMultiControl"))
            continue;
        if (tag < kNumPartParameters)
            byType.emplace(kProgramPartParameter[tag].converterIndex, control);
    }
    ASSERT_GE(byType.size(), 3u);
    for (const auto& [displayType, control] : byType)
    {
        const int64_t plain =
            morva->convertPartIndexToPlainIndex(editor->getViewPart(control), control->getTag());
        SCOPED_TRACE("display type " + std::to_string(displayType) + ", parameter " + std::to_string(plain));
        editor->showParameterDisplay(control);
        char hostName[256] = {};
        char hostValue[256] = {};
        char hostLabel[256] = {};
        morva->getParameterName(VstInt32(plain), hostName);
        morva->getParameterDisplay(VstInt32(plain), hostValue);
        morva->getParameterLabel(VstInt32(plain), hostLabel);
        EXPECT_EQ(shown(name), hostName);
        EXPECT_EQ(shown(value), std::string(hostValue) + hostLabel);
    }
    editor->close();
}
