// The labels and text fields of the layout.
#include "ceditor.h"

#include "cedit.h"
#include "csearchfieldcontainer.h"
#include "viewattributes.h"
#include "viewtypes.h"

// Builds one of the four text views and hands it back as a CEdit. Any other type gives null before
// the shared look is applied, so a caller has to expect null.
CEditor::CView* CEditor::createTextView(int64_t type, ezxml_t element, ViewAttributes& attributes,
                                        VSTGUI::CControlListener* listener)
{
    const std::string text = readText(element, "Text");
    CEdit* edit = nullptr;
    switch (type)
    {
    case kLabelView:
        // A label bound to nothing shows its text as it stands.
        if (!present(element, "Index") && !present(element, "Parameter"))
            attributes.tag = kNoControlKey;
        edit = new CLabel(attributes.size, listener, VSTGUI::int32(attributes.tag), text.c_str(),
                          attributes.background, attributes.style);
        edit->setWantsFocus(false);
        // An unbound label gets no converter, so nothing is asked to turn its value into other
        // text.
        if (attributes.tag != kNoControlKey)
            edit->setStringConvert(stringConvert, nullptr);
        break;
    case kEditView:
    case kNameEditView:
    case kSearchEditView:
    {
        const auto tag = VSTGUI::int32(attributes.tag);
        if (type == kEditView)
            edit = new CEdit(attributes.size, listener, tag, text.c_str(), attributes.background,
                             attributes.style);
        else if (type == kNameEditView)
            edit = new CNameEdit(attributes.size, listener, tag, text.c_str(), attributes.background,
                                 attributes.style);
        else
            edit = new CSearchEdit(attributes.size, listener, tag, text.c_str(), attributes.background,
                                   attributes.style);
        edit->setStringConvert(stringConvert, nullptr);
        const float initial = readNumber<float>(element, "Value", 0);
        // A start value above the maximum widens the range: with a maximum of 1 and a Value of 5
        // the maximum becomes 5, both in the view and, through the reference, in the caller's
        // attributes. This comes before setValue so that the value lies within the range when it
        // is set.
        if (initial > attributes.maximum)
        {
            attributes.maximum = initial;
            edit->setMax(initial);
        }
        edit->setValue(initial);
        break;
    }
    default:
        return nullptr;
    }
    setTextLook(edit, attributes, getVerticalTextAlign(attributes.alignText));
    return edit;
}
