// The pictures of the shape displays, graphical editors and the keyboard.
#include "art.h"

namespace
{
// The keyboard's keys: seven white keys fill the default octave width of 98.
constexpr int kWhiteWidth = 14;
constexpr int kWhiteHeight = 64;
constexpr int kBlackWidth = 9;
constexpr int kBlackHeight = 38;
constexpr Colour kIvory{0.92, 0.91, 0.88};
constexpr Colour kEbony{0.10, 0.10, 0.12};

// One white key: released, pressed, or pressed beside a pressed key on its left (no gap).
void drawWhiteKey(cairo_t* cr, bool pressed, bool joined, const Colour& accent)
{
    const double w = kWhiteWidth, h = kWhiteHeight;
    const Colour face = pressed ? mix(kIvory, accent, 0.45) : kIvory;
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(shade, 0, face.r * 0.86, face.g * 0.86, face.b * 0.86);
    cairo_pattern_add_color_stop_rgb(shade, pressed ? 0.3 : 0.15, face.r, face.g, face.b);
    cairo_pattern_add_color_stop_rgb(shade, 1, face.r * 0.95, face.g * 0.95, face.b * 0.95);
    cairo_new_path(cr);
    cairo_move_to(cr, joined ? 0 : 0.5, 0);
    cairo_line_to(cr, w - 0.5, 0);
    cairo_line_to(cr, w - 0.5, h - 3);
    cairo_arc(cr, w - 3.5, h - 3.5, 3, 0, kPi / 2);
    cairo_line_to(cr, joined ? 0 : 3.5, h - 0.5);
    if (joined)
        cairo_line_to(cr, 0, 0);
    else
        cairo_arc(cr, 3.5, h - 3.5, 3, kPi / 2, kPi);
    cairo_close_path(cr);
    fillWith(cr, shade);
    strokeEdge(cr, kRecess);
    // The front edge a released key shows.
    if (!pressed)
    {
        setColour(cr, kDimInk, 0.5);
        cairo_rectangle(cr, 1, h - 5, w - 2, 2);
        cairo_fill(cr);
    }
}

void drawBlackKey(cairo_t* cr, bool pressed, const Colour& accent)
{
    const double w = kBlackWidth, h = kBlackHeight;
    roundedRect(cr, 0.5, -2, w - 1, h + 1.5, 2);
    const Colour face = pressed ? mix(kEbony, accent, 0.55) : kEbony;
    setColour(cr, face);
    cairo_fill_preserve(cr);
    strokeEdge(cr, kRecess);
    // A highlight along the top face, shorter when the key is down.
    setColour(cr, kInk, pressed ? 0.15 : 0.25);
    cairo_rectangle(cr, 2, 1, w - 4, h - (pressed ? 6 : 9));
    cairo_fill(cr);
}
} // namespace

void addGraphicArt(std::vector<Bitmap>& list)
{
    const Colour accent = kAccents[0].colour;

    Bitmap white("key_white", kWhiteWidth, 3 * kWhiteHeight);
    white.frames = 3;
    white.draw = [accent](cairo_t* cr)
    {
        drawWhiteKey(cr, false, false, accent);
        cairo_translate(cr, 0, kWhiteHeight);
        drawWhiteKey(cr, true, false, accent);
        cairo_translate(cr, 0, kWhiteHeight);
        drawWhiteKey(cr, true, true, accent);
    };
    list.push_back(white);

    Bitmap black("key_black", kBlackWidth, 2 * kBlackHeight);
    black.frames = 2;
    black.draw = [accent](cairo_t* cr)
    {
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, kBlackWidth, kBlackHeight);
        cairo_clip(cr);
        drawBlackKey(cr, false, accent);
        cairo_restore(cr);
        cairo_translate(cr, 0, kBlackHeight);
        cairo_rectangle(cr, 0, 0, kBlackWidth, kBlackHeight);
        cairo_clip(cr);
        drawBlackKey(cr, true, accent);
    };
    list.push_back(black);

    // Behind a curve: a sunk field, tiled to any size.
    Bitmap back("shape_back", 24, 24);
    back.tiled = true;
    back.margins[0] = back.margins[1] = back.margins[2] = back.margins[3] = 5;
    back.draw = [](cairo_t* cr) { sunkBox(cr, 0.5, 0.5, 23, 23, 4); };
    list.push_back(back);
}
