// The pictures of the menus: a sunk field with a drop arrow at its right end, in two frames
// stacked vertically, at rest above and pressed (while the menu is open) below, which is
// where a menu without a clicked picture of its own takes its pressed look from.
#include "art.h"

#include <string>

namespace
{
void drawMenuFace(cairo_t* cr, int w, int h, bool pressed)
{
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 4);
    setColour(cr, pressed ? mix(kRecess, kPanelEdge, 0.45) : kRecess);
    cairo_fill_preserve(cr);
    strokeEdge(cr, pressed ? kDimInk : kPanelEdge);
    // The arrow sits in a square at the right end, split off by a thin line.
    const double box = h;
    setColour(cr, kPanelEdge);
    cairo_move_to(cr, w - box + 0.5, 4);
    cairo_line_to(cr, w - box + 0.5, h - 4);
    cairo_stroke(cr);
    const double cx = w - box / 2.0, cy = h / 2.0 + (pressed ? 1 : 0), half = box / 6.0;
    cairo_move_to(cr, cx - half, cy - half / 2);
    cairo_line_to(cr, cx + half, cy - half / 2);
    cairo_line_to(cr, cx, cy + half / 2 + 1);
    cairo_close_path(cr);
    setColour(cr, pressed ? kInk : kDimInk);
    cairo_fill(cr);
}

Bitmap menuStrip(const std::string& name, int w, int h)
{
    return twoFrames(name, w, h, [w, h](cairo_t* cr, bool pressed) { drawMenuFace(cr, w, h, pressed); });
}
} // namespace

void addMenuArt(std::vector<Bitmap>& list)
{
    // The header's program menu, the command menus beside it and the menus of the panels.
    list.push_back(menuStrip("menu_wide", 190, 24));
    list.push_back(menuStrip("menu_small", 62, 20));
    list.push_back(menuStrip("menu", 120, 20));
}
