#pragma once

#include "cabsrect.h"
#include "cfontdesc.h"
#include "ezxml.h"
#include "vstguitypes.h"

#include <cstdint>
#include <string>
#include <type_traits>

class CBitmapFont;
class CEdit;

namespace VSTGUI
{
class CBitmap;
class CKnob;
class CScrollView;
} // namespace VSTGUI

// What the factory reads of every element before it builds the view; the widget families
// take it as read and may change the tag and the range they set.
struct ViewAttributes
{
    VSTGUI::CRect size;
    int64_t tag;
    VSTGUI::CPoint backOffset;
    VSTGUI::CBitmap* background;
    VSTGUI::CBitmap* clicked;
    VSTGUI::CBitmap* handle;
    VSTGUI::CFontDesc* font;
    VSTGUI::CColor textColour;
    VSTGUI::CColor backColour;
    int32_t style;
    std::string styleText;
    std::string alignText;
    VSTGUI::CHoriTxtAlign horizontalAlign;
    int64_t part;
    CAbsRect inset;
    CBitmapFont* bitmapFont;
    float minimum;
    float maximum;
    float fraction;
};

// The layout's attribute readers, which say in the debug output what is present but does not read.
bool present(ezxml_t element, const char* name);
void unreadable(ezxml_t element, const char* name);
bool readRect(ezxml_t element, const char* name, VSTGUI::CRect& rect);
bool readPoint(ezxml_t element, const char* name, VSTGUI::CPoint& point);
VSTGUI::CColor readColour(ezxml_t element, const char* name, VSTGUI::CColor fallback);
bool readBool(ezxml_t element, const char* name, bool fallback);
std::string readText(ezxml_t element, const char* name);
int64_t readInteger(ezxml_t element, const char* name, int64_t fallback);
double readDouble(ezxml_t element, const char* name, double fallback);
// The scroll bars' colours from ScrollbarLineColor, ScrollbarHandleColor and ScrollbarBackColor.
void colourScrollbars(VSTGUI::CScrollView* view, ezxml_t element);
// What every text view shows alike: its background's offset, its alignment (the vertical one
// as getVerticalTextAlign gives it), its margins and its bitmap font.
void setTextLook(CEdit* edit, const ViewAttributes& attributes, int32_t verticalAlign);
// Knob angles: StartAngle and RangeAngle in degrees, clockwise from the left of the dial's centre line.
void setAngles(VSTGUI::CKnob* knob, ezxml_t element);

template <class Number> Number readNumber(ezxml_t element, const char* name, Number fallback)
{
    if constexpr (std::is_integral_v<Number>)
        return Number(readInteger(element, name, int64_t(fallback)));
    else
        return Number(readDouble(element, name, double(fallback)));
}
