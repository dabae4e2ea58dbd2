/*
 * Small helpers between GL and cairo: one sets the viewport, the other copies a bitmap's pixels
 * out of its cairo image surface.
 */
#include "openglsupport.h"

#include "cbitmap.h"

#include <GL/gl.h>
#include <cairo.h>

#include <cstring>

void openglViewport(int width, int height)
{
    glViewport(0, 0, width, height);
}

uint8_t* createOpenGLBitmap(VSTGUI::CBitmap* bitmap)
{
    auto* surface = bitmap ? static_cast<cairo_surface_t*>(bitmap->getPlatformBitmap()) : nullptr;
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    // Cairo must finish pending drawing before its bytes are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int height = cairo_image_surface_get_height(surface);
    if (!data || stride <= 0 || height <= 0)
        return nullptr;
    // The stride includes any padding at the row ends.
    const size_t length = size_t(stride) * size_t(height);
    auto* copy = new uint8_t[length];
    std::memcpy(copy, data, length);
    return copy;
}
