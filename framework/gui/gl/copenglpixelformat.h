#pragma once

#include <cstdint>
#include <vector>

class COpenGLControl;

// The buffers a GL context asks for, in bits.
class COpenGLPixelFormat
{
public:
    // The colour size counts four channels of `bitsPerChannel`; no accumulation buffer.
    COpenGLPixelFormat(int32_t bitsPerChannel = 8, int32_t alpha = 8, int32_t depth = 16, int32_t stencil = 8);

    bool operator==(const COpenGLPixelFormat& other) const = default;

    // Appends the one format the display offers for double-buffered windows with 24 colour,
    // 8 alpha, 16 depth and 32 accumulation bits, the accumulation split evenly over the
    // channels; leaves the list alone when there is none. The control is not consulted.
    static void getAvailablePixelFormats(COpenGLControl* control, std::vector<COpenGLPixelFormat>& formats);

    int32_t colorSize;
    int32_t alphaSize;
    int32_t depthSize;
    int32_t stencilSize;
    int32_t accumRedSize = 0;
    int32_t accumGreenSize = 0;
    int32_t accumBlueSize = 0;
    int32_t accumAlphaSize = 0;
};
