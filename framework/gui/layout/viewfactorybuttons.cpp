// The buttons of the layout.
#include "ceditor.h"

#include "cmaskedbutton.h"
#include "cradiobutton.h"
#include "cspinbutton.h"
#include "curlbutton.h"
#include "viewattributes.h"

namespace
{
enum ButtonType : int64_t
{
    kButton = 12,
    kMaskedButton = 13,
    kRadioButton = 14,
    kMaskedRadioButton = 15,
    kIncButton = 16,
    kDecButton = 17,
    kURLButton = 47,
};
} // namespace

CEditor::CView* CEditor::createButtonView(int64_t type, ezxml_t element, ViewAttributes& attributes,
                                          VSTGUI::CControlListener* listener)
{
    const auto tag = VSTGUI::int32(attributes.tag);
    CMaskedButton* button = nullptr;
    switch (type)
    {
    case kButton:
    case kMaskedButton:
        button = new CMaskedButton(attributes.size, listener, tag, attributes.background, attributes.backOffset);
        break;
    case kRadioButton:
    case kMaskedRadioButton:
    {
        button = new CRadioButton(attributes.size, listener, tag, attributes.background, attributes.backOffset);
        // The button's own value is the top of its range.
        const float onValue = readNumber<float>(element, "OnValue", 1);
        attributes.maximum = onValue;
        attributes.minimum = onValue - 1;
        break;
    }
    case kIncButton:
    case kDecButton:
    {
        auto* spin = new CSpinButton(attributes.size, listener, tag, attributes.background, attributes.backOffset);
        spin->setDirection(type == kIncButton ? 1.f : -1.f);
        button = spin;
        break;
    }
    case kURLButton:
    {
        auto* link = new CURLButton(attributes.size, listener, tag, attributes.background, attributes.backOffset);
        link->setLink(readText(element, "Link"));
        button = link;
        break;
    }
    default:
        return nullptr;
    }
    button->setMax(attributes.maximum);
    button->setMin(attributes.minimum);
    if (const std::string text = readText(element, "OffText"); !text.empty())
        button->setOffText(text);
    if (const std::string text = readText(element, "OnText"); !text.empty())
        button->setOnText(text);
    button->setMaskedHitTest(type == kMaskedButton || type == kMaskedRadioButton || readBool(element, "Mask", false));
    button->setStringConvert(stringConvert, button);
    button->setBackOffset(attributes.backOffset);
    button->setHorizontalTextAlign(attributes.horizontalAlign);
    button->setVerticalTextAlign(getVerticalTextAlign(attributes.alignText));
    button->setInsetRect(attributes.inset);
    if (attributes.bitmapFont)
        button->setBitmapFont(attributes.bitmapFont);
    else
        button->setFont(attributes.font);
    if (attributes.clicked)
        button->setClickedBitmap(attributes.clicked);
    button->setBackColor(attributes.backColour);
    button->setFontColor(attributes.textColour);
    int32_t style = attributes.style;
    if (attributes.styleText.empty())
        style |= VSTGUI::kNoFrame | VSTGUI::kNoTextStyle;
    button->setStyle(style);
    return button;
}
