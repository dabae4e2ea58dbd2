/*
 * Loads the bitmaps and bitmap fonts a layout lists and hands them out by name. The entries are
 * read first; InitBitmapFonts then has the fonts among them scan their sheets, which they need
 * before their text is measured or drawn. One mutex guards the map through reading, lookup and
 * font scanning.
 */
#include "cbitmapmanager.h"

#include "cbitmapfont.h"

#include "cbitmap.h"
#include "cfontdesc.h"
#include "ctiledbitmap.h"
#include "debugout.h"
#include "xmlhelpers.h"

CBitmapManager::~CBitmapManager()
{
    // A view that still holds one of them keeps it alive past the registry.
    for (auto& [name, bitmap] : bitmaps)
        bitmap->forget();
    bitmaps.clear();
}

void CBitmapManager::readXMLBitmaps(ezxml_t root)
{
    // The lock is left to readBitmaps: the mutex is not recursive, so taking it here as well would
    // block.
    if (ezxml_t element = XMLGetChild(root, "Bitmaps"))
        readBitmaps(element);
}

void CBitmapManager::readBitmaps(ezxml_t element)
{
    const std::scoped_lock guard(lock);
    for (ezxml_t child = XMLGetFirstChild(element); child; child = XMLGetNextChild(child))
    {
        bool isFont = false;
        XMLGetBoolProp(child, "IsFont", isFont);
        std::string file;
        int64_t id = 0;
        const bool hasFile = XMLGetStringProp(child, "File", file);
        // The number is read only when there is no File, so File wins if an entry has both.
        const bool hasID = !hasFile && XMLGetLongProp(child, "ID", id);
        std::string name;
        if (!XMLGetStringProp(child, "Name", name) || name.empty() || (!hasFile && !hasID))
        {
            DebugOut("Bitmaps: an entry without a name or without a file or number is skipped\n");
            continue;
        }
        // Checked before anything is loaded, so a repeated name costs nothing, pointers already
        // handed out stay good, and the emplace calls below always insert.
        if (bitmaps.count(name))
            continue;
        const VSTGUI::CResourceDescription description =
            hasFile ? VSTGUI::CResourceDescription(file.c_str()) : VSTGUI::CResourceDescription(int32_t(id));
        if (isFont)
        {
            auto* font = new CBitmapFont(description);
            if (!font->isLoaded())
            {
                DebugOut("Bitmaps: the font \"%s\" did not load\n", name.c_str());
                // Gives back the reference from creation, the only one so far.
                font->forget();
                continue;
            }
            // Text beyond the sheet (bytes from 0x80 on) is drawn in this font and colour.
            FontDescription fallback;
            VSTGUI::CColor colour = VSTGUI::kWhiteCColor;
            if (XMLGetFont(child, fallback, colour))
            {
                auto* desc = new VSTGUI::CFontDesc(fallback.name.c_str(), fallback.size, fallback.style);
                font->setFont(desc, colour);
                // setFont took its own reference, so the one from creation is returned here.
                desc->forget();
            }
            // The reference from creation passes to the map, and the destructor gives it back.
            bitmaps.emplace(name, font);
            continue;
        }
        auto* bitmap = new CTiledBitmap(description);
        bool tile = false;
        if (XMLGetBoolProp(child, "Tile", tile))
        {
            bitmap->setTiled(tile);
            // Margins are read only for a tiled bitmap; without Tile it draws as a plain picture.
            if (tile)
            {
                CAbsRect margins;
                XMLGetAbsRectProp(child, "TileRect", margins);
                bitmap->setTileRect(margins);
            }
        }
        if (!bitmap->isLoaded())
        {
            DebugOut("Bitmaps: \"%s\" did not load\n", name.c_str());
            bitmap->forget();
            continue;
        }
        bitmaps.emplace(name, bitmap);
    }
}

VSTGUI::CBitmap* CBitmapManager::getBitmap(const std::string& name)
{
    const std::scoped_lock guard(lock);
    auto found = bitmaps.find(name);
    // An unknown name gives null. No reference is added for the caller, so whoever keeps the
    // bitmap beyond the registry must take one.
    return found == bitmaps.end() ? nullptr : found->second;
}

void CBitmapManager::InitBitmapFonts(VSTGUI::CFrame* frame)
{
    const std::scoped_lock guard(lock);
    // The type test is what makes the cast below valid, since the map also holds tiled bitmaps.
    // The lock is held throughout, so checkBitmap must not call back into the manager.
    for (auto& [name, bitmap] : bitmaps)
        if (bitmap->isTypeOf("CBitmapFont"))
            static_cast<CBitmapFont*>(bitmap)->checkBitmap(frame);
}
