// The parameter display and the inline edit: texts that describe the control under the
// mouse, and a field over a double-clicked control for a typed value.
#include "ceditor.h"

#include "cedit.h"
#include "cframe.h"
#include "cfontdesc.h"
#include "cmulticontrol.h"
#include "cviewcontainer.h"
#include "internalparameters.h"
#include "plugin.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
constexpr size_t kTextSize = CTextEditBC::kConvertBufferSize;

// The classes a double click never opens a field on; text views and menus are CParamDisplays,
// masked and film-strip buttons CMovieButtons.
constexpr const char* kNotEditedInline[] = {
    "COptionMenu",   "CMovieButton",    "CParamDisplay",     "COnOffButton",  "CKickButton",
    "CSplashScreen", "CVuMeter",        "CVerticalSwitch",   "CHorizontalSwitch", "CRockerSwitch",
    "CMovieBitmap",  "CAutoAnimation",  "CTable",            "CDataBrowser",  "CKeyboard",
};

constexpr VSTGUI::int32 kLeftDoubleClick = VSTGUI::kLButton | VSTGUI::kDoubleClick;

bool isInternalName(const char* name)
{
    return strncasecmp(name, "internal/", 9) == 0;
}

void copyText(char* text, const char* from)
{
    std::snprintf(text, kTextSize, "%s", from);
}
} // namespace

void CEditor::showParameterDisplay(CControl* control)
{
    // The field over a control stands for that control: its own value is no parameter's.
    if (control && control == inlineEdit)
        control = inlineEditControl;
    if (!control || control->getTag() < 0)
        return;
    displayControl = control;
    displayTag = control->getTag();
    setParameter(VstInt32(kInternalDisplayParameter), float(displayTag));
    setParameter(VstInt32(kInternalDisplayController), float(displayTag));
    const float value = control->isTypeOf("CMultiControl")
                            ? static_cast<CMultiControl*>(control)->getValue(long(displayTag))
                            : control->getValue();
    setParameter(VstInt32(kInternalDisplayValue), value);
}

void CEditor::stringConvert(float value, char* text, void* data)
{
    auto* view = static_cast<CView*>(data);
    if (!view || !text || !view->getEditor())
        return;
    auto* editor = dynamic_cast<CEditor*>(view->getEditor());
    PlugIn* plugIn = editor ? editor->getPlugIn() : nullptr;
    if (!plugIn || !view->isTypeOf("CControl"))
        return;
    const int64_t plain =
        plugIn->convertPartIndexToPlainIndex(editor->getViewPart(view), static_cast<CControl*>(view)->getTag());

    auto valueText = [&](int64_t index, float real)
    {
        char buffer[kTextSize] = {};
        plugIn->getValueDisplayForRealValue(index, real, buffer);
        buffer[kTextSize - 1] = 0;
        char label[kTextSize] = {};
        plugIn->getParameterLabel(VstInt32(index), label);
        label[kTextSize - 1] = 0;
        // Bounded: a long label is cut, never written past the buffer.
        std::strncat(buffer, label, kTextSize - 1 - std::strlen(buffer));
        copyText(text, buffer);
    };

    if (plain == kInternalDisplayParameter || plain == kInternalDisplayValue || plain == kInternalDisplayController)
    {
        CControl* shown = editor->displayControl;
        if (!shown)
            return;
        const int64_t shownPlain = plugIn->convertPartIndexToPlainIndex(editor->getViewPart(shown), shown->getTag());
        char name[kTextSize] = {};
        plugIn->getParameterName(VstInt32(shownPlain), name);
        name[kTextSize - 1] = 0;
        const bool internal = isInternalName(name);
        if (plain == kInternalDisplayParameter)
            copyText(text, internal ? "" : name);
        else if (internal)
            copyText(text, "");
        else if (plain == kInternalDisplayValue)
            valueText(shownPlain, value);
        else
        {
            char controller[kTextSize] = {};
            plugIn->getControllerDisplay(shownPlain, controller);
            controller[kTextSize - 1] = 0;
            copyText(text, controller);
        }
        return;
    }
    valueText(plain, value);
}

VSTGUI::int32 CEditor::controlModifierClicked(CControl* control, CButtonState buttons)
{
    if (!control || VSTGUI::int32(buttons) != kLeftDoubleClick)
        return 0;
    for (const char* name : kNotEditedInline)
        if (control->isTypeOf(name))
            return 0;
    char text[kTextSize] = {};
    stringConvert(control->getValue(), text, static_cast<CView*>(control));
    showControlEdit(control, buttons, text);
    return 1;
}

bool CEditor::showControlEdit(CControl* control, CButtonState buttons, const char* text)
{
    if (!control)
        return false;
    // A field left from another control would commit to that control's parameter.
    hideControlEdit();
    CRect r = control->getViewSize();
    const VSTGUI::CCoord w = r.getWidth();
    const VSTGUI::CCoord h = r.getHeight();
    inlineEdit = new CEdit(r, this, control->getTag(), "", nullptr, VSTGUI::kNoDrawStyle);
    // The editor's own reference: the field outlives its removal from the tree by a commit.
    inlineEdit->remember();
    const int64_t part = getViewPart(control);
    inlineEdit->setAttribute(kPartAttribute, sizeof part, &part);
    inlineEditControl = control;

    r.top += h / 2 - 8;
    r.bottom -= h / 2 - 8;
    if (w < 36)
    {
        r.left += w / 2 - 18;
        r.right -= w / 2 - 18;
    }
    else if (w > 72)
    {
        r.left += w / 2 - 36;
        r.right -= w / 2 - 36;
    }
    inlineEdit->setViewSize(r, true);
    inlineEdit->setMouseableArea(r);
    inlineEdit->setMouseEnabled(true);
    inlineEdit->setFont(VSTGUI::kNormalFontSmall);
    inlineEdit->setText(text);
    inlineEdit->setHoriAlign(VSTGUI::kLeftText);
    inlineEdit->setFontColor(VSTGUI::kBlackCColor);
    inlineEdit->setBackColor(VSTGUI::kWhiteCColor);

    CView* parent = control->getParentView();
    if (parent && parent->isTypeOf("CViewContainer"))
        static_cast<CViewContainer*>(parent)->addView(inlineEdit);
    else if (frame)
        frame->addView(inlineEdit);
    CPoint corner(r.left, r.top);
    inlineEdit->onMouseDown(corner, buttons);
    // The field keeps the mouse (unlike a native field, it places its caret from clicks).
    if (frame)
        frame->setFocusView(inlineEdit);
    return true;
}

void CEditor::hideControlEdit()
{
    CEdit* edit = inlineEdit;
    if (!edit)
        return;
    edit->looseFocus();
    // The commit in looseFocus may already have taken the field out of the tree.
    if (auto* parent = static_cast<CViewContainer*>(edit->getParentView()))
        parent->removeView(edit, true);
    inlineEdit = nullptr;
    inlineEditControl = nullptr;
    displayControl = nullptr;
    edit->forget();
}
