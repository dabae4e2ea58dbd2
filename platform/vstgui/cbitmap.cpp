#include "cbitmap.h"

#include "cdrawcontext.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace VSTGUI
{
namespace
{
std::atomic<CResourceLookup> resourceLookup{nullptr};
std::atomic<bool> lookupLasts{false};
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

uint32_t bigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// Four bytes a step: the check runs over every compiled-in picture when an editor is made.
uint32_t pngChecksum(const uint8_t* bytes, size_t size)
{
    using Table = std::array<uint32_t, 256>;
    static const auto tables = []
    {
        std::array<Table, 4> made{};
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            made[0][n] = c;
        }
        for (uint32_t n = 0; n < 256; ++n)
            for (size_t k = 1; k < 4; ++k)
                made[k][n] = made[0][made[k - 1][n] & 0xff] ^ (made[k - 1][n] >> 8);
        return made;
    }();
    uint32_t c = 0xffffffffu;
    for (; size >= 4; bytes += 4, size -= 4)
    {
        c ^= uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
             uint32_t(bytes[3]) << 24;
        c = tables[3][c & 0xff] ^ tables[2][(c >> 8) & 0xff] ^ tables[1][(c >> 16) & 0xff] ^
            tables[0][c >> 24];
    }
    for (; size > 0; ++bytes, --size)
        c = tables[0][(c ^ *bytes) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

bool validPngHeader(const uint8_t* header, int32& width, int32& height)
{
    const uint32_t w = bigEndian32(header);
    const uint32_t h = bigEndian32(header + 4);
    const uint8_t depth = header[8];
    const uint8_t colour = header[9];
    bool depthFits = false;
    switch (colour)
    {
    case 0:
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case 3:
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case 2:
    case 4:
    case 6:
        depthFits = depth == 8 || depth == 16;
        break;
    default:
        break;
    }
    // The largest image cairo makes is 32767 pixels on a side.
    if (w < 1 || h < 1 || w > 32767 || h > 32767 || !depthFits || header[10] != 0 || header[11] != 0 ||
        header[12] > 1)
        return false;
    width = int32(w);
    height = int32(h);
    return true;
}

// The whole file is walked: signature, a header first, at least one block of pixels, every
// checksum right and the end marker, so what fails here never reaches the decoder and what
// passes has lost no byte on its way into the module.
bool checkPng(const uint8_t* data, size_t size, int32& width, int32& height)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || size < 8 || std::memcmp(data, signature, 8) != 0)
        return false;
    bool header = false, pixels = false;
    for (size_t at = 8; size - at >= 12;)
    {
        const uint32_t length = bigEndian32(data + at);
        if (length > 0x7fffffffu || length > size - at - 12)
            return false;
        const uint8_t* type = data + at + 4;
        if (pngChecksum(type, size_t(length) + 4) != bigEndian32(type + 4 + length))
            return false;
        const bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
        if (!header)
        {
            if (!isHeader || length != 13 || !validPngHeader(type + 4, width, height))
                return false;
            header = true;
        }
        else if (isHeader)
            return false;
        pixels = pixels || std::memcmp(type, "IDAT", 4) == 0;
        if (std::memcmp(type, "IEND", 4) == 0)
            return pixels;
        at += size_t(length) + 12;
    }
    return false;
}
} // namespace

struct CBitmap::Resource
{
    // The file, in place or in `copy`.
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::vector<uint8_t> copy;
    int32 width = 0;
    int32 height = 0;
    std::atomic<cairo_surface_t*> picture{nullptr};
    std::atomic<bool> failed{false};

    ~Resource()
    {
        if (cairo_surface_t* decoded = picture.load())
            cairo_surface_destroy(decoded);
    }

    // Any thread may be first to ask: each decodes, one keeps its picture.
    cairo_surface_t* decode()
    {
        if (cairo_surface_t* decoded = picture.load(std::memory_order_acquire))
            return decoded;
        if (failed.load(std::memory_order_relaxed))
            return nullptr;
        PngReader reader{data, size};
        cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readPng, &reader);
        if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS ||
            cairo_image_surface_get_width(decoded) != width ||
            cairo_image_surface_get_height(decoded) != height)
        {
            cairo_surface_destroy(decoded);
            failed.store(true, std::memory_order_relaxed);
            return nullptr;
        }
        cairo_surface_t* expected = nullptr;
        if (picture.compare_exchange_strong(expected, decoded, std::memory_order_acq_rel))
            return decoded;
        cairo_surface_destroy(decoded);
        return expected;
    }
};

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
      surface(other.surface ? cairo_surface_reference(other.surface) : nullptr), resource(other.resource)
{
    liveBitmaps.fetch_add(1, std::memory_order_relaxed);
}

CBitmap::~CBitmap()
{
    if (surface)
        cairo_surface_destroy(surface);
    liveBitmaps.fetch_sub(1, std::memory_order_relaxed);
}

void CBitmap::setResourceLookup(CResourceLookup lookup, bool lasting)
{
    lookupLasts.store(lasting);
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
        int32 width = 0, height = 0;
        if (name.empty() || !lookup(name.c_str(), data, size) || !checkPng(data, size, width, height))
            continue;
        // A copy unless the lookup's bytes last: otherwise it promises them only for the call.
        resource = std::make_shared<Resource>();
        if (!lookupLasts.load())
        {
            resource->copy.assign(data, data + size);
            data = resource->copy.data();
        }
        resource->data = data;
        resource->size = size;
        resource->width = width;
        resource->height = height;
        return true;
    }
    return false;
}

cairo_surface_t* CBitmap::picture() const
{
    if (surface)
        return surface;
    return resource ? resource->decode() : nullptr;
}

bool CBitmap::isLoaded() const
{
    return surface || (resource && !resource->failed.load(std::memory_order_relaxed));
}

CCoord CBitmap::getWidth() const
{
    if (surface)
        return cairo_image_surface_get_width(surface);
    return isLoaded() ? resource->width : 0;
}

CCoord CBitmap::getHeight() const
{
    if (surface)
        return cairo_image_surface_get_height(surface);
    return isLoaded() ? resource->height : 0;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    cairo_surface_t* image = context && !(alpha <= 0) ? picture() : nullptr;
    if (!image)
        return;
    cairo_t* cr = context->getCairo();
    CRect r = rect;
    r.offset(context->getOffset()).normalize();
    context->logDrawCall({CDrawCall::kBitmap, r, offset, name, kTransparentCColor});
    cairo_save(cr);
    cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
    cairo_clip(cr);
    cairo_set_source_surface(cr, image, r.left - offset.x, r.top - offset.y);
    // Whole-pixel placement keeps film-strip frames from bleeding into each other.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, std::clamp(alpha, 0.f, 1.f) * context->getGlobalAlpha());
    cairo_restore(cr);
}

CColor CBitmap::getPixel(int32 x, int32 y) const
{
    cairo_surface_t* image = picture();
    if (!image || x < 0 || y < 0 || x >= getWidth() || y >= getHeight())
        return kTransparentCColor;
    cairo_surface_flush(image);
    const unsigned char* row =
        cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
    const uint8_t a = pixel >> 24;
    if (a == 0)
        return kTransparentCColor;
    auto straight = [a](uint32_t premultiplied) { return uint8_t((premultiplied * 255 + a / 2) / a); };
    return CColor{straight((pixel >> 16) & 0xff), straight((pixel >> 8) & 0xff), straight(pixel & 0xff), a};
}
} // namespace VSTGUI
