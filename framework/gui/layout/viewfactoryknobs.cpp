// The knobs and sliders of the layout.
#include "ceditor.h"

#include "canimslider.h"
#include "cmaskedknob.h"
#include "csliderdisplay.h"
#include "viewattributes.h"

namespace
{
// Ranges from this on mean "no range": no maximum is set.
constexpr float kNoRange = 1e10f;
} // namespace

CEditor::CView* CEditor::createKnobView(int64_t type, ezxml_t element, ViewAttributes& attributes,
                                        VSTGUI::CControlListener* listener)
{
    const auto tag = VSTGUI::int32(attributes.tag);
    switch (type)
    {
    case 6:
    case 7:
    case 8:
    case 9:
    {
        auto* knob =
            new CMaskedKnob(attributes.size, listener, tag, attributes.background, attributes.backOffset);
        setAngles(knob, element);
        if (type == 9)
            knob->setStyle(CMaskedKnob::kAlwaysCircularStyle);
        else if (type == 7 || type == 6)
        {
            knob->setStyle(type == 7 ? CMaskedKnob::kHorizontalStyle : CMaskedKnob::kVerticalStyle);
            knob->setMaskedHitTest(false);
        }
        knob->setHasSpring(readBool(element, "HasSpring", false));
        knob->setSpring(readNumber<float>(element, "Spring", 0.5f));
        return knob;
    }
    case 21:
    case 22:
    case 23:
    {
        const int32_t minPos = readNumber<int32_t>(element, "MinPos", 0);
        const int32_t maxPos = readNumber<int32_t>(element, "MaxPos", int32_t(attributes.size.getWidth()));
        VSTGUI::CRect handleSize(0, 0, 1, 1);
        readRect(element, "HandleSize", handleSize);
        int32_t style = attributes.style;
        if (type == 22)
            style |= VSTGUI::kHorizontal;
        else if (type == 23)
            style |= VSTGUI::kVertical;
        if ((style & VSTGUI::kVertical) && !(style & (VSTGUI::kTop | VSTGUI::kBottom)))
            style |= VSTGUI::kBottom;
        if ((style & VSTGUI::kHorizontal) && !(style & (VSTGUI::kLeft | VSTGUI::kRight)))
            style |= VSTGUI::kLeft;
        auto* slider =
            new CAnimSlider(attributes.size, listener, tag, minPos, maxPos, attributes.background, style);
        slider->setBackOffset(attributes.backOffset);
        slider->setHandleSize(handleSize);
        return slider;
    }
    case 30:
    {
        auto* display =
            new CSliderDisplay(attributes.size, listener, tag, attributes.background, attributes.style);
        display->setStringConvert(stringConvert, static_cast<CView*>(display));
        display->setBackOffset(attributes.backOffset);
        float coarse = 1, fine = 10;
        sliderDisplayResolution(attributes.minimum, attributes.maximum, attributes.fraction, coarse, fine);
        display->setResolution(coarse, fine);
        if (attributes.maximum < kNoRange)
            display->setMax(attributes.maximum);
        display->setMin(attributes.minimum);
        display->setHoriAlign(attributes.horizontalAlign);
        display->setVerticalTextAlign(getVerticalTextAlign(attributes.alignText));
        display->setInsetRect(attributes.inset);
        display->setBitmapFont(attributes.bitmapFont);
        return display;
    }
    default:
        return nullptr;
    }
}
