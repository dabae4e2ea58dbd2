// make-editor-art: draws every bitmap of the editor's layout with cairo and writes them as
// PNG files, with a manifest of their sizes, frame counts and tile margins, and a list for
// the resource table. Usage: make-editor-art OUTPUT-FOLDER
//
// Everything is drawn from code, with no fonts: the same cairo gives the same bytes on every
// run, so the files can be compared and reviewed.
#include "art.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// fontconfig, behind the sheets' font, keeps its cache until the process ends: no leak of
// ours when the tool runs in a sanitized build.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace
{
// --- the pictures ---------------------------------------------------------------------------

// The window behind everything, repeated: a faint pattern of fine lines.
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

// A folder's triangle: pointing right while collapsed (upper half), down when expanded
// (lower half).
constexpr int kDisclosureSize = 12;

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

// A section panel: rounded box with an accent stripe along the top edge.
void drawPanel(cairo_t* cr, int w, int h, const Colour* accent)
{
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
    setColour(cr, kPanel);
    cairo_fill_preserve(cr);
    setColour(cr, kPanelEdge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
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

// A sunk field behind menus and values.
void drawField(cairo_t* cr, int w, int h)
{
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 4);
    setColour(cr, kRecess);
    cairo_fill_preserve(cr);
    setColour(cr, kPanelEdge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// One frame of a knob: a dark cap, a track arc of 270 degrees, the value arc in the accent
// and a pointer. The outside stays transparent, so a masked hit test sees the round shape.
// A bipolar knob's arc runs from the top, its centre value, to the pointer either way.
void drawKnobFrame(cairo_t* cr, int size, double value, const Colour& accent, bool bipolar = false)
{
    const double c = size / 2.0;
    const double start = 0.75 * kPi; // -135 degrees from the top, clockwise on screen
    const double range = 1.5 * kPi;
    const double arcRadius = c - 3.5;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 3.0);
    setColour(cr, kRecess);
    cairo_arc(cr, c, c, arcRadius, start, start + range);
    cairo_stroke(cr);
    const double from = bipolar ? 0.5 : 0.0;
    if (value != from)
    {
        setColour(cr, accent);
        cairo_arc(cr, c, c, arcRadius, start + range * std::min(from, value), start + range * std::max(from, value));
        cairo_stroke(cr);
    }
    const double capRadius = c - 9;
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, c - capRadius, 0, c + capRadius);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.33, 0.36, 0.41);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.16, 0.18, 0.21);
    cairo_arc(cr, c, c, capRadius, 0, 2 * kPi);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    setColour(cr, kRecess);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    const double angle = start + range * value;
    cairo_set_line_width(cr, 2.5);
    setColour(cr, kInk);
    cairo_move_to(cr, c + std::cos(angle) * capRadius * 0.25, c + std::sin(angle) * capRadius * 0.25);
    cairo_line_to(cr, c + std::cos(angle) * (capRadius - 2), c + std::sin(angle) * (capRadius - 2));
    cairo_stroke(cr);
}

// A toggle: off above, on below; the lamp lights in the accent.
void drawToggleState(cairo_t* cr, int w, int h, bool on, const Colour& accent)
{
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 4);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.27, 0.30, 0.34);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.19, 0.21, 0.24);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    setColour(cr, kRecess);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    const double lampW = w - 12;
    roundedRect(cr, 6, h / 2.0 - 2.5, lampW, 5, 2.5);
    if (on)
        setColour(cr, accent);
    else
        setColour(cr, kRecess);
    cairo_fill(cr);
}

// Slider tracks: a sunk groove with tick marks; the handles: a raised cap with a grip line.
void drawHorizontalTrack(cairo_t* cr, int w, int h)
{
    roundedRect(cr, 4.5, h / 2.0 - 2.5, w - 9, 5, 2.5);
    setColour(cr, kRecess);
    cairo_fill_preserve(cr);
    setColour(cr, kPanelEdge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    setColour(cr, kDimInk);
    cairo_set_line_width(cr, 1.0);
    for (int i = 0; i <= 10; ++i)
    {
        const double x = std::floor(7 + (w - 14) * i / 10.0) + 0.5;
        cairo_move_to(cr, x, h - 3);
        cairo_line_to(cr, x, h - (i % 5 == 0 ? 0 : 1.5));
    }
    cairo_stroke(cr);
}

void drawVerticalTrack(cairo_t* cr, int w, int h)
{
    roundedRect(cr, w / 2.0 - 2.5, 4.5, 5, h - 9, 2.5);
    setColour(cr, kRecess);
    cairo_fill_preserve(cr);
    setColour(cr, kPanelEdge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    setColour(cr, kDimInk);
    cairo_set_line_width(cr, 1.0);
    for (int i = 0; i <= 10; ++i)
    {
        const double y = std::floor(7 + (h - 14) * i / 10.0) + 0.5;
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, i % 5 == 0 ? 4 : 2.5, y);
        cairo_move_to(cr, w, y);
        cairo_line_to(cr, w - (i % 5 == 0 ? 4 : 2.5), y);
    }
    cairo_stroke(cr);
}

void drawHandle(cairo_t* cr, int w, int h, bool horizontal, const Colour& accent)
{
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 3);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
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
        cairo_move_to(cr, w / 2.0, 3);
        cairo_line_to(cr, w / 2.0, h - 3);
    }
    else
    {
        cairo_move_to(cr, 3, h / 2.0);
        cairo_line_to(cr, w - 3, h / 2.0);
    }
    cairo_stroke(cr);
}

// The selectors of the window's chrome: the part buttons, the page tabs and the about
// button. Each is a two-frame strip, off above and on below; the buttons write their own text.
constexpr int kSelectorHeight = 24;

void drawSelector(cairo_t* cr, int w, int h, bool on)
{
    const Colour lit{0.93, 0.93, 0.95};
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, 4);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
    if (on)
    {
        cairo_pattern_add_color_stop_rgb(shade, 0, 0.36, 0.39, 0.44);
        cairo_pattern_add_color_stop_rgb(shade, 1, 0.26, 0.28, 0.32);
    }
    else
    {
        cairo_pattern_add_color_stop_rgb(shade, 0, 0.27, 0.30, 0.34);
        cairo_pattern_add_color_stop_rgb(shade, 1, 0.19, 0.21, 0.24);
    }
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    if (on)
        setColour(cr, lit, 0.9);
    else
        setColour(cr, kRecess);
    cairo_set_line_width(cr, on ? 1.5 : 1.0);
    cairo_stroke(cr);
    if (on)
    {
        cairo_rectangle(cr, 6, h - 4, w - 12, 2);
        cairo_fill(cr);
    }
}

Bitmap selector(const std::string& name, int width)
{
    Bitmap b(name, width, 2 * kSelectorHeight);
    b.frames = 2;
    b.draw = [width](cairo_t* cr)
    {
        drawSelector(cr, width, kSelectorHeight, false);
        cairo_translate(cr, 0, kSelectorHeight);
        drawSelector(cr, width, kSelectorHeight, true);
    };
    return b;
}

// --- the list -------------------------------------------------------------------------------

constexpr int kKnobSize = 48;
constexpr int kKnobFrames = 64;

// --- the bitmap fonts ------------------------------------------------------------------------
//
// Glyph sheets of the stock DejaVu Sans: the 96 characters from the space to DEL, 16 a line.
// Each line begins with a marker row holding a pure green pixel at the last column of each of
// its glyphs; the glyphs fill the line-height rows below it, and one spare row follows.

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
    const int lines = kGlyphCount / kGlyphsPerLine;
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
    b.draw = [widths, lineHeight, size, ascent, lines](cairo_t* cr)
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

std::vector<Bitmap> bitmaps()
{
    std::vector<Bitmap> list;
    {
        Bitmap b("window", 32, 32);
        b.tiled = true;
        b.draw = [](cairo_t* cr) { drawWindowBackground(cr, 32, 32); };
        list.push_back(b);
    }
    {
        Bitmap b("header", 24, 24);
        b.tiled = true;
        b.margins[0] = b.margins[1] = b.margins[2] = b.margins[3] = 8;
        b.draw = [](cairo_t* cr) { drawPanel(cr, 24, 24, nullptr); };
        list.push_back(b);
    }
    {
        Bitmap b("field", 24, 20);
        b.tiled = true;
        b.margins[0] = b.margins[1] = b.margins[2] = b.margins[3] = 6;
        b.draw = [](cairo_t* cr) { drawField(cr, 24, 20); };
        list.push_back(b);
    }
    for (const Accent& accent : kAccents)
    {
        const Colour colour = accent.colour;
        Bitmap panel(std::string("panel_") + accent.name, 24, 24);
        panel.tiled = true;
        panel.margins[0] = panel.margins[1] = panel.margins[2] = panel.margins[3] = 8;
        panel.draw = [colour](cairo_t* cr) { drawPanel(cr, 24, 24, &colour); };
        list.push_back(panel);

        Bitmap knob(std::string("knob_") + accent.name, kKnobSize, kKnobSize * kKnobFrames);
        knob.frames = kKnobFrames;
        knob.draw = [colour](cairo_t* cr)
        {
            for (int frame = 0; frame < kKnobFrames; ++frame)
            {
                cairo_save(cr);
                cairo_translate(cr, 0, frame * kKnobSize);
                drawKnobFrame(cr, kKnobSize, frame / double(kKnobFrames - 1), colour);
                cairo_restore(cr);
            }
        };
        list.push_back(knob);

        // An odd count of frames, so that the middle one is the centre value itself.
        constexpr int bipolarFrames = kKnobFrames + 1;
        Bitmap bipolar(std::string("knob_") + accent.name + "_bipolar", kKnobSize, kKnobSize * bipolarFrames);
        bipolar.frames = bipolarFrames;
        bipolar.draw = [colour](cairo_t* cr)
        {
            for (int frame = 0; frame < bipolarFrames; ++frame)
            {
                cairo_save(cr);
                cairo_translate(cr, 0, frame * kKnobSize);
                drawKnobFrame(cr, kKnobSize, frame / double(bipolarFrames - 1), colour, true);
                cairo_restore(cr);
            }
        };
        list.push_back(bipolar);

        Bitmap toggle(std::string("toggle_") + accent.name, 36, 2 * 18);
        toggle.frames = 2;
        toggle.draw = [colour](cairo_t* cr)
        {
            drawToggleState(cr, 36, 18, false, colour);
            cairo_translate(cr, 0, 18);
            drawToggleState(cr, 36, 18, true, colour);
        };
        list.push_back(toggle);

        Bitmap hHandle(std::string("slider_h_handle_") + accent.name, 12, 20);
        hHandle.draw = [colour](cairo_t* cr) { drawHandle(cr, 12, 20, true, colour); };
        list.push_back(hHandle);

        Bitmap vHandle(std::string("slider_v_handle_") + accent.name, 20, 12);
        vHandle.draw = [colour](cairo_t* cr) { drawHandle(cr, 20, 12, false, colour); };
        list.push_back(vHandle);
    }
    {
        Bitmap b("slider_h_track", 144, 20);
        b.draw = [](cairo_t* cr) { drawHorizontalTrack(cr, 144, 20); };
        list.push_back(b);
    }
    {
        Bitmap b("slider_v_track", 20, 112);
        b.draw = [](cairo_t* cr) { drawVerticalTrack(cr, 20, 112); };
        list.push_back(b);
    }
    for (const auto& [name, ink] : {std::pair<const char*, Colour>{"disclosure", kDimInk},
                                    std::pair<const char*, Colour>{"disclosure_clicked", kInk}})
    {
        Bitmap b(name, kDisclosureSize, 2 * kDisclosureSize);
        const Colour colour = ink;
        b.draw = [colour](cairo_t* cr) { drawDisclosure(cr, colour); };
        list.push_back(b);
    }
    list.push_back(selector("tab_part", 44));
    list.push_back(selector("tab_page", 114));
    list.push_back(selector("tab_about", 70));
    list.push_back(fontSheet("font_small", 10));
    list.push_back(fontSheet("font_normal", 12));
    addKnobArt(list);
    addButtonArt(list);
    addMenuArt(list);
    addGraphicArt(list);
    addGraphicEditorArt(list);
    addTableArt(list);
    addBrowserArt(list);
    return list;
}

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return bool(file);
}
// A picture of every bitmap for review: strips as a row of sample frames, tiled bitmaps
// drawn nine-part into a larger box as the editor draws them.
void drawNinePart(cairo_t* cr, cairo_surface_t* image, const Bitmap& bitmap, double x, double y, double w,
                  double h)
{
    const double sx[4] = {0, double(bitmap.margins[0]), double(bitmap.width - bitmap.margins[2]),
                          double(bitmap.width)};
    const double sy[4] = {0, double(bitmap.margins[1]), double(bitmap.height - bitmap.margins[3]),
                          double(bitmap.height)};
    const double dx[4] = {x, x + bitmap.margins[0], x + w - bitmap.margins[2], x + w};
    const double dy[4] = {y, y + bitmap.margins[1], y + h - bitmap.margins[3], y + h};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const double pw = sx[column + 1] - sx[column], ph = sy[row + 1] - sy[row];
            if (pw <= 0 || ph <= 0)
                continue;
            for (double ty = dy[row]; ty < dy[row + 1]; ty += ph)
                for (double tx = dx[column]; tx < dx[column + 1]; tx += pw)
                {
                    cairo_save(cr);
                    cairo_rectangle(cr, tx, ty, std::min(pw, dx[column + 1] - tx),
                                    std::min(ph, dy[row + 1] - ty));
                    cairo_clip(cr);
                    cairo_set_source_surface(cr, image, tx - sx[column], ty - sy[row]);
                    cairo_paint(cr);
                    cairo_restore(cr);
                }
        }
}

bool writeContactSheet(const std::string& path, const std::vector<Bitmap>& list,
                       const std::vector<cairo_surface_t*>& images)
{
    const int sheetWidth = 640;
    const int rowGap = 10;
    int height = rowGap;
    for (const Bitmap& bitmap : list)
        height += (bitmap.tiled ? 72 : bitmap.height / bitmap.frames) + rowGap;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheetWidth, height);
    cairo_t* cr = cairo_create(sheet);
    setColour(cr, kBackground);
    cairo_paint(cr);
    double y = rowGap;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Bitmap& bitmap = list[i];
        const int frameHeight = bitmap.height / bitmap.frames;
        if (bitmap.tiled)
        {
            drawNinePart(cr, images[i], bitmap, 10, y, bitmap.width, bitmap.height);
            drawNinePart(cr, images[i], bitmap, 60, y, 300, 72);
            y += 72 + rowGap;
            continue;
        }
        const int samples = std::min(bitmap.frames, 9);
        for (int s = 0; s < samples; ++s)
        {
            const int frame = samples > 1 ? s * (bitmap.frames - 1) / (samples - 1) : 0;
            const double x = 10 + s * (bitmap.width + 10);
            cairo_save(cr);
            cairo_rectangle(cr, x, y, bitmap.width, frameHeight);
            cairo_clip(cr);
            cairo_set_source_surface(cr, images[i], x, y - frame * frameHeight);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        y += frameHeight + rowGap;
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER [CONTACT-SHEET.png]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::ostringstream manifest;
    manifest << "# Generated by make-editor-art.\n"
             << "# name\tfile\twidth\theight\tframes\ttiled\tleft\ttop\tright\tbottom[\tglyph widths]\n";
    std::ostringstream resources;
    resources << "// Generated by make-editor-art: the editor's bitmaps, one MORVA_RESOURCE per file.\n";
    const std::vector<Bitmap> list = bitmaps();
    std::vector<cairo_surface_t*> images;
    bool ok = true;
    for (const Bitmap& bitmap : list)
    {
        const std::string file = bitmap.name + ".png";
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
        images.push_back(surface);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
        bitmap.draw(cr);
        const cairo_status_t drawn = cairo_status(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const cairo_status_t written =
            drawn == CAIRO_STATUS_SUCCESS ? cairo_surface_write_to_png(surface, (folder + "/" + file).c_str())
                                          : drawn;
        if (written != CAIRO_STATUS_SUCCESS)
        {
            std::fprintf(stderr, "make-editor-art: %s: %s\n", file.c_str(), cairo_status_to_string(written));
            ok = false;
            break;
        }
        manifest << bitmap.name << '\t' << file << '\t' << bitmap.width << '\t' << bitmap.height << '\t'
                 << bitmap.frames << '\t' << (bitmap.tiled ? 1 : 0);
        for (int margin : bitmap.margins)
            manifest << '\t' << margin;
        for (size_t g = 0; g < bitmap.glyphWidths.size(); ++g)
            manifest << (g == 0 ? '\t' : ',') << bitmap.glyphWidths[g];
        manifest << '\n';
        resources << "MORVA_RESOURCE(morva_art_" << bitmap.name << ", \"" << file << "\")\n";
    }
    if (ok && argc == 3 && !writeContactSheet(argv[2], list, images))
    {
        std::fprintf(stderr, "make-editor-art: cannot write %s\n", argv[2]);
        ok = false;
    }
    for (cairo_surface_t* surface : images)
        cairo_surface_destroy(surface);
    if (!ok)
        return 1;
    if (!writeText(folder + "/editorart.inc", resources.str()) ||
        !writeText(folder + "/manifest.txt", manifest.str()))
    {
        std::fprintf(stderr, "make-editor-art: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
