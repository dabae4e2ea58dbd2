// The bitmap fonts: glyph sheets of the stock DejaVu Sans, the 96 characters from the space
// to DEL, 16 a line. Each line begins with a marker row holding a pure green pixel at the last
// column of each of its glyphs; the glyphs fill the line-height rows below it, and one spare
// row follows.
#include "art.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kGlyphCount = 96;
constexpr int kGlyphsPerLine = 16;
constexpr int kMaxLineHeight = 18;

// Unhinted outlines and metrics: the sheet depends on the font file only.
void selectSheetFont(cairo_t* cr, double size)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

std::string glyphText(int index)
{
    // DEL has no picture: it takes the space's place.
    return std::string(1, index == kGlyphCount - 1 ? ' ' : char(32 + index));
}
} // namespace

Bitmap fontSheet(const std::string& name, double size)
{
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* measure = cairo_create(scratch);
    selectSheetFont(measure, size);
    cairo_font_extents_t font;
    cairo_font_extents(measure, &font);
    std::vector<int> widths;
    for (int i = 0; i < kGlyphCount; ++i)
    {
        cairo_text_extents_t text;
        cairo_text_extents(measure, glyphText(i).c_str(), &text);
        widths.push_back(std::max(1, int(std::ceil(text.x_advance))));
    }
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);

    const int lineHeight = std::min(kMaxLineHeight, int(std::ceil(font.ascent + font.descent)));
    constexpr int lines = kGlyphCount / kGlyphsPerLine;
    int width = 1;
    for (int line = 0; line < lines; ++line)
    {
        int lineWidth = 0;
        for (int g = 0; g < kGlyphsPerLine; ++g)
            lineWidth += widths[size_t(line * kGlyphsPerLine + g)];
        width = std::max(width, lineWidth);
    }
    Bitmap b(name, width, lines * (lineHeight + 2));
    b.glyphWidths = widths;
    const double ascent = font.ascent;
    b.draw = [widths, lineHeight, size, ascent](cairo_t* cr)
    {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        selectSheetFont(cr, size);
        for (int line = 0; line < lines; ++line)
        {
            const int y = line * (lineHeight + 2);
            int x = 0;
            for (int g = 0; g < kGlyphsPerLine; ++g)
            {
                const int i = line * kGlyphsPerLine + g;
                const int w = widths[size_t(i)];
                // Ink stays inside the glyph's own cell.
                cairo_save(cr);
                cairo_rectangle(cr, x, y + 1, w, lineHeight);
                cairo_clip(cr);
                setColour(cr, kInk);
                cairo_move_to(cr, x, y + 1 + ascent);
                cairo_show_text(cr, glyphText(i).c_str());
                cairo_restore(cr);
                cairo_save(cr);
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                cairo_set_source_rgba(cr, 0, 1, 0, 1);
                cairo_rectangle(cr, x + w - 1, y, 1, 1);
                cairo_fill(cr);
                cairo_restore(cr);
                x += w;
            }
        }
    };
    return b;
}
