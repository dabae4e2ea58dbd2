// The drawing every family of pictures shares.
#include "art.h"

// Shapes are painted by filling the current path and then stroking it, so the fills preserve the
// path and strokeEdge, which consumes it, comes last. The strip builders only size a bitmap and
// store a closure; drawing happens when draw is called. That closure runs one callback per frame,
// moving the origin down each time.
void fillWith(cairo_t* cr, cairo_pattern_t* pattern)
{
    cairo_set_source(cr, pattern);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pattern);
}

void fillShade(cairo_t* cr, double y0, double y1, const Colour& top, const Colour& bottom)
{
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(shade, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(shade, 1, bottom.r, bottom.g, bottom.b);
    // fillWith drops this function's only reference, so shade is dead afterwards.
    fillWith(cr, shade);
}

void strokeEdge(cairo_t* cr, const Colour& colour, double width)
{
    setColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void sunkBox(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    roundedRect(cr, x, y, w, h, radius);
    setColour(cr, kRecess);
    cairo_fill_preserve(cr);
    strokeEdge(cr, kPanelEdge);
}

Bitmap filmStrip(const std::string& name, int width, int frameHeight, int frames,
                 std::function<void(cairo_t*, int frame)> drawFrame)
{
    Bitmap b(name, width, frameHeight * frames);
    b.frames = frames;
    // Captured by value, because draw outlives this call.
    b.draw = [frameHeight, frames, drawFrame](cairo_t* cr)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            cairo_save(cr);
            // With frameHeight 56, frame 2 starts at y = 112; the restore stops offsets
            // accumulating.
            cairo_translate(cr, 0, frame * frameHeight);
            drawFrame(cr, frame);
            cairo_restore(cr);
        }
    };
    return b;
}

Bitmap twoFrames(const std::string& name, int width, int frameHeight,
                 std::function<void(cairo_t*, bool on)> face)
{
    Bitmap b(name, width, 2 * frameHeight);
    b.frames = 2;
    b.draw = [face, frameHeight](cairo_t* cr)
    {
        face(cr, false);
        // No save surrounds the faces, so state left by the first, such as a clip, carries into
        // the second.
        cairo_translate(cr, 0, frameHeight);
        face(cr, true);
    };
    return b;
}
