// The pictures of the knobs and sliders.
#include "art.h"

#include <cmath>
#include <string>

namespace
{
constexpr int kStripFrames = 64;
constexpr int kSmallKnob = 32;
constexpr int kLargeKnob = 56;

// Film-strip sliders: the handle is part of every frame and moves one step a frame.
constexpr int kSliderLength = 128;
constexpr int kSliderBreadth = 20;
constexpr int kHandleLength = 12;

// Knobs turn from the lower left, clockwise on screen, over 270 degrees.
constexpr double kKnobStart = 0.75 * kPi;
constexpr double kKnobRange = 1.5 * kPi;

// The track arc and, in the accent, the value arc of a knob centred at (c, c).
void drawKnobRing(cairo_t* cr, double c, double radius, double width, double value, const Colour& accent)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, width);
    setColour(cr, kRecess);
    cairo_arc(cr, c, c, radius, kKnobStart, kKnobStart + kKnobRange);
    cairo_stroke(cr);
    if (value > 0)
    {
        setColour(cr, accent);
        cairo_arc(cr, c, c, radius, kKnobStart, kKnobStart + kKnobRange * value);
        cairo_stroke(cr);
    }
}

// The pointer on a knob's cap, from a fraction of the cap's radius out to the given radius.
void drawKnobPointer(cairo_t* cr, double c, double capRadius, double from, double to, double width,
                     double value)
{
    const double angle = kKnobStart + kKnobRange * value;
    cairo_set_line_width(cr, width);
    setColour(cr, kInk);
    cairo_move_to(cr, c + std::cos(angle) * capRadius * from, c + std::sin(angle) * capRadius * from);
    cairo_line_to(cr, c + std::cos(angle) * to, c + std::sin(angle) * to);
    cairo_stroke(cr);
}

// One frame of the chrome's knob: a dark cap lit from above inside the rings. The outside
// stays transparent, so a masked hit test sees the round shape.
void drawKnobFrame(cairo_t* cr, int size, double value, const Colour& accent)
{
    const double c = size / 2.0;
    drawKnobRing(cr, c, c - 3.5, 3.0, value, accent);
    const double capRadius = c - 9;
    cairo_arc(cr, c, c, capRadius, 0, 2 * kPi);
    fillShade(cr, c - capRadius, c + capRadius, {0.33, 0.36, 0.41}, {0.16, 0.18, 0.21});
    strokeEdge(cr, kRecess);
    drawKnobPointer(cr, c, capRadius, 0.25, capRadius - 2, 2.5, value);
}

// One frame of a masked knob: the rings scale with the size around a cap lit from the upper
// left. Everything outside the ring stays transparent, which is what takes no click.
void drawMaskedKnobFrame(cairo_t* cr, int size, double value, const Colour& accent)
{
    const double c = size / 2.0;
    const double ringWidth = std::max(2.0, size / 12.0);
    const double arcRadius = c - ringWidth / 2 - 1;
    drawKnobRing(cr, c, arcRadius, ringWidth, value, accent);
    const double capRadius = arcRadius - ringWidth / 2 - std::max(1.5, size / 16.0);
    cairo_pattern_t* shade = cairo_pattern_create_radial(c - capRadius / 3, c - capRadius / 3, 0, c, c, capRadius);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.38, 0.41, 0.46);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.17, 0.19, 0.22);
    cairo_arc(cr, c, c, capRadius, 0, 2 * kPi);
    fillWith(cr, shade);
    strokeEdge(cr, kRecess);
    drawKnobPointer(cr, c, capRadius, 0.3, capRadius - 1.5, std::max(1.5, size / 20.0), value);
}

Bitmap knobStrip(const std::string& name, int size, const Colour& accent)
{
    return filmStrip(name, size, size, kStripFrames,
                     [size, accent](cairo_t* cr, int frame)
                     { drawMaskedKnobFrame(cr, size, frame / double(kStripFrames - 1), accent); });
}

// A raised cap with a grip line across the axis.
void drawSliderHandle(cairo_t* cr, double x, double y, double w, double h, bool horizontal, const Colour& accent)
{
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 3);
    fillShade(cr, y, y + h, {0.62, 0.65, 0.70}, {0.40, 0.43, 0.48});
    strokeEdge(cr, kRecess);
    setColour(cr, accent);
    cairo_set_line_width(cr, 2.0);
    if (horizontal)
    {
        cairo_move_to(cr, x + w / 2.0, y + 3);
        cairo_line_to(cr, x + w / 2.0, y + h - 3);
    }
    else
    {
        cairo_move_to(cr, x + 3, y + h / 2.0);
        cairo_line_to(cr, x + w - 3, y + h / 2.0);
    }
    cairo_stroke(cr);
}

// A sunk groove with tick marks: along the bottom edge of a horizontal track, along both
// sides of a vertical one.
void drawTrack(cairo_t* cr, int w, int h, bool horizontal)
{
    if (horizontal)
        sunkBox(cr, 4.5, h / 2.0 - 2.5, w - 9, 5, 2.5);
    else
        sunkBox(cr, w / 2.0 - 2.5, 4.5, 5, h - 9, 2.5);
    setColour(cr, kDimInk);
    cairo_set_line_width(cr, 1.0);
    for (int i = 0; i <= 10; ++i)
    {
        const bool major = i % 5 == 0;
        if (horizontal)
        {
            const double x = std::floor(7 + (w - 14) * i / 10.0) + 0.5;
            cairo_move_to(cr, x, h - 3);
            cairo_line_to(cr, x, h - (major ? 0 : 1.5));
        }
        else
        {
            const double y = std::floor(7 + (h - 14) * i / 10.0) + 0.5;
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, major ? 4 : 2.5, y);
            cairo_move_to(cr, w, y);
            cairo_line_to(cr, w - (major ? 4 : 2.5), y);
        }
    }
    cairo_stroke(cr);
}

// Frame k has the handle k / (frames - 1) of the travel from the left (horizontal) or the top
// (vertical), the groove lit from the minimum's end up to it: a horizontal slider has its
// minimum at the left, a vertical one at the bottom.
void drawSliderFrame(cairo_t* cr, int frame, bool horizontal, const Colour& accent)
{
    const int travel = kSliderLength - kHandleLength;
    const int at = int(std::lround(frame * double(travel) / (kStripFrames - 1)));
    const double groove = 5;
    const double middle = kSliderBreadth / 2.0;
    if (horizontal)
        sunkBox(cr, 3.5, middle - groove / 2, kSliderLength - 7, groove, groove / 2);
    else
        sunkBox(cr, middle - groove / 2, 3.5, groove, kSliderLength - 7, groove / 2);
    setColour(cr, accent);
    if (horizontal)
        cairo_rectangle(cr, 4, middle - 1.5, at + kHandleLength / 2.0 - 4, 3);
    else
        cairo_rectangle(cr, middle - 1.5, at + kHandleLength / 2.0, 3, kSliderLength - 4 - at - kHandleLength / 2.0);
    cairo_fill(cr);
    if (horizontal)
        drawSliderHandle(cr, at, 0, kHandleLength, kSliderBreadth, true, accent);
    else
        drawSliderHandle(cr, 0, at, kSliderBreadth, kHandleLength, false, accent);
}

Bitmap sliderStrip(const std::string& name, bool horizontal, const Colour& accent)
{
    const int w = horizontal ? kSliderLength : kSliderBreadth;
    const int h = horizontal ? kSliderBreadth : kSliderLength;
    return filmStrip(name, w, h, kStripFrames,
                     [horizontal, accent](cairo_t* cr, int frame)
                     { drawSliderFrame(cr, frame, horizontal, accent); });
}
} // namespace

Bitmap knob(const std::string& name, int size, int frames, const Colour& accent)
{
    return filmStrip(name, size, size, frames,
                     [size, frames, accent](cairo_t* cr, int frame)
                     { drawKnobFrame(cr, size, frame / double(frames - 1), accent); });
}

Bitmap sliderHandle(const std::string& name, int width, int height, bool horizontal, const Colour& accent)
{
    Bitmap b(name, width, height);
    b.draw = [width, height, horizontal, accent](cairo_t* cr)
    { drawSliderHandle(cr, 0, 0, width, height, horizontal, accent); };
    return b;
}

Bitmap sliderTrack(const std::string& name, int width, int height, bool horizontal)
{
    Bitmap b(name, width, height);
    b.draw = [width, height, horizontal](cairo_t* cr) { drawTrack(cr, width, height, horizontal); };
    return b;
}

void addKnobArt(std::vector<Bitmap>& list)
{
    for (const Accent& accent : kAccents)
    {
        list.push_back(knobStrip(std::string("knob_small_") + accent.name, kSmallKnob, accent.colour));
        list.push_back(knobStrip(std::string("knob_large_") + accent.name, kLargeKnob, accent.colour));
        list.push_back(sliderStrip(std::string("animslider_h_") + accent.name, true, accent.colour));
        list.push_back(sliderStrip(std::string("animslider_v_") + accent.name, false, accent.colour));
    }
}
