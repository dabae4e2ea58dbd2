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

// One frame of a masked knob: a ring with the value arc in the accent around a cap with a
// pointer. Everything outside the ring stays transparent, which is what takes no click.
void drawMaskedKnobFrame(cairo_t* cr, int size, double value, const Colour& accent)
{
    const double c = size / 2.0;
    const double start = 0.75 * kPi; // the minimum at the lower left, clockwise on screen
    const double range = 1.5 * kPi;
    const double ringWidth = std::max(2.0, size / 12.0);
    const double arcRadius = c - ringWidth / 2 - 1;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, ringWidth);
    setColour(cr, kRecess);
    cairo_arc(cr, c, c, arcRadius, start, start + range);
    cairo_stroke(cr);
    if (value > 0)
    {
        setColour(cr, accent);
        cairo_arc(cr, c, c, arcRadius, start, start + range * value);
        cairo_stroke(cr);
    }
    const double capRadius = arcRadius - ringWidth / 2 - std::max(1.5, size / 16.0);
    cairo_pattern_t* shade = cairo_pattern_create_radial(c - capRadius / 3, c - capRadius / 3, 0, c, c, capRadius);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.38, 0.41, 0.46);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.17, 0.19, 0.22);
    cairo_arc(cr, c, c, capRadius, 0, 2 * kPi);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    setColour(cr, kRecess);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    const double angle = start + range * value;
    cairo_set_line_width(cr, std::max(1.5, size / 20.0));
    setColour(cr, kInk);
    cairo_move_to(cr, c + std::cos(angle) * capRadius * 0.3, c + std::sin(angle) * capRadius * 0.3);
    cairo_line_to(cr, c + std::cos(angle) * (capRadius - 1.5), c + std::sin(angle) * (capRadius - 1.5));
    cairo_stroke(cr);
}

Bitmap knobStrip(const std::string& name, int size, const Colour& accent)
{
    Bitmap b(name, size, size * kStripFrames);
    b.frames = kStripFrames;
    b.draw = [size, accent](cairo_t* cr)
    {
        for (int frame = 0; frame < kStripFrames; ++frame)
        {
            cairo_save(cr);
            cairo_translate(cr, 0, frame * size);
            drawMaskedKnobFrame(cr, size, frame / double(kStripFrames - 1), accent);
            cairo_restore(cr);
        }
    };
    return b;
}

// A raised cap with a grip line across the axis.
void drawSliderHandle(cairo_t* cr, double x, double y, double w, double h, bool horizontal, const Colour& accent)
{
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 3);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.62, 0.65, 0.70);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.40, 0.43, 0.48);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    setColour(cr, kRecess);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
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
        roundedRect(cr, 3.5, middle - groove / 2, kSliderLength - 7, groove, groove / 2);
    else
        roundedRect(cr, middle - groove / 2, 3.5, groove, kSliderLength - 7, groove / 2);
    setColour(cr, kRecess);
    cairo_fill_preserve(cr);
    setColour(cr, kPanelEdge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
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
    Bitmap b(name, w, h * kStripFrames);
    b.frames = kStripFrames;
    b.draw = [h, horizontal, accent](cairo_t* cr)
    {
        for (int frame = 0; frame < kStripFrames; ++frame)
        {
            cairo_save(cr);
            cairo_translate(cr, 0, frame * h);
            drawSliderFrame(cr, frame, horizontal, accent);
            cairo_restore(cr);
        }
    };
    return b;
}
} // namespace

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
