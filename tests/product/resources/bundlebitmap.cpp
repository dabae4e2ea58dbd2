#include "bundlebitmap.h"

#include "bundleresources.h"
#include "cbitmap.h"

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
