// The art's manifest: the bitmaps make-editor-art drew, their sizes, frames and margins.
#include "layout.h"

#include <cstdio>
#include <fstream>

namespace
{
// The map serves lookups by name but sorts its keys, so the manifest's own order is kept in the
// vector beside it.
std::map<std::string, Art> gArt;
std::vector<std::string> gArtOrder;
} // namespace

// Fails on a file that does not open, on the first malformed line and on a manifest without
// entries. Blank lines and lines starting with # are skipped.
bool readManifest(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        Art art;
        int tiled = 0;
        fields >> name >> art.file >> art.width >> art.height >> art.frames >> tiled >> art.margins[0] >>
            art.margins[1] >> art.margins[2] >> art.margins[3];
        // Refusing a frame count below 1 here is what lets frameHeight divide without a check.
        if (!fields || art.frames < 1 || art.width <= 0 || art.height <= 0)
            return false;
        art.tiled = tiled != 0;
        // Glyph sheets end with their glyph widths.
        std::string widths;
        art.font = bool(fields >> widths) && !widths.empty();
        gArt[name] = art;
        gArtOrder.push_back(name);
    }
    return !gArt.empty();
}

const std::vector<std::string>& artOrder()
{
    return gArtOrder;
}

const Art& art(const std::string& name)
{
    static const Art none;
    auto found = gArt.find(name);
    if (found == gArt.end())
    {
        // Returning an empty Art instead of stopping lets one run report several missing bitmaps.
        // Its frame count of 1 keeps frameHeight at 0 / 1, and gFailed keeps the output from being
        // written.
        std::fprintf(stderr, "make-editor-layout: the art has no bitmap \"%s\"\n", name.c_str());
        gFailed = true;
        return none;
    }
    return found->second;
}

int frameHeight(const std::string& name)
{
    const Art& a = art(name);
    return a.height / a.frames;
}
