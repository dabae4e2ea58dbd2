#pragma once

#include <cstdint>
#include <string>

// The editor toolkit's value types, as the XML helpers read and write them. They stand
// here until the toolkit exists, which then takes them over with the same fields.

using CCoord = double;

struct CColor
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    bool operator==(const CColor&) const = default;
};

struct CPoint
{
    CCoord x = 0;
    CCoord y = 0;

    bool operator==(const CPoint&) const = default;
};

// By edges; right and bottom lie just outside.
struct CRect
{
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    bool operator==(const CRect&) const = default;
};

// By edges as well, but read and written as edges rather than as origin and size.
struct CAbsRect
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const CAbsRect&) const = default;
};

inline constexpr int32_t kFontStylePlain = 0;

// What a font is until the toolkit can make one: a family, a size in points and a style.
struct FontDescription
{
    std::string name;
    double size = 12;
    int32_t style = kFontStylePlain;

    bool operator==(const FontDescription&) const = default;
};
