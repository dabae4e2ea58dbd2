// The shape displays, graphical editors and the keyboard of the layout.
#include "ceditor.h"

#include "ckeyboard.h"
#include "cscopeview.h"
#include "cshapedisplay.h"
#include "parametertype.h"
#include "plugin.h"
#include "viewattributes.h"
#include "viewtypes.h"
#include "xmlhelpers.h"

namespace
{
// The keyboard plays notes and is bound to no parameter.
constexpr int64_t kKeyboardTag = -98;
} // namespace

// Tests the type against three kinds in turn and returns null if none fits. The shape display and
// the keyboard put their own tag and a range of 0 to 1 into attributes, which the caller sees
// through the reference; the scope leaves both as they were.
CEditor::CView* CEditor::createGraphicView(int64_t type, ezxml_t element, ViewAttributes& attributes,
                                           VSTGUI::CControlListener* listener)
{
    const auto part = long(attributes.part);
    if (type == kScopeView)
        return new CScopeView(attributes.size, listener, VSTGUI::int32(attributes.tag),
                              attributes.background);
    if (type == kShapeDisplayView)
    {
        // The display works with several parameters, so one shared key replaces the element's own
        // tag. This must come before the constructor call, which reads attributes.tag.
        attributes.tag = CEditor::kMultiControlKey;
        auto* display = new CShapeDisplay(attributes.size, listener, long(attributes.tag), attributes.background);
        display->setBackOffset(attributes.backOffset);
        // This may be null, in which case the axes below get their tags but no limits.
        PlugIn* plugIn = getPlugIn();
        // One helper serves both axes, with the setter passed as a member pointer. A parameter
        // that is not found leaves its axis unbound.
        auto axis = [&](const char* name, void (CShapeDisplay::*setTag)(long))
        {
            const int64_t tag = XMLGetParameter(element, part, name);
            if (tag == kParameterInvalidIndex)
                return;
            (display->*setTag)(long(tag));
            if (plugIn)
            {
                // Limits are stored under the tag and not under the axis, so two axes on the same
                // parameter share them.
                display->setMin(long(tag), plugIn->getMinValue(int32_t(part), tag));
                display->setMax(long(tag), plugIn->getMaxValue(int32_t(part), tag));
            }
        };
        axis("XParameter", &CShapeDisplay::setXTag);
        axis("YParameter", &CShapeDisplay::setYTag);
        display->setDisplayMin(readNumber<float>(element, "DisplayMin", -1));
        display->setDisplayMax(readNumber<float>(element, "DisplayMax", 1));
        // These are further parameters, beyond the two axes, that the display is told about;
        // unresolved ones are passed over.
        for (ezxml_t child = ezxml_child(element, "Dirty"); child; child = ezxml_next(child))
        {
            const int64_t tag = XMLGetParameter(child, part, "Parameter");
            if (tag != kParameterInvalidIndex)
                display->addDirtyTag(long(tag));
        }
        display->setLineColor(readColour(element, "LineColor", VSTGUI::kWhiteCColor));
        display->setLineWidth(readNumber<double>(element, "LineWidth", 1));
        display->setGuideColor(readColour(element, "GuideColor", VSTGUI::kRedCColor));
        display->setGuideWidth(readNumber<double>(element, "GuideWidth", 1));
        display->setBrightFillColor(readColour(element, "BrightFillColor", VSTGUI::kTransparentCColor));
        display->setDarkFillColor(readColour(element, "DarkFillColor", VSTGUI::kTransparentCColor));
        // This is the range of the control as a whole. The plug-in's own ranges were stored per
        // tag above and are not changed by it.
        attributes.minimum = 0;
        attributes.maximum = 1;
        return display;
    }
    if (type == kKeyboardView)
    {
        // The element's tag is dropped before the constructor reads it, so a parameter named in
        // the layout does not get bound to the keyboard.
        attributes.tag = kKeyboardTag;
        auto* keyboard = new CKeyboard(attributes.size, listener, long(attributes.tag), attributes.background,
                                       attributes.style);
        std::string start = readText(element, "Start");
        std::string end = readText(element, "End");
        // Each end falls back by itself: a Start of C3 without an End gives C3 to C6.
        keyboard->setKeyboardRange(start.empty() ? "C1" : start, end.empty() ? "C6" : end);
        keyboard->setOctaveWidth(readNumber<long>(element, "OctaveWidth", 98));
        for (ezxml_t child = ezxml_child(element, "Key"); child; child = ezxml_next(child))
        {
            VSTGUI::CRect rect;
            // An unreadable Size is reported, and the loop goes on to set the key all the same.
            if (!readRect(child, "Size", rect))
                unreadable(child, "Size");
            keyboard->setKey(readText(child, "Name"), XMLGetBitmapProp(child, "Background"), rect);
        }
        attributes.minimum = 0;
        attributes.maximum = 1;
        return keyboard;
    }
    return nullptr;
}
