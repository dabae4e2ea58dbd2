#pragma once
// What every picture of the editor's art shares: its palette, its drawing helpers and the
// description of one bitmap. Each family of widgets adds its pictures in a file of its own.
#include <cairo.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct Colour
{
    double r, g, b;
};

// One visual language: dark slate panels, light text, one accent per section.
constexpr Colour kBackground{0.106, 0.118, 0.137};
constexpr Colour kPanel{0.165, 0.184, 0.216};
constexpr Colour kPanelEdge{0.255, 0.282, 0.325};
constexpr Colour kRecess{0.078, 0.086, 0.102};
constexpr Colour kInk{0.86, 0.88, 0.90};
constexpr Colour kDimInk{0.47, 0.50, 0.55};

struct Accent
{
    const char* name;
    Colour colour;
};
constexpr Accent kAccents[] = {
    {"blue", {0.30, 0.62, 0.93}},
    {"amber", {0.95, 0.65, 0.22}},
    {"green", {0.40, 0.80, 0.45}},
};

constexpr double kPi = 3.14159265358979323846;

inline void setColour(cairo_t* cr, const Colour& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

inline Colour mix(const Colour& a, const Colour& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

struct Bitmap
{
    std::string name;
    int width = 0;
    int height = 0;
    int frames = 1;
    bool tiled = false;
    int margins[4] = {0, 0, 0, 0}; // left, top, right, bottom
    // A glyph sheet's glyph widths, space to DEL; empty for any other picture.
    std::vector<int> glyphWidths;
    std::function<void(cairo_t*)> draw;

    Bitmap(std::string name, int width, int height) : name(std::move(name)), width(width), height(height) {}
};

// The shade of a raised cap at rest, top to bottom.
constexpr Colour kCapTop{0.27, 0.30, 0.34};
constexpr Colour kCapBottom{0.19, 0.21, 0.24};

// Fills the current path with the pattern, keeping the path, and lets the pattern go.
void fillWith(cairo_t* cr, cairo_pattern_t* pattern);
// The same with a shade from top at y0 to bottom at y1.
void fillShade(cairo_t* cr, double y0, double y1, const Colour& top, const Colour& bottom);
// Strokes the current path as an edge.
void strokeEdge(cairo_t* cr, const Colour& colour, double width = 1.0);
// A sunk rounded box: the recess inside a panel edge.
void sunkBox(cairo_t* cr, double x, double y, double w, double h, double radius);

// A strip of frames stacked vertically, each frame drawn at its own origin.
Bitmap filmStrip(const std::string& name, int width, int frameHeight, int frames,
                 std::function<void(cairo_t*, int frame)> drawFrame);
// Two frames stacked vertically: off (or at rest) above, on (or held) below.
Bitmap twoFrames(const std::string& name, int width, int frameHeight,
                 std::function<void(cairo_t*, bool on)> face);

// The pictures of each widget family, appended to the list in this order.
void addKnobArt(std::vector<Bitmap>& list);
void addButtonArt(std::vector<Bitmap>& list);
void addMenuArt(std::vector<Bitmap>& list);
void addGraphicArt(std::vector<Bitmap>& list);
void addGraphicEditorArt(std::vector<Bitmap>& list);
void addTableArt(std::vector<Bitmap>& list);

// The window's own pictures, which the list takes one by one in its order: the backgrounds
// of the containers,
Bitmap windowBackground(const std::string& name, int size);
Bitmap panel(const std::string& name, int size, const Colour* accent);
Bitmap field(const std::string& name, int width, int height);
// the chrome's knob, toggle and slider parts,
Bitmap knob(const std::string& name, int size, int frames, const Colour& accent);
Bitmap toggle(const std::string& name, int width, int frameHeight, const Colour& accent);
Bitmap sliderHandle(const std::string& name, int width, int height, bool horizontal, const Colour& accent);
Bitmap sliderTrack(const std::string& name, int width, int height, bool horizontal);
// the file browser's disclosure triangles, the selectors and the bitmap fonts.
Bitmap disclosure(const std::string& name, const Colour& ink);
Bitmap selector(const std::string& name, int width);
Bitmap fontSheet(const std::string& name, double size);
