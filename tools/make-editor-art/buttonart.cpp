// The pictures of the buttons. Every button is a strip of two frames stacked vertically:
// off (or at rest) above, on (or held) below. Texts are drawn by the buttons with a bitmap
// font, so none of these pictures carries any.
#include "art.h"

#include <string>

namespace
{
// A raised cap inset into the w by h frame, shaded from top to bottom inside its edge.
void drawCap(cairo_t* cr, double inset, int w, int h, const Colour& top, const Colour& bottom,
             const Colour& edge)
{
    roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, 4);
    fillShade(cr, 0, h, top, bottom);
    strokeEdge(cr, edge);
}

// A push button's face: a raised cap when off, the same cap lit by the accent when on.
void drawPushFace(cairo_t* cr, int w, int h, bool on, const Colour& accent)
{
    if (on)
        drawCap(cr, 0.5, w, h, mix(kPanelEdge, accent, 0.55), mix(kPanel, accent, 0.40), accent);
    else
        drawCap(cr, 0.5, w, h, kCapTop, kCapBottom, kRecess);
}

// A toggle: the lamp lights in the accent.
void drawToggleState(cairo_t* cr, int w, int h, bool on, const Colour& accent)
{
    drawCap(cr, 0.5, w, h, kCapTop, kCapBottom, kRecess);
    roundedRect(cr, 6, h / 2.0 - 2.5, w - 12, 5, 2.5);
    setColour(cr, on ? accent : kRecess);
    cairo_fill(cr);
}

// One button of a row of radio buttons (the part selector): a dark cap, lit with an accent
// bar along its bottom edge when it is the chosen one.
void drawRadioFace(cairo_t* cr, int w, int h, bool on, const Colour& accent)
{
    drawCap(cr, 1.5, w, h, kCapTop, kCapBottom, kRecess);
    if (!on)
        return;
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, 4);
    setColour(cr, accent, 0.18);
    cairo_fill_preserve(cr);
    setColour(cr, accent, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_rectangle(cr, 6, h - 4, w - 12, 2);
    cairo_fill(cr);
}

// A page tab: open at the bottom, where it meets the page; the chosen tab takes the panel's
// colour and an accent line along its top, the others stay sunk.
void drawTab(cairo_t* cr, int w, int h, bool on, const Colour& accent)
{
    const double r = 5;
    cairo_new_path(cr);
    cairo_move_to(cr, 0.5, h);
    cairo_arc(cr, 0.5 + r, 0.5 + r, r, kPi, 3 * kPi / 2);
    cairo_arc(cr, w - 0.5 - r, 0.5 + r, r, -kPi / 2, 0);
    cairo_line_to(cr, w - 0.5, h);
    setColour(cr, on ? kPanel : mix(kBackground, kPanel, 0.5));
    cairo_fill_preserve(cr);
    strokeEdge(cr, kPanelEdge);
    if (!on)
        return;
    setColour(cr, accent);
    cairo_rectangle(cr, r, 1, w - 2 * r, 2);
    cairo_fill(cr);
}

// A spin arrow on a small cap: pointing up or down, the cap sunk and the arrow lit while held.
void drawSpin(cairo_t* cr, int w, int h, bool up, bool held, const Colour& accent)
{
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 3);
    setColour(cr, held ? kRecess : kPanelEdge);
    cairo_fill_preserve(cr);
    strokeEdge(cr, kRecess);
    const double cx = w / 2.0, half = w / 4.0, tip = h * 0.3, base = h * 0.7;
    cairo_move_to(cr, cx - half, up ? base : tip);
    cairo_line_to(cr, cx + half, up ? base : tip);
    cairo_line_to(cr, cx, up ? tip : base);
    cairo_close_path(cr);
    setColour(cr, held ? accent : kInk);
    cairo_fill(cr);
}

// The selectors of the window's chrome: the part buttons, the page tabs and the about
// button; the buttons write their own text.
void drawSelector(cairo_t* cr, int w, int h, bool on)
{
    if (!on)
    {
        drawCap(cr, 1.5, w, h, kCapTop, kCapBottom, kRecess);
        return;
    }
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, 4);
    fillShade(cr, 0, h, {0.36, 0.39, 0.44}, {0.26, 0.28, 0.32});
    setColour(cr, {0.93, 0.93, 0.95}, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_rectangle(cr, 6, h - 4, w - 12, 2);
    cairo_fill(cr);
}

constexpr int kSelectorHeight = 24;

// Sizes the layout uses.
constexpr int kPushWidth = 64, kPushHeight = 20;
constexpr int kRadioWidth = 44, kRadioHeight = 24;
constexpr int kTabWidth = 96, kTabHeight = 22;
constexpr int kSpinWidth = 16, kSpinHeight = 12;
} // namespace

void addButtonArt(std::vector<Bitmap>& list)
{
    for (const Accent& accent : kAccents)
    {
        const Colour colour = accent.colour;
        const std::string suffix = std::string("_") + accent.name;
        list.push_back(twoFrames("push" + suffix, kPushWidth, kPushHeight, [colour](cairo_t* cr, bool on)
                                 { drawPushFace(cr, kPushWidth, kPushHeight, on, colour); }));
        list.push_back(twoFrames("spin_up" + suffix, kSpinWidth, kSpinHeight, [colour](cairo_t* cr, bool held)
                                 { drawSpin(cr, kSpinWidth, kSpinHeight, true, held, colour); }));
        list.push_back(twoFrames("spin_down" + suffix, kSpinWidth, kSpinHeight, [colour](cairo_t* cr, bool held)
                                 { drawSpin(cr, kSpinWidth, kSpinHeight, false, held, colour); }));
    }
    const Colour light{0.93, 0.93, 0.95};
    list.push_back(twoFrames("part_radio", kRadioWidth, kRadioHeight, [light](cairo_t* cr, bool on)
                             { drawRadioFace(cr, kRadioWidth, kRadioHeight, on, light); }));
    list.push_back(twoFrames("page_tab", kTabWidth, kTabHeight, [](cairo_t* cr, bool on)
                             { drawTab(cr, kTabWidth, kTabHeight, on, kAccents[0].colour); }));
}

Bitmap toggle(const std::string& name, int width, int frameHeight, const Colour& accent)
{
    return twoFrames(name, width, frameHeight,
                     [width, frameHeight, accent](cairo_t* cr, bool on)
                     { drawToggleState(cr, width, frameHeight, on, accent); });
}

Bitmap selector(const std::string& name, int width)
{
    return twoFrames(name, width, kSelectorHeight,
                     [width](cairo_t* cr, bool on) { drawSelector(cr, width, kSelectorHeight, on); });
}
