/*
 * Defines the small values that views, events and drawing share: geometry, colours, button bits,
 * result codes and resource names. Operations that change a point or rectangle work in place and
 * return a reference, so calls can be chained, while + and - on points make new values. Two
 * containment tests differ at the border: CRect::pointInside leaves out the right and bottom
 * edges, CPoint::isInside counts them. CButtonState keeps the CButton bits in one integer and
 * splits them by mask.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

// The toolkit's value types. Coordinates are doubles in pixels; a rectangle holds its four
// edges, right and bottom exclusive for containment, so adjacent views never share a pixel.
namespace VSTGUI
{
using CCoord = double;
using int32 = int32_t;

struct CPoint
{
    CCoord x = 0;
    CCoord y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(CCoord x, CCoord y) : x(x), y(y) {}

    constexpr CPoint& offset(CCoord dx, CCoord dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    constexpr CPoint& offset(const CPoint& p) { return offset(p.x, p.y); }
    constexpr bool operator==(const CPoint&) const = default;
    constexpr CPoint operator+(const CPoint& p) const { return {x + p.x, y + p.y}; }
    constexpr CPoint operator-(const CPoint& p) const { return {x - p.x, y - p.y}; }

    // Edges included: a hit on a view's last row or column still counts.
    constexpr bool isInside(const struct CRect& r) const;
};

// Nothing keeps left below right or top below bottom; isEmpty treats such an inverted rectangle as
// empty and normalize swaps its edges.
struct CRect
{
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {
    }
    // The second point is a size, not a corner: origin (10, 20) with size (30, 40) ends at (40,
    // 60).
    constexpr CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y)
    {
    }

    constexpr CCoord getWidth() const { return right - left; }
    constexpr CCoord getHeight() const { return bottom - top; }
    constexpr CRect& setWidth(CCoord w)
    {
        right = left + w;
        return *this;
    }
    constexpr CRect& setHeight(CCoord h)
    {
        bottom = top + h;
        return *this;
    }
    constexpr CPoint getTopLeft() const { return {left, top}; }
    constexpr CPoint getBottomRight() const { return {right, bottom}; }
    constexpr CPoint getSize() const { return {getWidth(), getHeight()}; }

    constexpr CRect& offset(CCoord dx, CCoord dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    constexpr CRect& offset(const CPoint& p) { return offset(p.x, p.y); }
    constexpr CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
    constexpr CRect& moveTo(const CPoint& p) { return moveTo(p.x, p.y); }
    // Moves each edge, so the width shrinks by twice dx. Nothing stops at zero: a width of 10
    // inset by 6 becomes -2.
    constexpr CRect& inset(CCoord dx, CCoord dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    constexpr CRect& extend(CCoord dx, CCoord dy) { return inset(-dx, -dy); }
    constexpr CRect& normalize()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        return *this;
    }

    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool pointInside(const CPoint& p) const
    {
        // With one rectangle from 0 to 10 and the next from 10 to 20, x = 10 belongs to the second
        // only.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool rectOverlap(const CRect& r) const
    {
        // Strict comparisons, so rectangles that only share an edge do not overlap. One of zero
        // width inside another does: at 5 within 0 to 10 both horizontal tests hold.
        return r.left < right && r.right > left && r.top < bottom && r.bottom > top;
    }
    // Intersection in place; with no overlap the result is empty and lies inside `r`.
    constexpr CRect& bound(const CRect& r)
    {
        // Bounding 0..10 by 20..30 moves left to 20, then right to 20. left goes first because it
        // is the lower limit for right, and `r` must not be inverted, as std::clamp needs a lower
        // limit no greater than the upper.
        left = std::clamp(left, r.left, r.right);
        right = std::clamp(right, left, r.right);
        top = std::clamp(top, r.top, r.bottom);
        bottom = std::clamp(bottom, top, r.bottom);
        return *this;
    }
    // Smallest rectangle holding both; an empty operand adds nothing.
    constexpr CRect& unite(const CRect& r)
    {
        // Without these checks a default rectangle at the origin would stretch the result: joined
        // with 50..60 it would give 0..60.
        if (r.isEmpty())
            return *this;
        if (isEmpty())
            return *this = r;
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
        return *this;
    }
    constexpr bool operator==(const CRect&) const = default;
};

// Defined after CRect because it reads its members. Unlike pointInside it accepts x = 10 for a
// rectangle from 0 to 10.
constexpr bool CPoint::isInside(const CRect& r) const
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

struct CColor
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    constexpr bool operator==(const CColor&) const = default;
};

// White with zero alpha. Equality compares all four channels, so a transparent black is not equal
// to it.
inline constexpr CColor kTransparentCColor{255, 255, 255, 0};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};
inline constexpr CColor kBlueCColor{0, 0, 255, 255};
inline constexpr CColor kYellowCColor{255, 255, 0, 255};

enum CButton : int32
{
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kApple = 1 << 7,
    kButton4 = 1 << 8,
    kButton5 = 1 << 9,
    // Outside both masks of CButtonState, so getButtonState and getModifierState drop it;
    // isDoubleClick reads it.
    kDoubleClick = 1 << 10,
};
inline constexpr int32 kZoomModifier = kShift;
// Milliseconds within which a second press of the same button, near the first, is a double click.
inline constexpr uint32_t kDoubleClickInterval = 400;

// Mouse buttons and modifier keys of one event, as one bit set.
class CButtonState
{
public:
    static constexpr int32 kButtonMask = kLButton | kMButton | kRButton | kButton4 | kButton5;
    static constexpr int32 kModifierMask = kShift | kControl | kAlt | kApple;

    constexpr CButtonState(int32 state = 0) : state(state) {}

    constexpr int32 getButtonState() const { return state & kButtonMask; }
    constexpr int32 getModifierState() const { return state & kModifierMask; }
    constexpr bool isLeftButton() const { return (state & kLButton) != 0; }
    constexpr bool isRightButton() const { return (state & kRButton) != 0; }
    constexpr bool isDoubleClick() const { return (state & kDoubleClick) != 0; }
    // Gives all the bits: the left button with Shift is 2 + 16 = 18 and does not equal kLButton.
    // Compare getButtonState() to ignore the modifiers.
    constexpr operator int32() const { return state; }
    constexpr CButtonState& operator|=(int32 bits)
    {
        state |= bits;
        return *this;
    }

private:
    int32 state;
};

enum CMouseEventResult
{
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,
    // Unhandled yet not zero, so a result has to be compared by name rather than tested as true or
    // false.
    kMouseEventNotHandled = 2,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
    kMouseMoveEventHandledButDontNeedMoreEvents = 4,
};

enum CMouseWheelAxis
{
    kMouseWheelAxisX = 0,
    kMouseWheelAxisY = 1,
};

enum CCursorType
{
    kCursorDefault = 0,
    kCursorWait = 1,
    kCursorHSize = 2,
    kCursorVSize = 3,
    kCursorSizeAll = 4,
    kCursorNESWSize = 5,
    kCursorNWSESize = 6,
    kCursorCopy = 7,
    kCursorNotAllowed = 8,
    kCursorHand = 9,
};

enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2,
};

enum CMessageResult
{
    kMessageUnknown = 0,
    kMessageNotified = 1,
};

enum CDrawStyle
{
    kDrawStroked = 0,
    kDrawFilled = 1,
    kDrawFilledAndStroked = 2,
};

enum CDrawMode
{
    kAliasing = 0,
    kAntiAliasing = 1,
};

using CViewAttributeID = uint32_t;

// A four-character code, first character in the high byte.
constexpr CViewAttributeID makeViewAttributeID(const char (&code)[5])
{
    // The cast to uint8_t stops a negative char from setting the higher bytes. "abcd" gives
    // 0x61626364; the array of five holds four characters and the terminator.
    return (CViewAttributeID(uint8_t(code[0])) << 24) | (CViewAttributeID(uint8_t(code[1])) << 16) |
           (CViewAttributeID(uint8_t(code[2])) << 8) | CViewAttributeID(uint8_t(code[3]));
}

// Names a resource by number or by name; the name is copied so the description stands alone.
class CResourceDescription
{
public:
    enum Type
    {
        kUnknownType,
        kIntegerType,
        kStringType,
    };

    CResourceDescription() = default;
    CResourceDescription(int32 id) : type(kIntegerType), id(id) {}
    // A null name gives kUnknownType and an empty string, as std::string must not be built from
    // null.
    CResourceDescription(const char* name) : type(name ? kStringType : kUnknownType), name(name ? name : "")
    {
    }

    Type getType() const { return type; }
    // Zero also when no number was given, so getType has to be asked first.
    int32 getID() const { return id; }
    // Points into this object, and so lasts no longer than it does.
    const char* getName() const { return name.c_str(); }

private:
    Type type = kUnknownType;
    int32 id = 0;
    std::string name;
};
} // namespace VSTGUI
