/*
 * Draws shapes, text and offscreen images through cairo. Callers give coordinates relative to
 * drawOffset, which is added before anything reaches cairo, while clipRect and its stack hold
 * device coordinates. Colours, line width and font are kept as state and applied at each draw, and
 * shapes and strings are also logged through logDrawCall. An offscreen context is the same drawing
 * code over an image surface that can then be read, copied or saved.
 */
#include "cdrawcontext.h"
#include "cbitmap.h"

#include <cairo.h>

#include <cmath>
#include <typeinfo>

namespace VSTGUI
{
CDrawContext::CDrawContext(cairo_surface_t* surface)
    : surface(cairo_surface_reference(surface)), cr(cairo_create(surface))
{
    setDrawMode(drawMode);
    clipRect = getSurfaceRect();
    applyClip();
}

CDrawContext::~CDrawContext()
{
    if (ownFont)
        ownFont->forget();
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

CRect CDrawContext::getSurfaceRect() const
{
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE)
        return CRect(0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return CRect(x1, y1, x2, y2);
}

CRect& CDrawContext::getClipRect(CRect& clip) const
{
    clip = clipRect;
    // The stored clip is in device coordinates, so the offset is taken off again for the caller.
    clip.offset(-drawOffset.x, -drawOffset.y);
    return clip;
}

void CDrawContext::setClipRect(const CRect& clip)
{
    clipRect = clip;
    clipRect.offset(drawOffset).normalize();
    applyClip();
}

void CDrawContext::resetClipRect()
{
    clipRect = getSurfaceRect();
    applyClip();
}

void CDrawContext::pushClipRect(const CRect& clip)
{
    // Because the saved rectangle is in device coordinates, popping restores the right area even
    // if drawOffset has changed since the push.
    clipStack.push_back(clipRect);
    CRect device = clip;
    device.offset(drawOffset).normalize();
    // A nested clip can only narrow the current one.
    clipRect.bound(device);
    applyClip();
}

void CDrawContext::popClipRect()
{
    if (clipStack.empty())
        return;
    clipRect = clipStack.back();
    clipStack.pop_back();
    applyClip();
}

void CDrawContext::applyClip()
{
    // cairo_clip only intersects with the clip already set, so without the reset a popped clip
    // could never grow back.
    cairo_reset_clip(cr);
    cairo_rectangle(cr, clipRect.left, clipRect.top, clipRect.getWidth(), clipRect.getHeight());
    cairo_clip(cr);
}

void CDrawContext::setSourceColor(const CColor& color)
{
    // The global alpha scales the colour's own: an alpha of 128 at a global 0.5 gives about 0.25.
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          color.alpha / 255.0 * globalAlpha);
}

void CDrawContext::setDrawMode(CDrawMode mode)
{
    drawMode = mode;
    cairo_set_antialias(cr, mode == kAntiAliasing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

CCoord CDrawContext::lineAlign() const
{
    // Odd widths are moved to the pixel's middle to stay sharp: a line of width 1 at 10 covers 10
    // to 11 when centred on 10.5. A width of 2 already covers 9 to 11 without a shift.
    return std::fmod(std::round(lineWidth), 2.0) == 1.0 ? 0.5 : 0.0;
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    CRect r = rect;
    r.offset(drawOffset).normalize();
    logDrawCall({CDrawCall::kRect, r, CPoint(), "", style == kDrawStroked ? frameColor : fillColor});
    // The fill goes first, so with both asked for the frame is painted over its edge.
    if (style != kDrawStroked)
    {
        setSourceColor(fillColor);
        cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
        cairo_fill(cr);
    }
    if (style != kDrawFilled)
    {
        // The frame lies inside the rectangle, so a framed view never paints its neighbour.
        r.inset(lineWidth / 2, lineWidth / 2);
        setSourceColor(frameColor);
        cairo_set_line_width(cr, lineWidth);
        cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
        cairo_stroke(cr);
    }
}

void CDrawContext::drawLine(const CPoint& start, const CPoint& end)
{
    moveTo(start);
    lineTo(end);
}

void CDrawContext::moveTo(const CPoint& point)
{
    penPosition = point;
}

void CDrawContext::lineTo(const CPoint& point)
{
    const CCoord align = lineAlign();
    strokePath({penPosition, point}, CPoint(align, align));
    penPosition = point;
}

void CDrawContext::drawPolygon(const std::vector<CPoint>& points)
{
    // The points are used without the pixel shift that lineTo applies, and the outline is not
    // closed: a caller who wants it closed repeats the first point. The pen does not move.
    strokePath(points, CPoint());
}

void CDrawContext::strokePath(const std::vector<CPoint>& points, const CPoint& shift)
{
    if (points.size() < 2)
        return;
    // One entry per segment, so four points log three lines; the pixel shift is not part of the
    // logged position.
    for (size_t i = 1; i < points.size(); ++i)
        logDrawCall({CDrawCall::kLine, CRect(points[i - 1] + drawOffset, points[i] - points[i - 1]), CPoint(),
                     "", frameColor});
    setSourceColor(frameColor);
    cairo_set_line_width(cr, lineWidth);
    // Square caps add half the line width at both ends. A line of width 1 from 0 to 9, shifted by
    // 0.5, thus covers 0 to 10, so the end pixel is included.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_move_to(cr, points[0].x + drawOffset.x + shift.x, points[0].y + drawOffset.y + shift.y);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].x + drawOffset.x + shift.x, points[i].y + drawOffset.y + shift.y);
    cairo_stroke(cr);
}

void CDrawContext::setFont(const CFontDesc* newFont, CCoord size, int32 style)
{
    // Without a font only the size and style below are changed.
    if (newFont)
    {
        font.setName(newFont->getName());
        font.setSize(newFont->getSize());
        font.setStyle(newFont->getStyle());
        IPlatformFont* own = nullptr;
        // A class derived from CFontDesc may supply a platform font that name, size and style
        // cannot recreate, so that object is kept itself. A plain description is just copied.
        if (typeid(*newFont) != typeid(CFontDesc))
            own = const_cast<CFontDesc*>(newFont)->getPlatformFont();
        // Remembered before the old one is forgotten, since both may be the same object.
        if (own)
            own->remember();
        if (ownFont)
            ownFont->forget();
        ownFont = own;
    }
    // A size of 0 or less, or a negative style, leaves the current one as it is.
    if (size > 0)
        font.setSize(size);
    if (style >= 0)
        font.setStyle(style);
}

IPlatformFont* CDrawContext::getCurrentPlatformFont()
{
    return ownFont ? ownFont : font.getPlatformFont();
}

CCoord CDrawContext::getStringWidth(const char* text)
{
    if (!text || !*text)
        return 0;
    return getCurrentPlatformFont()->getPainter()->getStringWidth(this, text, true);
}

void CDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align, bool antialias)
{
    if (!text || !*text)
        return;
    IPlatformFont* platformFont = getCurrentPlatformFont();
    const CCoord width = platformFont->getPainter()->getStringWidth(this, text, antialias);
    CCoord x = rect.left;
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - width) / 2;
    else if (align == kRightText)
        x = rect.right - width;
    // Centres the text by its ascent and descent. In a rectangle 20 high, an ascent of 12 and a
    // descent of 4 put the baseline at 14, so the text fills 2 to 18.
    const CCoord baseline =
        rect.top + (rect.getHeight() + platformFont->getAscent() - platformFont->getDescent()) / 2;
    // Text stays inside its rectangle, as the views beside it expect.
    pushClipRect(rect);
    drawString(text, CPoint(std::round(x), std::round(baseline)), antialias);
    popClipRect();
}

void CDrawContext::drawString(const char* text, const CPoint& point, bool antialias)
{
    if (!text || !*text)
        return;
    logDrawCall({CDrawCall::kString, CRect(point + drawOffset, CPoint()), CPoint(), text, fontColor});
    getCurrentPlatformFont()->getPainter()->drawString(this, text, point, antialias);
}

//------------------------------------------------------------------------------------------------

namespace
{
cairo_surface_t* makeImage(CCoord width, CCoord height)
{
    // Rounded up so that a partly covered pixel has room, and never below 1: 10.2 becomes 11.
    const int w = std::max(1, int(std::ceil(width)));
    const int h = std::max(1, int(std::ceil(height)));
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

// The context takes its own reference; this one drops the creator's.
struct ImageHolder
{
    cairo_surface_t* surface;
    ImageHolder(CCoord width, CCoord height) : surface(makeImage(width, height)) {}
    ~ImageHolder() { cairo_surface_destroy(surface); }
};
} // namespace

// The temporary holder lives until the base constructor has returned, by which time the context
// has its own reference to the surface.
COffscreenContext::COffscreenContext(CCoord width, CCoord height)
    : CDrawContext(ImageHolder(width, height).surface), width(width), height(height)
{
}

COffscreenContext::~COffscreenContext()
{
    if (bitmap)
        bitmap->forget();
}

CBitmap* COffscreenContext::getBitmap() const
{
    // Made on the first call and kept. The context owns this reference and drops it in its
    // destructor, so a caller who needs the bitmap longer must remember it.
    if (!bitmap)
        bitmap = new CBitmap(surface);
    cairo_surface_flush(surface);
    return bitmap;
}

COffscreenContext* COffscreenContext::create(CFrame*, CCoord width, CCoord height)
{
    // Written as a negated comparison so that NaN is refused as well.
    if (!(width > 0) || !(height > 0))
        return nullptr;
    return new COffscreenContext(width, height);
}

CColor COffscreenContext::getPixel(int32 x, int32 y) const
{
    // Pending drawing must reach the image before its bytes are read directly.
    cairo_surface_flush(surface);
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
        y >= cairo_image_surface_get_height(surface))
        return kTransparentCColor;
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
    const uint8_t a = pixel >> 24;
    // Besides having no colour to recover, an alpha of 0 would divide by zero below.
    if (a == 0)
        return kTransparentCColor;
    // The stored colours are premultiplied by alpha. Adding a / 2 rounds to nearest: a stored 64
    // at alpha 128 gives (16320 + 64) / 128 = 128.
    auto straight = [a](uint32_t premultiplied) { return uint8_t((premultiplied * 255 + a / 2) / a); };
    return CColor{straight((pixel >> 16) & 0xff), straight((pixel >> 8) & 0xff), straight(pixel & 0xff), a};
}

void COffscreenContext::copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset)
{
    if (!dest)
        return;
    cairo_surface_flush(surface);
    cairo_t* target = dest->getCairo();
    CRect r = destRect;
    r.offset(dest->getOffset()).normalize();
    cairo_save(target);
    // Places the image so that its pixel at srcOffset lands on the rectangle's corner: a left of
    // 100 with an offset of 20 puts the image's origin at 80. Nothing is scaled.
    cairo_set_source_surface(target, surface, r.left - srcOffset.x, r.top - srcOffset.y);
    cairo_rectangle(target, r.left, r.top, r.getWidth(), r.getHeight());
    cairo_fill(target);
    cairo_restore(target);
}

void COffscreenContext::clear(const CColor& color)
{
    cairo_save(cr);
    // The source operator replaces pixels instead of blending, so a transparent colour really
    // erases. The current clip still limits the area, and the restore brings back the previous
    // operator.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          color.alpha / 255.0);
    cairo_paint(cr);
    cairo_restore(cr);
}

bool COffscreenContext::writePNG(const char* path) const
{
    return cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
}
} // namespace VSTGUI
