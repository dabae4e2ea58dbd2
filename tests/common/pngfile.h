#pragma once
// Screen captures written as PNG files, for a person to look at what a window test saw.
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gui_test
{
// Writes 0xRRGGBB pixels, row by row, as a PNG file.
inline void savePng(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto* row = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    cairo_surface_flush(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(row + y * stride, pixels.data() + size_t(y) * size_t(width), size_t(width) * 4);
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}
} // namespace gui_test
