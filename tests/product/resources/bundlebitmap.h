#pragma once

#include <string>

// Decodes a compiled-in picture the way the editor's bitmaps find it (the toolkit's lookup
// over the product's resources) and gives its size; false when it does not load.
bool loadBundleBitmap(const std::string& file, int& width, int& height);
