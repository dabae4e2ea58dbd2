// The envelope and step-sequencer editors of the layout.
#include "ceditor.h"

#include "cbitmap.h"
#include "cenvelope.h"
#include "cstepsequencer.h"
#include "debugout.h"
#include "parametertype.h"
#include "viewattributes.h"
#include "viewtypes.h"
#include "xmlhelpers.h"

#include <algorithm>
#include <cstring>

namespace
{
// Builds two graphical editors from nested layout elements: an envelope whose stages hold a child
// per axis, and a step sequencer whose steps hold a child per kind of value. The element's own
// attributes are read and its children walked, with named choosing them by element name and
// readIndex dropping numbers the control has no place for. Parameters are looked up for the view's
// part and handed over as tags. A running number passes from child to child, so the order of the
// elements matters wherever they carry no ID.
bool named(ezxml_t element, const char* name)
{
    const char* own = ezxml_name(element);
    return own && std::strcmp(own, name) == 0;
}

// A number the layout gives to a stage or step, when it lies where one can be.
bool readIndex(ezxml_t element, int64_t number, size_t limit, size_t& index)
{
    // The sign is tested first, so the cast to unsigned sees no negative number. The limit itself
    // is excluded: with a limit of 8, 7 passes and 8 does not.
    if (number < 0 || uint64_t(number) >= limit)
    {
        DebugOut("layout: %s number %lld of %s is out of range and left out\n", ezxml_name(element),
                 static_cast<long long>(number), ezxml_name(XMLGetParent(element)));
        // The caller's index is left as it was, so it must not be used after a false return.
        return false;
    }
    index = size_t(number);
    return true;
}
} // namespace

// Other types return null before attributes is touched. For the two editors the range in
// attributes is overwritten, so a range read earlier from the element has no effect on them.
CEditor::CView* CEditor::createGraphicEditorView(int64_t type, ezxml_t element, ViewAttributes& attributes,
                                                 VSTGUI::CControlListener* listener)
{
    if (type != kEnvelopeView && type != kStepSequencerView)
        return nullptr;
    const long part = long(attributes.part);
    // The values these controls hold are fractions of their parameters' ranges.
    attributes.minimum = 0;
    attributes.maximum = 1;

    if (type == kEnvelopeView)
    {
        // The envelope as a whole gets -1 for a tag; its parameters are bound per stage and
        // direction through setStageTag below.
        auto* envelope = new CEnvelope(attributes.size, listener, -1, attributes.background);
        envelope->setBackOffset(attributes.backOffset);
        envelope->setLineColor(readColour(element, "LineColor", VSTGUI::kWhiteCColor));
        envelope->setLineWidth(readNumber<double>(element, "LineWidth", 1));
        envelope->setGuideColor(readColour(element, "GuideColor", VSTGUI::kRedCColor));
        envelope->setGuideWidth(readNumber<double>(element, "GuideWidth", 1));
        CPoint inset;
        readPoint(element, "Inset", inset);
        envelope->setInset(inset);
        envelope->setOnBackground(XMLGetBitmapProp(element, "OnBackground"));
        envelope->setBrightFillColor(readColour(element, "BrightFillColor", VSTGUI::kTransparentCColor));
        envelope->setDarkFillColor(readColour(element, "DarkFillColor", VSTGUI::kTransparentCColor));
        const int64_t count = readNumber<int64_t>(element, "Stages", 4);
        // The count is clamped while still signed, because a negative one cast to size_t would
        // turn into a huge number. A count of -2 gives 0 stages, and one above kMaxStages gives
        // kMaxStages.
        envelope->setNumStages(size_t(std::clamp<int64_t>(count, 0, int64_t(CEnvelope::kMaxStages))));

        // Starting at -1 makes the first stage without an ID number 0. Children that are not
        // stages use up no number here, unlike in the step loop further down.
        int64_t number = -1;
        for (ezxml_t child = XMLGetFirstChild(element); child; child = XMLGetNextChild(child))
        {
            if (!named(child, "Stage"))
                continue;
            // An ID moves the count for the stages after it: no ID, ID 4, no ID gives stages 0, 4
            // and 5. The number is kept even when readIndex rejects it, so a stage without an ID
            // after one numbered -5 becomes -4 and is left out as well.
            number = readNumber<int64_t>(child, "ID", number + 1);
            size_t stage = 0;
            if (!readIndex(child, number, CEnvelope::kMaxStages, stage))
                continue;
            CBitmap* handle = attributes.handle;
            // There are three cases: no Handle attribute takes the handle of the whole envelope,
            // an empty one gives the stage no handle, and any other text names a bitmap for this
            // stage.
            if (ezxml_attr(child, "Handle"))
                handle = readText(child, "Handle").empty() ? nullptr : XMLGetBitmapProp(child, "Handle");
            envelope->setStageHandle(stage, handle);
            envelope->setStageExtend(stage, getStyle(readText(child, "Extend")));
            for (ezxml_t axis = XMLGetFirstChild(child); axis; axis = XMLGetNextChild(axis))
            {
                // A child that is neither Vertical nor Slope sets the horizontal direction,
                // whatever its name.
                const int32_t direction = named(axis, "Vertical") ? kEnvelopeVertical
                                          : named(axis, "Slope")  ? kEnvelopeSlope
                                                                  : kEnvelopeHorizontal;
                // A direction without a Parameter gets no tag here, but its behaviour, offset,
                // bounds and value are still set.
                if (present(axis, "Parameter"))
                    envelope->setStageTag(stage, direction, XMLGetParameter(axis, part, "Parameter"));
                envelope->setStageBehaviour(stage, direction,
                                            envelopeBehaviourFromText(readText(axis, "Behaviour").c_str()));
                envelope->setStageEditable(stage, direction, readBool(axis, "Editable", false));
                envelope->setStageShowGuide(stage, direction, readBool(axis, "Guide", false));
                envelope->setStageOffset(stage, direction, readNumber<double>(axis, "Offset", 0));
                envelope->setStageBounds(stage, direction, readNumber<double>(axis, "Bounds", 0));
                // The one Value serves as both the starting value and the default.
                const float value = readNumber<float>(axis, "Value", 0);
                envelope->setStageValue(stage, direction, value);
                envelope->setStageDefaultValue(stage, direction, value);
            }
        }
        return envelope;
    }

    auto* sequencer = new CStepSequencer(attributes.size, listener, -1, attributes.background);
    sequencer->setBackOffset(attributes.backOffset);
    // The element's own tag is used for the sequence length; the control itself was constructed
    // with -1, and steps get their tags below.
    sequencer->setLengthTag(attributes.tag);
    sequencer->setAutoScale(readBool(element, "AutoScale", false));
    sequencer->setDisplayMin(readNumber<float>(element, "DisplayMin", -1));
    sequencer->setDisplayMax(readNumber<float>(element, "DisplayMax", 1));
    sequencer->setResolution(readNumber<float>(element, "Resolution", 0));
    sequencer->setSilenceMin(readNumber<float>(element, "SilenceMin", 0));
    sequencer->setSilenceMax(readNumber<float>(element, "SilenceMax", 0));
    for (ezxml_t child = XMLGetFirstChild(element); child; child = XMLGetNextChild(child))
        if (named(child, "Dirty"))
        {
            const int64_t tag = XMLGetParameter(child, part, "Parameter");
            // A parameter that could not be resolved, or has a negative tag, is not added.
            if (tag >= 0 && tag != kParameterInvalidIndex)
                sequencer->addDirtyTag(tag);
        }
    // Steps count every child of the element, whatever its name, unless they give their own number.
    int64_t number = 0;
    // The increment also runs after a continue, so children Dirty, Step, Step give steps 1 and 2.
    // A Step with ID 5 makes the next child number 6.
    for (ezxml_t child = XMLGetFirstChild(element); child; child = XMLGetNextChild(child), ++number)
    {
        if (!named(child, "Step"))
            continue;
        number = readNumber<int64_t>(child, "ID", number);
        size_t step = 0;
        if (!readIndex(child, number, CStepSequencer::kMaxSteps, step))
            continue;
        // A step is editable unless the layout says otherwise.
        sequencer->setEditable(step, kStepItself, readBool(child, "Editable", true));
        if (present(child, "Parameter"))
            sequencer->setTag(step, kStepItself, XMLGetParameter(child, part, "Parameter"));
        for (ezxml_t value = XMLGetFirstChild(child); value; value = XMLGetNextChild(value))
        {
            // A child that is neither Position nor Length describes the step's value, whatever its
            // name.
            const int32_t kind = named(value, "Position") ? kStepPosition
                                 : named(value, "Length") ? kStepLength
                                                          : kStepValue;
            // The default depends on the kind: a value can be edited unless the layout forbids it,
            // a position or length when the layout allows it.
            sequencer->setEditable(step, kind, readBool(value, "Editable", kind == kStepValue));
            if (present(value, "Parameter"))
                sequencer->setTag(step, kind, XMLGetParameter(value, part, "Parameter"));
        }
    }
    sequencer->setLineColor(readColour(element, "LineColor", VSTGUI::kWhiteCColor));
    sequencer->setLineWidth(readNumber<double>(element, "LineWidth", 1));
    sequencer->setGuideColor(readColour(element, "GuideColor", VSTGUI::kRedCColor));
    sequencer->setGuideWidth(readNumber<double>(element, "GuideWidth", 1));
    sequencer->setBrightFillColor(readColour(element, "BrightFillColor", VSTGUI::kTransparentCColor));
    sequencer->setDarkFillColor(readColour(element, "DarkFillColor", VSTGUI::kTransparentCColor));
    sequencer->setHighlightColor(readColour(element, "HighlightColor", VSTGUI::kTransparentCColor));
    return sequencer;
}
