// The pictures of the tables and the search field.
#include "art.h"

namespace
{
constexpr int kSearchHeight = 18;
constexpr int kClearSize = 16;

// A magnifying glass, its lens centred at (cx, cy).
void drawMagnifier(cairo_t* cr, double cx, double cy, double radius, const Colour& ink)
{
    setColour(cr, ink);
    cairo_set_line_width(cr, 1.6);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx + radius * 0.75, cy + radius * 0.75);
    cairo_line_to(cr, cx + radius * 1.6, cy + radius * 1.6);
    cairo_stroke(cr);
}

// The recent-search button: a glass and a small arrow, lit when pressed.
void drawRecentButton(cairo_t* cr, bool pressed)
{
    const Colour face = pressed ? mix(kPanel, kAccents[0].colour, 0.35) : kPanel;
    setColour(cr, face);
    roundedRect(cr, 0.5, 0.5, 21, kSearchHeight - 1, 3);
    cairo_fill_preserve(cr);
    strokeEdge(cr, kPanelEdge);
    drawMagnifier(cr, 8, 7.5, 3.5, pressed ? kInk : kDimInk);
    setColour(cr, pressed ? kInk : kDimInk);
    cairo_move_to(cr, 15, 11);
    cairo_line_to(cr, 20, 11);
    cairo_line_to(cr, 17.5, 14);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// The clear button: a cross in a disc, brighter while held.
void drawClearButton(cairo_t* cr, bool pressed)
{
    const double c = kClearSize / 2.0;
    setColour(cr, pressed ? kInk : kDimInk);
    cairo_arc(cr, c, c, c - 2, 0, 2 * kPi);
    cairo_fill(cr);
    setColour(cr, kRecess);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double d = 2.8;
    cairo_move_to(cr, c - d, c - d);
    cairo_line_to(cr, c + d, c + d);
    cairo_move_to(cr, c + d, c - d);
    cairo_line_to(cr, c - d, c + d);
    cairo_stroke(cr);
}
} // namespace

void addTableArt(std::vector<Bitmap>& list)
{
    // The search text's field, stretched to any width by its margins.
    Bitmap field("search_field", 24, kSearchHeight);
    field.tiled = true;
    field.margins[0] = 6;
    field.margins[1] = 4;
    field.margins[2] = 6;
    field.margins[3] = 4;
    field.draw = [](cairo_t* cr) { sunkBox(cr, 0.5, 0.5, 23, kSearchHeight - 1, 4); };
    list.push_back(field);

    Bitmap recent("search_recent", 22, kSearchHeight);
    recent.draw = [](cairo_t* cr) { drawRecentButton(cr, false); };
    list.push_back(recent);
    Bitmap recentClicked("search_recent_clicked", 22, kSearchHeight);
    recentClicked.draw = [](cairo_t* cr) { drawRecentButton(cr, true); };
    list.push_back(recentClicked);

    list.push_back(twoFrames("search_clear", kClearSize, kClearSize, drawClearButton));
}
