/*
 * Turns a family name, a size and face bits into a cairo scaled font that measures and paints
 * text. A CFontDesc builds its CairoFont on the first getPlatformFont call and drops it when the
 * name, size or style really changes, so the next call builds a new one. The faces beneath come
 * from one process-wide cache, shared by descriptors that differ only in size. The stock fonts are
 * ordinary descriptors and build their platform fonts just as late.
 */
#include "cfontdesc.h"

#include "cdrawcontext.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <utility>

namespace VSTGUI
{
namespace
{
// Faces by family and face bits. Kept until the process ends: a face may still be in use by
// any context that drew with it.
cairo_font_face_t* resolveFace(const std::string& family, int32 style)
{
    // The lock covers lookup and creation together, so two threads asking for the same key cannot
    // both build a face. The pointer returned stays good after unlocking because entries are not
    // erased.
    static std::mutex lock;
    static std::map<std::pair<std::string, int32>, cairo_font_face_t*> faces;
    const std::scoped_lock guard(lock);
    // Only bold and italic choose a face. Bold with underline is 2 | 8 = 10, and 10 & 6 = 2, so it
    // shares the entry of plain bold.
    const auto key = std::make_pair(family, style & (kBoldFace | kItalicFace));
    if (auto found = faces.find(key); found != faces.end())
        return found->second;

    cairo_font_face_t* face = nullptr;
    if (FcPattern* pattern = FcPatternCreate())
    {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, (style & kBoldFace) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, (style & kItalicFace) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // Both substitutions have to come before FcFontMatch, which expects a pattern already
        // completed by the configuration and the defaults.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result))
        {
            face = cairo_ft_font_face_create_for_pattern(match);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    // On failure cairo hands back an error object rather than null, so the status is tested as
    // well as the pointer.
    if (!face || cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS)
    {
        if (face)
            cairo_font_face_destroy(face);
        // Without fontconfig's answer cairo's own choice still draws text.
        face = cairo_toy_font_face_create(
            family.c_str(), (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
            (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    // The fallback face is cached too, so a family that failed once is not looked up again.
    faces.emplace(key, face);
    return face;
}

// Metrics and painter in one object: getPainter returns this, so the painter lives exactly as long
// as the platform font and must not be deleted on its own.
class CairoFont : public IPlatformFont, public IFontPainter
{
public:
    CairoFont(cairo_font_face_t* face, CCoord size)
    {
        cairo_matrix_t fontMatrix, identity;
        cairo_matrix_init_scale(&fontMatrix, size, size);
        cairo_matrix_init_identity(&identity);
        cairo_font_options_t* options = cairo_font_options_create();
        scaled = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
        cairo_font_options_destroy(options);
        cairo_font_extents_t extents{};
        cairo_scaled_font_extents(scaled, &extents);
        ascent = extents.ascent;
        descent = extents.descent;
        // cairo's height is the advised distance between baselines and can be less than ascent
        // plus descent, hence the floor of zero. Height 16 with ascent 11 and descent 3 gives 2;
        // height 13 gives 0.
        leading = std::max(0.0, extents.height - extents.ascent - extents.descent);
        cairo_text_extents_t capital{};
        cairo_scaled_font_text_extents(scaled, "H", &capital);
        // y grows downwards, so ink above the baseline has a negative bearing: -9 for the H means
        // a cap height of 9.
        capHeight = -capital.y_bearing;
    }
    ~CairoFont() override { cairo_scaled_font_destroy(scaled); }

    double getAscent() const override { return ascent; }
    double getDescent() const override { return descent; }
    double getLeading() const override { return leading; }
    double getCapHeight() const override { return capHeight; }
    IFontPainter* getPainter() override { return this; }

    void drawString(CDrawContext* context, const char* string, const CPoint& point, bool antialias) override
    {
        if (!context || !string || !*string)
            return;
        cairo_t* cr = context->getCairo();
        cairo_save(cr);
        cairo_set_scaled_font(cr, scaled);
        cairo_font_options_t* options = cairo_font_options_create();
        // cairo_set_scaled_font replaces the font options as well, so the antialias choice has to
        // be set after it.
        cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        const CColor& color = context->getFontColor();
        cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                              color.alpha / 255.0 * context->getGlobalAlpha());
        cairo_move_to(cr, point.x + context->getOffset().x, point.y + context->getOffset().y);
        cairo_show_text(cr, string);
        // cairo_show_text leaves a current point behind the text, and cairo_restore does not bring
        // back the path; without this the next path could start from there.
        cairo_new_path(cr);
        cairo_restore(cr);
    }

    CCoord getStringWidth(CDrawContext*, const char* string, bool) override
    {
        if (!string || !*string)
            return 0;
        cairo_text_extents_t extents{};
        cairo_scaled_font_text_extents(scaled, string, &extents);
        // The advance, not the inked width, so trailing spaces count and pieces of text measured
        // this way can be set side by side.
        return extents.x_advance;
    }

private:
    cairo_scaled_font_t* scaled = nullptr;
    double ascent = 0, descent = 0, leading = 0, capHeight = 0;
};

// Objects of the module itself, not of the heap: a host that unloads the module takes them
// with it instead of leaving them behind, and they outlive every view that names them.
CFontDesc systemFont("DejaVu Sans", 12);
CFontDesc normalFontVeryBig("DejaVu Sans", 18);
CFontDesc normalFontBig("DejaVu Sans", 14);
CFontDesc normalFont("DejaVu Sans", 12);
CFontDesc normalFontSmall("DejaVu Sans", 11);
CFontDesc normalFontSmaller("DejaVu Sans", 10);
CFontDesc normalFontVerySmall("DejaVu Sans", 9);
CFontDesc symbolFont("DejaVu Sans", 12);
} // namespace

CFontDesc::CFontDesc(const char* name, CCoord size, int32 style)
    : name(name ? name : ""), size(size), style(style)
{
}

// The platform font is left out on purpose: the copy starts with null and builds its own. Copying
// the pointer without a remember would release it twice.
CFontDesc::CFontDesc(const CFontDesc& other)
    : CBaseObject(other), name(other.name), size(other.size), style(other.style)
{
}

CFontDesc::~CFontDesc()
{
    freePlatformFont();
}

void CFontDesc::freePlatformFont()
{
    if (platformFont)
        platformFont->forget();
    platformFont = nullptr;
}

void CFontDesc::setName(const char* newName)
{
    // Null counts as the empty name, so passing null to an unnamed font changes nothing and keeps
    // its platform font.
    if (name == (newName ? newName : ""))
        return;
    name = newName ? newName : "";
    freePlatformFont();
}

void CFontDesc::setSize(CCoord newSize)
{
    if (size == newSize)
        return;
    size = newSize;
    freePlatformFont();
}

void CFontDesc::setStyle(int32 newStyle)
{
    if (style == newStyle)
        return;
    style = newStyle;
    freePlatformFont();
}

cairo_font_face_t* CFontDesc::getFontFace() const
{
    return resolveFace(name.empty() ? std::string("DejaVu Sans") : name, style);
}

IPlatformFont* CFontDesc::getPlatformFont()
{
    // A size of zero or less is drawn at 12, though getSize still returns the stored value.
    if (!platformFont)
        platformFont = new CairoFont(getFontFace(), size > 0 ? size : 12);
    return platformFont;
}

const CFontRef kSystemFont = &systemFont;
const CFontRef kNormalFontVeryBig = &normalFontVeryBig;
const CFontRef kNormalFontBig = &normalFontBig;
const CFontRef kNormalFont = &normalFont;
const CFontRef kNormalFontSmall = &normalFontSmall;
const CFontRef kNormalFontSmaller = &normalFontSmaller;
const CFontRef kNormalFontVerySmall = &normalFontVerySmall;
const CFontRef kSymbolFont = &symbolFont;
} // namespace VSTGUI
