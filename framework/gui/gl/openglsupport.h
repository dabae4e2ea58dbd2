#pragma once

#include <cstdint>

namespace VSTGUI
{
class CBitmap;
}

// Sets the GL viewport of the current context to (0, 0, width, height).
void openglViewport(int width, int height);

// A copy of the bitmap's image bytes as they are stored, for a texture; the caller owns it
// (delete[]). Null when the bitmap has no image.
uint8_t* createOpenGLBitmap(VSTGUI::CBitmap* bitmap);
