#pragma once
// Legibility of text on screen: the contrast ratio of two colours (1 to 21), and the strongest
// contrast a picture's pixels reach against the colour most of them share.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace gui_test
{
// Relative luminance of a 0xRRGGBB colour.
inline double luminance(uint32_t rgb)
{
    auto channel = [](uint32_t value)
    {
        const double c = double(value & 0xff) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

inline double contrastRatio(uint32_t a, uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels have: a text's background.
inline uint32_t commonest(const std::vector<uint32_t>& pixels)
{
    std::map<uint32_t, int> counts;
    for (uint32_t pixel : pixels)
        ++counts[pixel & 0xffffff];
    uint32_t best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most)
            most = count, best = colour;
    return best;
}

// The strongest contrast of any pixel against the background: a text's own colour reaches it
// at the cores of its strokes.
inline double strongestContrast(const std::vector<uint32_t>& pixels)
{
    const uint32_t background = commonest(pixels);
    double best = 1;
    for (uint32_t pixel : pixels)
        best = std::max(best, contrastRatio(pixel & 0xffffff, background));
    return best;
}
} // namespace gui_test
