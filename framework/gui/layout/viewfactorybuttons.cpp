// The buttons of the layout.
#include "ceditor.h"

#include "cbuttons.h"
#include "cmaskedbutton.h"
#include "cmoviebuttonbc.h"
#include "cradiobutton.h"
#include "crockerswitch.h"
#include "cspinbutton.h"
#include "curlbutton.h"
#include "viewattributes.h"
#include "viewtypes.h"

// Builds the button control a layout element asks for and returns it, or null for a type that is
// no button here. Kick buttons, movie buttons and rocker switches leave straight from the switch,
// with little more than their constructor arguments. The other kinds are held as a CMaskedButton
// and go on to one shared block that sets range, texts, hit test, alignment, font and colours. A
// radio button first writes its own range into attributes, so the shared block, and the caller
// through the reference, read that range.
CEditor::CView* CEditor::createButtonView(int64_t type, ezxml_t element, ViewAttributes& attributes,
                                          VSTGUI::CControlListener* listener)
{
    const auto tag = VSTGUI::int32(attributes.tag);
    CMaskedButton* button = nullptr;
    switch (type)
    {
    case kKickButtonView:
        return new VSTGUI::CKickButton(attributes.size, listener, tag, attributes.background,
                                       attributes.backOffset);
    case kMovieButtonView:
    {
        auto* movie =
            new CMovieButtonBC(attributes.size, listener, tag, attributes.background, attributes.backOffset);
        // This kind returns before the shared block, so attributes.maximum is not applied to it
        // here.
        movie->setMax(1);
        return movie;
    }
    case kRockerSwitchView:
        return new VSTGUI::CRockerSwitch(attributes.size, listener, tag, attributes.background,
                                         attributes.backOffset, attributes.style);
    case kButtonView:
    case kMaskedButtonView:
        button = new CMaskedButton(attributes.size, listener, tag, attributes.background, attributes.backOffset);
        break;
    case kRadioButtonView:
    case kMaskedRadioButtonView:
    {
        button = new CRadioButton(attributes.size, listener, tag, attributes.background, attributes.backOffset);
        // The button's own value is the top of its range.
        const float onValue = readNumber<float>(element, "OnValue", 1);
        // With an OnValue of 3 the range becomes 2 to 3. It goes into attributes because the
        // shared setMax and setMin calls below read it from there.
        attributes.maximum = onValue;
        attributes.minimum = onValue - 1;
        break;
    }
    case kIncButtonView:
    case kDecButtonView:
    {
        auto* spin = new CSpinButton(attributes.size, listener, tag, attributes.background, attributes.backOffset);
        // One class serves both types; the sign alone tells the increment button from the
        // decrement button.
        spin->setDirection(type == kIncButtonView ? 1.f : -1.f);
        button = spin;
        break;
    }
    case kURLButtonView:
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
    // An empty text is not passed on, so the button keeps the text it was constructed with.
    if (const std::string text = readText(element, "OffText"); !text.empty())
        button->setOffText(text);
    if (const std::string text = readText(element, "OnText"); !text.empty())
        button->setOnText(text);
    // The two masked types test against the mask whatever the element says; the others do so when
    // Mask is true.
    button->setMaskedHitTest(type == kMaskedButtonView || type == kMaskedRadioButtonView ||
                             readBool(element, "Mask", false));
    button->setStringConvert(stringConvert, button);
    button->setBackOffset(attributes.backOffset);
    button->setHorizontalTextAlign(attributes.horizontalAlign);
    button->setVerticalTextAlign(getVerticalTextAlign(attributes.alignText));
    button->setInsetRect(attributes.inset);
    // A bitmap font wins over the ordinary font when the attributes hold both.
    if (attributes.bitmapFont)
        button->setBitmapFont(attributes.bitmapFont);
    else
        button->setFont(attributes.font);
    if (attributes.clicked)
        button->setClickedBitmap(attributes.clicked);
    button->setBackColor(attributes.backColour);
    button->setFontColor(attributes.textColour);
    int32_t style = attributes.style;
    // Without a style text the frame and text style are switched off. The flags are or-ed in, so
    // bits already in attributes.style stay.
    if (attributes.styleText.empty())
        style |= VSTGUI::kNoFrame | VSTGUI::kNoTextStyle;
    button->setStyle(style);
    return button;
}
