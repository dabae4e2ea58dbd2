/*
 * Fills in the bit counts of a pixel format, either from the caller's numbers or from what GLX
 * reports for one fixed request.
 */
#include "copenglpixelformat.h"

#include "glxchildview.h"

// With 8 bits per channel the colour size becomes 32, alpha included.
COpenGLPixelFormat::COpenGLPixelFormat(int32_t bitsPerChannel, int32_t alpha, int32_t depth, int32_t stencil)
    : colorSize(4 * bitsPerChannel), alphaSize(alpha), depthSize(depth), stencilSize(stencil)
{
}

void COpenGLPixelFormat::getAvailablePixelFormats(COpenGLControl*, std::vector<COpenGLPixelFormat>& formats)
{
    GLXBufferRequest request;
    request.redGreenBlue = 8;
    request.alpha = 8;
    request.depth = 16;
    request.stencil = 0;
    request.accumulation = 32;
    request.multisample = false;
    GLXBufferSizes sizes;
    if (!GLXChildView::queryBuffers(request, sizes))
        return;
    COpenGLPixelFormat format;
    format.colorSize = sizes.colour;
    format.alphaSize = sizes.alpha;
    format.depthSize = sizes.depth;
    format.stencilSize = sizes.stencil;
    // GLX reports one total, so 32 bits give 8 for each channel.
    const int32_t perChannel = sizes.accumulation / 4;
    format.accumRedSize = format.accumGreenSize = format.accumBlueSize = format.accumAlphaSize = perChannel;
    formats.push_back(format);
}
