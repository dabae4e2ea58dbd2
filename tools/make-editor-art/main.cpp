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
#include <sstream>
#include <string>
#include <vector>

// fontconfig, behind the sheets' font, keeps its cache until the process ends: no leak of
// ours when the tool runs in a sanitized build.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads one pattern per line, and a leak is dropped when a name in its
    // allocation stack matches, so leaks from the tool's own code are still reported.
    return "leak:libfontconfig.so\n";
}

namespace
{
// --- the list -------------------------------------------------------------------------------

constexpr int kKnobSize = 48;
constexpr int kKnobFrames = 64;

// The order here is the order of the manifest, the resource list and the contact sheet. Each name
// becomes a file name as well as part of a resource name, so it must be unique: a second bitmap of
// the same name would overwrite the first one's PNG and be listed twice.
std::vector<Bitmap> bitmaps()
{
    std::vector<Bitmap> list;
    list.push_back(windowBackground("window", 32));
    list.push_back(panel("header", 24, nullptr));
    list.push_back(field("field", 24, 20));
    // The layout tool builds the same names from a panel's accent, such as "knob_" + accent, so a
    // change to a prefix or to the underscore has to be made there too.
    for (const Accent& accent : kAccents)
    {
        const std::string suffix = std::string("_") + accent.name;
        list.push_back(panel("panel" + suffix, 24, &accent.colour));
        list.push_back(knob("knob" + suffix, kKnobSize, kKnobFrames, accent.colour));
        list.push_back(toggle("toggle" + suffix, 36, 18, accent.colour));
        list.push_back(sliderHandle("slider_h_handle" + suffix, 12, 20, true, accent.colour));
        list.push_back(sliderHandle("slider_v_handle" + suffix, 20, 12, false, accent.colour));
    }
    list.push_back(sliderTrack("slider_h_track", 144, 20, true));
    list.push_back(sliderTrack("slider_v_track", 20, 112, false));
    list.push_back(disclosure("disclosure", kDimInk));
    list.push_back(disclosure("disclosure_clicked", kInk));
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
    return list;
}

// Binary mode keeps the line ends the same on every platform. The stream is closed before it is
// tested, so a failed open, a failed write and a failed last flush all come back as false.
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
    // The margins run left, top, right, bottom. These are the cuts through the picture: the search
    // field, 24 by 18 with margins 6, 4, 6, 4, is cut at 0, 6, 18, 24 across and at 0, 4, 14, 18
    // down.
    const double sx[4] = {0, double(bitmap.margins[0]), double(bitmap.width - bitmap.margins[2]),
                          double(bitmap.width)};
    const double sy[4] = {0, double(bitmap.margins[1]), double(bitmap.height - bitmap.margins[3]),
                          double(bitmap.height)};
    // The same cuts in the target box. Corners keep their size and only the middle grows: the
    // search field drawn 300 wide at x = 60 is cut at 60, 66, 354 and 360.
    const double dx[4] = {x, x + bitmap.margins[0], x + w - bitmap.margins[2], x + w};
    const double dy[4] = {y, y + bitmap.margins[1], y + h - bitmap.margins[3], y + h};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const double pw = sx[column + 1] - sx[column], ph = sy[row + 1] - sy[row];
            // A margin of zero leaves an empty part. Skipping it matters beyond saving work: the
            // loops below step by the part's size and would never end with a step of zero.
            if (pw <= 0 || ph <= 0)
                continue;
            // Edges and middle are repeated, not stretched, and the last tile is cut off at the
            // part's end. The search field's middle is 10 high, so in a box 72 high it fills 64
            // with six whole tiles and one of 4.
            for (double ty = dy[row]; ty < dy[row + 1]; ty += ph)
                for (double tx = dx[column]; tx < dx[column + 1]; tx += pw)
                {
                    // A clip can only shrink within one state, so each tile needs its own save and
                    // restore; otherwise the second tile would be clipped to the first.
                    cairo_save(cr);
                    cairo_rectangle(cr, tx, ty, std::min(pw, dx[column + 1] - tx),
                                    std::min(ph, dy[row + 1] - ty));
                    cairo_clip(cr);
                    // The whole picture is shifted until the part's top left corner lies on the
                    // tile's, and the clip hides the rest.
                    cairo_set_source_surface(cr, image, tx - sx[column], ty - sy[row]);
                    cairo_paint(cr);
                    cairo_restore(cr);
                }
        }
}

// The two vectors run in parallel: images[i] must hold the finished drawing of list[i]. The
// surfaces stay the caller's to destroy.
bool writeContactSheet(const std::string& path, const std::vector<Bitmap>& list,
                       const std::vector<cairo_surface_t*>& images)
{
    const int sheetWidth = 640;
    const int rowGap = 10;
    int height = rowGap;
    // This sum has to match the steps of y in the drawing loop below, or the last rows fall off
    // the sheet. A strip counts with the height of one frame, a tiled bitmap with the 72 of its
    // enlarged box.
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
            // The natural size comes first, then the enlarged box 50 further right, so a tiled
            // bitmap has to be less than 50 wide and at most 72 high to stay clear of its
            // neighbours.
            drawNinePart(cr, images[i], bitmap, 10, y, bitmap.width, bitmap.height);
            drawNinePart(cr, images[i], bitmap, 60, y, 300, 72);
            y += 72 + rowGap;
            continue;
        }
        const int samples = std::min(bitmap.frames, 9);
        for (int s = 0; s < samples; ++s)
        {
            // Spreads the samples from the first frame to the last, rounding down: a strip of 64
            // frames shows 0, 7, 15, 23, 31, 39, 47, 55 and 63. A single frame is handled apart,
            // as the division would be by zero.
            const int frame = samples > 1 ? s * (bitmap.frames - 1) / (samples - 1) : 0;
            const double x = 10 + s * (bitmap.width + 10);
            cairo_save(cr);
            cairo_rectangle(cr, x, y, bitmap.width, frameHeight);
            cairo_clip(cr);
            // Moves the strip up by the frames before this one, so that the wanted frame lands in
            // the clipped window.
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
    // Wrong usage ends with 2, a failure to draw or write with 1.
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER [CONTACT-SHEET.png]\n", argv[0]);
        return 2;
    }
    // The folder must exist already, as nothing here creates it.
    const std::string folder = argv[1];
    std::ostringstream manifest;
    manifest << "# Generated by make-editor-art.\n"
             << "# name\tfile\twidth\theight\tframes\ttiled\tleft\ttop\tright\tbottom[\tglyph widths]\n";
    std::ostringstream resources;
    resources << "// Generated by make-editor-art: the editor's bitmaps, one MORVA_RESOURCE per file.\n";
    const std::vector<Bitmap> list = bitmaps();
    // Kept until the end instead of being freed after each file, since the contact sheet draws
    // from them.
    std::vector<cairo_surface_t*> images;
    bool ok = true;
    for (const Bitmap& bitmap : list)
    {
        const std::string file = bitmap.name + ".png";
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
        // Stored before anything can fail, so the clean-up at the end also frees the surface of a
        // bitmap that could not be drawn.
        images.push_back(surface);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
        bitmap.draw(cr);
        // A cairo context keeps its first error and ignores later calls, so one look after drawing
        // covers them all, a surface that could not be created included. It has to be read before
        // the context is destroyed.
        const cairo_status_t drawn = cairo_status(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        // A failed drawing is not written; its status is passed on, so the one test below reports
        // either kind of failure.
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
        // The widths share one last column: a tab before the first and commas between the rest, so
        // 3, 5 and 4 give "3,5,4". A bitmap without glyph widths has no such column.
        for (size_t g = 0; g < bitmap.glyphWidths.size(); ++g)
            manifest << (g == 0 ? '\t' : ',') << bitmap.glyphWidths[g];
        manifest << '\n';
        // The bitmap "menu" gives MORVA_RESOURCE(morva_art_menu, "menu.png").
        resources << "MORVA_RESOURCE(morva_art_" << bitmap.name << ", \"" << file << "\")\n";
    }
    // After a failure in the loop there are fewer images than list entries, so ok is tested before
    // the sheet indexes both.
    if (ok && argc == 3 && !writeContactSheet(argv[2], list, images))
    {
        std::fprintf(stderr, "make-editor-art: cannot write %s\n", argv[2]);
        ok = false;
    }
    for (cairo_surface_t* surface : images)
        cairo_surface_destroy(surface);
    if (!ok)
        return 1;
    // Written last, so a run that fails earlier leaves the previous list and manifest as they
    // were, though some PNG files may already be new.
    if (!writeText(folder + "/editorart.inc", resources.str()) ||
        !writeText(folder + "/manifest.txt", manifest.str()))
    {
        std::fprintf(stderr, "make-editor-art: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
