// The pictures of the envelope and step-sequencer editors.
#include "art.h"

namespace
{
// The size of an envelope's stage handle; odd, so the stage point is its centre pixel.
constexpr int kEnvelopeHandleSize = 9;

// A stage handle: a dark dot inside an accent ring, transparent around it, so only the ring
// shows over the curve.
void drawEnvelopeHandle(cairo_t* cr, const Colour& accent)
{
    const double c = kEnvelopeHandleSize / 2.0;
    cairo_arc(cr, c, c, c - 0.75, 0, 2 * kPi);
    setColour(cr, kRecess);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    setColour(cr, accent);
    cairo_stroke(cr);
    cairo_arc(cr, c, c, 1.25, 0, 2 * kPi);
    setColour(cr, mix(accent, kInk, 0.5));
    cairo_fill(cr);
}
} // namespace

void addGraphicEditorArt(std::vector<Bitmap>& list)
{
    for (const Accent& accent : kAccents)
    {
        Bitmap handle(std::string("envelope_handle_") + accent.name, kEnvelopeHandleSize, kEnvelopeHandleSize);
        const Colour colour = accent.colour;
        handle.draw = [colour](cairo_t* cr) { drawEnvelopeHandle(cr, colour); };
        list.push_back(handle);
    }
}
