// The pictures behind the containers: the window's background, the section panels and the
// sunk field behind menus and values, all tiled to any size.
#include "art.h"

namespace
{
// A faint pattern of fine lines.
void drawWindowBackground(cairo_t* cr, int w, int h)
{
    setColour(cr, kBackground);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1.0);
    setColour(cr, mix(kBackground, kPanel, 0.35));
    for (int y = 0; y < h; y += 4)
    {
        cairo_move_to(cr, 0, y + 0.5);
        cairo_line_to(cr, w, y + 0.5);
    }
    cairo_stroke(cr);
}

// A rounded box with an accent stripe along the top edge.
void drawPanel(cairo_t* cr, int w, int h, const Colour* accent)
{
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
    setColour(cr, kPanel);
    cairo_fill_preserve(cr);
    strokeEdge(cr, kPanelEdge);
    if (accent)
    {
        cairo_save(cr);
        roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
        cairo_clip(cr);
        setColour(cr, *accent);
        cairo_rectangle(cr, 0, 0, w, 3);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void setMargins(Bitmap& b, int margin)
{
    b.margins[0] = b.margins[1] = b.margins[2] = b.margins[3] = margin;
}
} // namespace

Bitmap windowBackground(const std::string& name, int size)
{
    Bitmap b(name, size, size);
    b.tiled = true;
    b.draw = [size](cairo_t* cr) { drawWindowBackground(cr, size, size); };
    return b;
}

Bitmap panel(const std::string& name, int size, const Colour* accent)
{
    Bitmap b(name, size, size);
    b.tiled = true;
    setMargins(b, 8);
    const bool accented = accent != nullptr;
    const Colour colour = accented ? *accent : kPanel;
    b.draw = [size, accented, colour](cairo_t* cr)
    { drawPanel(cr, size, size, accented ? &colour : nullptr); };
    return b;
}

Bitmap field(const std::string& name, int width, int height)
{
    Bitmap b(name, width, height);
    b.tiled = true;
    setMargins(b, 6);
    b.draw = [width, height](cairo_t* cr) { sunkBox(cr, 0.5, 0.5, width - 1, height - 1, 4); };
    return b;
}
