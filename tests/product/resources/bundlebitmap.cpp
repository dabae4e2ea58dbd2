#include "bundlebitmap.h"

#include "bundleresources.h"
#include "cbitmap.h"
#include "cbitmapfont.h"

// The toolkit's geometry types share names with the framework's, so the toolkit stays in
// this file of its own.
bool loadBundleBitmap(const std::string& file, int& width, int& height)
{
    const VSTGUI::CResourceLookup previous = VSTGUI::CBitmap::getResourceLookup();
    VSTGUI::CBitmap::setResourceLookup(findBundleResource);
    bool loaded = false;
    {
        VSTGUI::CBitmap bitmap{VSTGUI::CResourceDescription(file.c_str())};
        loaded = bitmap.isLoaded();
        width = int(bitmap.getWidth());
        height = int(bitmap.getHeight());
    }
    VSTGUI::CBitmap::setResourceLookup(previous);
    return loaded;
}

bool analyseBundleFont(const std::string& file, std::vector<int>& widths, int& lineHeight)
{
    const VSTGUI::CResourceLookup previous = VSTGUI::CBitmap::getResourceLookup();
    VSTGUI::CBitmap::setResourceLookup(findBundleResource);
    bool loaded = false;
    {
        CBitmapFont font{VSTGUI::CResourceDescription(file.c_str())};
        loaded = font.isLoaded();
        font.checkBitmap(nullptr);
        widths.clear();
        for (const CBitmapChar& glyph : font.getGlyphs())
            widths.push_back(int(glyph.right - glyph.left));
        lineHeight = int(font.getLineHeight());
    }
    VSTGUI::CBitmap::setResourceLookup(previous);
    return loaded;
}
