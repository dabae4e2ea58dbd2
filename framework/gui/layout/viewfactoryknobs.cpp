// The knobs and sliders of the layout.
#include "ceditor.h"

#include "canimslider.h"
#include "cknob.h"
#include "cmaskedknob.h"
#include "cslider.h"
#include "csliderdisplay.h"
#include "viewattributes.h"
#include "viewtypes.h"

namespace
{
// Ranges from this on mean "no range": no maximum is set.
constexpr float kNoRange = 1e10f;
} // namespace

// Builds one control per call, chosen by type, and returns null for a type it does not know. Most
// settings go in through the constructors. The slider display is the one kind that takes its range
// here, because its resolution is worked out from the range; for the others the minimum and
// maximum stay in attributes.
CEditor::CView* CEditor::createKnobView(int64_t type, ezxml_t element, ViewAttributes& attributes,
                                        VSTGUI::CControlListener* listener)
{
    const auto tag = VSTGUI::int32(attributes.tag);
    switch (type)
    {
    case kAnimKnobView:
    {
        auto* knob = new VSTGUI::CAnimKnob(attributes.size, listener, tag, attributes.background,
                                           attributes.backOffset);
        setAngles(knob, element);
        return knob;
    }
    case kVerticalKnobView:
    case kHorizontalKnobView:
    case kMaskedKnobView:
    case kAlwaysCircularKnobView:
    {
        auto* knob =
            new CMaskedKnob(attributes.size, listener, tag, attributes.background, attributes.backOffset);
        setAngles(knob, element);
        // The always circular knob gets its style and keeps the hit test it was constructed with.
        // The horizontal and vertical knobs also switch the masked hit test off. A plain masked
        // knob passes through both branches unchanged.
        if (type == kAlwaysCircularKnobView)
            knob->setStyle(CMaskedKnob::kAlwaysCircularStyle);
        else if (type == kHorizontalKnobView || type == kVerticalKnobView)
        {
            knob->setStyle(type == kHorizontalKnobView ? CMaskedKnob::kHorizontalStyle
                                                       : CMaskedKnob::kVerticalStyle);
            knob->setMaskedHitTest(false);
        }
        knob->setHasSpring(readBool(element, "HasSpring", false));
        knob->setSpring(readNumber<float>(element, "Spring", 0.5f));
        return knob;
    }
    case kHorizontalSliderView:
    {
        // MinPos and MaxPos are insets from the left and right edges.
        const int32_t minPos = readNumber<int32_t>(element, "MinPos", 0);
        // MaxPos counts inwards from the right edge, so the default of 0 lets the travel reach
        // that edge. For a view from 10 to 110 with both insets at 5, the constructor below gets
        // 15 and 105.
        const int32_t maxPos = readNumber<int32_t>(element, "MaxPos", 0);
        const int32_t left = int32_t(attributes.size.left);
        const int32_t right = int32_t(attributes.size.right);
        int32_t style = attributes.style | VSTGUI::kHorizontal;
        if (!((style & VSTGUI::kLeft) && (style & VSTGUI::kRight)))
            style |= VSTGUI::kLeft;
        // The toolkit takes the travel's ends in the parent's coordinates, as the view's size.
        auto* slider = new VSTGUI::CHorizontalSlider(attributes.size, listener, tag, left + minPos,
                                                     right - maxPos, attributes.handle, attributes.background,
                                                     attributes.backOffset, style);
        slider->setBackOffset(attributes.backOffset);
        return slider;
    }
    case kVerticalSliderView:
    {
        // MinPos and MaxPos are the handle's travel from the top of the view.
        const int32_t minPos = readNumber<int32_t>(element, "MinPos", 0);
        // Here MaxPos counts down from the top, so the default is the full height and the travel
        // ends at the bottom edge.
        const int32_t maxPos = readNumber<int32_t>(element, "MaxPos", int32_t(attributes.size.getHeight()));
        int32_t style = attributes.style | VSTGUI::kVertical;
        if (!((style & VSTGUI::kTop) && (style & VSTGUI::kBottom)))
            style |= VSTGUI::kBottom;
        // The top edge is added to both ends to get parent coordinates: with a top of 20, a MinPos
        // of 4 and a MaxPos of 60, the slider gets 24 and 80.
        const int32_t top = int32_t(attributes.size.top);
        auto* slider = new VSTGUI::CVerticalSlider(attributes.size, listener, tag, top + minPos, top + maxPos,
                                                   attributes.handle, attributes.background,
                                                   attributes.backOffset, style);
        slider->setBackOffset(attributes.backOffset);
        return slider;
    }
    case kAnimSliderView:
    case kHorizontalAnimSliderView:
    case kVerticalAnimSliderView:
    {
        const int32_t minPos = readNumber<int32_t>(element, "MinPos", 0);
        const int32_t maxPos = readNumber<int32_t>(element, "MaxPos", int32_t(attributes.size.getWidth()));
        // One pixel square is the starting size, which stands when the element gives no
        // HandleSize.
        VSTGUI::CRect handleSize(0, 0, 1, 1);
        readRect(element, "HandleSize", handleSize);
        int32_t style = attributes.style;
        // The horizontal and vertical types force their own orientation bit; the plain type relies
        // on what attributes.style already holds.
        if (type == kHorizontalAnimSliderView)
            style |= VSTGUI::kHorizontal;
        else if (type == kVerticalAnimSliderView)
            style |= VSTGUI::kVertical;
        // An edge is added when the style names neither: vertical alone becomes vertical with
        // bottom, while vertical with top stays as it is. This has to follow the orientation bits
        // set just above, since it tests them.
        if ((style & VSTGUI::kVertical) && !(style & (VSTGUI::kTop | VSTGUI::kBottom)))
            style |= VSTGUI::kBottom;
        if ((style & VSTGUI::kHorizontal) && !(style & (VSTGUI::kLeft | VSTGUI::kRight)))
            style |= VSTGUI::kLeft;
        // The two positions are passed as read, without the left or top edge that the two toolkit
        // sliders above have added.
        auto* slider =
            new CAnimSlider(attributes.size, listener, tag, minPos, maxPos, attributes.background, style);
        slider->setBackOffset(attributes.backOffset);
        slider->setHandleSize(handleSize);
        return slider;
    }
    case kSliderDisplayView:
    {
        auto* display =
            new CSliderDisplay(attributes.size, listener, tag, attributes.background, attributes.style);
        // The callback's argument is passed as the CView part of the display, so whoever casts it
        // back must start from CView.
        display->setStringConvert(stringConvert, static_cast<CView*>(display));
        // The values 1 and 10 go in as starting values, and setResolution below takes what they
        // hold after the call.
        float coarse = 1, fine = 10;
        sliderDisplayResolution(attributes.minimum, attributes.maximum, attributes.fraction, coarse, fine);
        display->setResolution(coarse, fine);
        // A maximum of 100 is set, while 1e10 or more leaves the display with the maximum it was
        // constructed with. The minimum is set in either case.
        if (attributes.maximum < kNoRange)
            display->setMax(attributes.maximum);
        display->setMin(attributes.minimum);
        setTextLook(display, attributes, getVerticalTextAlign(attributes.alignText));
        return display;
    }
    default:
        return nullptr;
    }
}
