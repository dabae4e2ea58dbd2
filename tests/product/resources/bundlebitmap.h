#pragma once

#include <string>
#include <vector>

// Decodes a compiled-in picture the way the editor's bitmaps find it (the toolkit's lookup
// over the product's resources) and gives its size; false when it does not load.
bool loadBundleBitmap(const std::string& file, int& width, int& height);

// Reads a compiled-in glyph sheet as the editor's bitmap fonts do: the widths of the glyphs
// found and the line height; false when it does not load.
bool analyseBundleFont(const std::string& file, std::vector<int>& widths, int& lineHeight);
