#include "cbitmap.h"

#include "cdrawcontext.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace VSTGUI
{
namespace
{
std::atomic<CResourceLookup> resourceLookup{nullptr};
std::atomic<int32> liveBitmaps{0};

struct PngReader
{
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (length > reader->size - reader->position)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

// Only data that starts like a PNG reaches the decoder.
bool plausiblePng(const uint8_t* data, size_t size)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return data && size >= 24 && std::memcmp(data, signature, 8) == 0;
}
} // namespace

CBitmap::CBitmap(const CResourceDescription& description) : description(description)
{
    liveBitmaps.fetch_add(1, std::memory_order_relaxed);
    loadFromResource();
}

CBitmap::CBitmap(CCoord width, CCoord height)
{
    liveBitmaps.fetch_add(1, std::memory_order_relaxed);
    if (width >= 1 && height >= 1 && width <= 32767 && height <= 32767)
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(surface);
            surface = nullptr;
        }
    }
}

CBitmap::CBitmap(cairo_surface_t* shared) : surface(cairo_surface_reference(shared))
{
    liveBitmaps.fetch_add(1, std::memory_order_relaxed);
}

CBitmap::CBitmap(const CBitmap& other)
    : CBaseObject(other), description(other.description), name(other.name),
      surface(other.surface ? cairo_surface_reference(other.surface) : nullptr)
{
    liveBitmaps.fetch_add(1, std::memory_order_relaxed);
}

CBitmap::~CBitmap()
{
    if (surface)
        cairo_surface_destroy(surface);
    liveBitmaps.fetch_sub(1, std::memory_order_relaxed);
}

void CBitmap::setResourceLookup(CResourceLookup lookup)
{
    resourceLookup.store(lookup);
}

CResourceLookup CBitmap::getResourceLookup()
{
    return resourceLookup.load();
}

int32 CBitmap::getLiveCount()
{
    return liveBitmaps.load(std::memory_order_relaxed);
}

bool CBitmap::loadFromResource()
{
    const CResourceLookup lookup = resourceLookup.load();
    std::string names[2];
    if (description.getType() == CResourceDescription::kIntegerType)
    {
        char numbered[32];
        std::snprintf(numbered, sizeof numbered, "bmp%05d.png", int(description.getID()));
        names[0] = numbered;
    }
    else if (description.getType() == CResourceDescription::kStringType && *description.getName())
    {
        names[0] = description.getName();
        names[1] = names[0] + ".png";
    }
    name = names[0];
    if (!lookup)
        return false;
    for (const std::string& name : names)
    {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (name.empty() || !lookup(name.c_str(), data, size) || !plausiblePng(data, size))
            continue;
        PngReader reader{data, size};
        cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readPng, &reader);
        if (cairo_surface_status(decoded) == CAIRO_STATUS_SUCCESS)
        {
            surface = decoded;
            return true;
        }
        cairo_surface_destroy(decoded);
    }
    return false;
}

CCoord CBitmap::getWidth() const
{
    return surface ? cairo_image_surface_get_width(surface) : 0;
}

CCoord CBitmap::getHeight() const
{
    return surface ? cairo_image_surface_get_height(surface) : 0;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    if (!context || !surface || alpha <= 0)
        return;
    cairo_t* cr = context->getCairo();
    CRect r = rect;
    r.offset(context->getOffset()).normalize();
    context->logDrawCall({CDrawCall::kBitmap, r, offset, name, kTransparentCColor});
    cairo_save(cr);
    cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
    cairo_clip(cr);
    cairo_set_source_surface(cr, surface, r.left - offset.x, r.top - offset.y);
    // Whole-pixel placement keeps film-strip frames from bleeding into each other.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, std::clamp(alpha, 0.f, 1.f) * context->getGlobalAlpha());
    cairo_restore(cr);
}

CColor CBitmap::getPixel(int32 x, int32 y) const
{
    if (!surface || x < 0 || y < 0 || x >= getWidth() || y >= getHeight())
        return kTransparentCColor;
    cairo_surface_flush(surface);
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
    const uint8_t a = pixel >> 24;
    if (a == 0)
        return kTransparentCColor;
    auto straight = [a](uint32_t premultiplied) { return uint8_t((premultiplied * 255 + a / 2) / a); };
    return CColor{straight((pixel >> 16) & 0xff), straight((pixel >> 8) & 0xff), straight(pixel & 0xff), a};
}
} // namespace VSTGUI
