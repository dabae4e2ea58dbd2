// The pictures of the browsers.
#include "art.h"

namespace
{
constexpr int kDisclosureSize = 12;

// A folder's triangle: pointing right while collapsed (upper half), down when expanded
// (lower half).
void drawDisclosure(cairo_t* cr, const Colour& colour)
{
    setColour(cr, colour);
    constexpr double s = kDisclosureSize;
    cairo_move_to(cr, 4, 2.5);
    cairo_line_to(cr, 9, s / 2);
    cairo_line_to(cr, 4, s - 2.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 2.5, s + 4);
    cairo_line_to(cr, s - 2.5, s + 4);
    cairo_line_to(cr, s / 2, s + 9);
    cairo_close_path(cr);
    cairo_fill(cr);
}
} // namespace

Bitmap disclosure(const std::string& name, const Colour& ink)
{
    Bitmap b(name, kDisclosureSize, 2 * kDisclosureSize);
    b.draw = [ink](cairo_t* cr) { drawDisclosure(cr, ink); };
    return b;
}
