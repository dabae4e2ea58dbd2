// Reading the layout's attributes.
#include "viewattributes.h"

#include "cedit.h"
#include "cknob.h"
#include "cscrollview.h"
#include "debugout.h"
#include "xmlhelpers.h"

#include <cmath>
#include <numbers>

// An attribute (or child element) that is present but did not read is worth a word.
bool present(ezxml_t element, const char* name)
{
    // Either form counts, so a value written as a child element is reported just like an
    // attribute.
    return ezxml_attr(element, name) || XMLGetChild(element, name);
}

void unreadable(ezxml_t element, const char* name)
{
    DebugOut("layout: %s of %s does not read and is left out\n", name, ezxml_name(element));
}

// The target is written only on success; on false it still holds what the caller put there, which
// makes that the default. The helper fills the global CRect, which is then copied into the
// toolkit's own type.
bool readRect(ezxml_t element, const char* name, VSTGUI::CRect& rect)
{
    ::CRect read;
    if (!XMLGetRectProp(element, name, read))
    {
        if (present(element, name))
            unreadable(element, name);
        return false;
    }
    rect = VSTGUI::CRect(read.left, read.top, read.right, read.bottom);
    return true;
}

bool readPoint(ezxml_t element, const char* name, VSTGUI::CPoint& point)
{
    ::CPoint read;
    if (!XMLGetPointProp(element, name, read))
    {
        if (present(element, name))
            unreadable(element, name);
        return false;
    }
    point = VSTGUI::CPoint(read.x, read.y);
    return true;
}

// The fallback's components are loaded first, so a colour the helper leaves untouched comes back
// as the fallback. Nothing is logged here, unlike for numbers.
VSTGUI::CColor readColour(ezxml_t element, const char* name, VSTGUI::CColor fallback)
{
    ::CColor colour{fallback.red, fallback.green, fallback.blue, fallback.alpha};
    XMLGetColorProp(element, name, colour);
    return VSTGUI::CColor{colour.red, colour.green, colour.blue, colour.alpha};
}

int64_t readInteger(ezxml_t element, const char* name, int64_t fallback)
{
    int64_t value = 0;
    if (XMLGetLongProp(element, name, value))
        return value;
    if (present(element, name))
        unreadable(element, name);
    return fallback;
}

double readDouble(ezxml_t element, const char* name, double fallback)
{
    double value = 0;
    // An infinity or NaN counts as unreadable: it is logged and the fallback is used, so callers
    // get a finite number as long as their fallback is one.
    if (XMLGetDoubleProp(element, name, value) && std::isfinite(value))
        return value;
    if (present(element, name))
        unreadable(element, name);
    return fallback;
}

// The fallback parameter doubles as the output, so it is returned as it came unless the helper
// writes to it.
bool readBool(ezxml_t element, const char* name, bool fallback)
{
    XMLGetBoolProp(element, name, fallback);
    return fallback;
}

std::string readText(ezxml_t element, const char* name)
{
    std::string text;
    XMLGetStringProp(element, name, text);
    return text;
}

void colourScrollbars(VSTGUI::CScrollView* view, ezxml_t element)
{
    const VSTGUI::CColor line = readColour(element, "ScrollbarLineColor", VSTGUI::kBlackCColor);
    const VSTGUI::CColor handle = readColour(element, "ScrollbarHandleColor", VSTGUI::kGreyCColor);
    const VSTGUI::CColor back = readColour(element, "ScrollbarBackColor", VSTGUI::kBlackCColor);
    for (VSTGUI::CScrollbar* bar : {view->getHorizontalScrollbar(), view->getVerticalScrollbar()})
    {
        // Either scrollbar may be null, and the other still gets its colours.
        if (!bar)
            continue;
        bar->setFrameColor(line);
        bar->setScrollerColor(handle);
        bar->setBackgroundColor(back);
    }
}

// The layout gives degrees and the knob takes radians. The start also changes sign: the defaults
// -135 and 270 become about 2.356 and 4.712. Keep the minus on the start only, as the range keeps
// its direction.
void setAngles(VSTGUI::CKnob* knob, ezxml_t element)
{
    const double start = readNumber<double>(element, "StartAngle", -135);
    const double range = readNumber<double>(element, "RangeAngle", 270);
    knob->setStartAngle(float(-start * std::numbers::pi / 180));
    knob->setRangeAngle(float(range * std::numbers::pi / 180));
}

// The vertical alignment is a separate argument because it is not taken from the attributes here;
// createTextView converts alignText before the call.
void setTextLook(CEdit* edit, const ViewAttributes& attributes, int32_t verticalAlign)
{
    edit->setBackOffset(attributes.backOffset);
    edit->setHoriAlign(attributes.horizontalAlign);
    edit->setVerticalTextAlign(verticalAlign);
    edit->setInsetRect(attributes.inset);
    edit->setBitmapFont(attributes.bitmapFont);
}
