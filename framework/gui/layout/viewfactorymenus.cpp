// The menus of the layout.
#include "ceditor.h"

#include "cfilebrowserfiltermenu.h"
#include "cindexedmenu.h"
#include "csearchfieldcontainer.h"
#include "internalparameters.h"
#include "viewattributes.h"
#include "viewtypes.h"

namespace
{
// The menus whose entries run commands (Init, Paste, Load ...).
bool isCommandMenu(int64_t tag)
{
    // Both ends are included. The test relies on the order of the constants, so a new command menu
    // must get a tag between these two to be recognised.
    return tag >= kInternalFile && tag <= kInternalAll;
}
} // namespace

// Returns the toolkit's option menu as constructed, without the alignment, inset and font settings
// given to the others. The four remaining types are held as a CMenu and share the lines at the
// end.
CEditor::CView* CEditor::createMenuView(int64_t type, ezxml_t element, ViewAttributes& attributes,
                                        VSTGUI::CControlListener* listener)
{
    const auto tag = VSTGUI::int32(attributes.tag);
    if (type == kOptionMenuView)
        return new VSTGUI::COptionMenu(attributes.size, listener, tag, attributes.background,
                                       attributes.clicked, attributes.style);
    // Every type that is not handled below leaves here, so the last else of the chain can be
    // reached by kMenuView alone.
    if (type != kMenuView && type != kIndexedMenuView && type != kSearchRecentMenuView &&
        type != kFileBrowserFilterMenuView)
        return nullptr;
    CMenu* menu = nullptr;
    if (type == kIndexedMenuView || type == kFileBrowserFilterMenuView)
    {
        CIndexedMenu* indexed = nullptr;
        if (type == kIndexedMenuView)
            indexed = new CIndexedMenu(attributes.size, listener, tag, attributes.background,
                                       attributes.clicked, attributes.style);
        else
            indexed = new CFileBrowserFilterMenu(attributes.size, listener, tag, attributes.background,
                                                 attributes.clicked, attributes.style);
        // Entries are added while the pointer still has the indexed type, since the shared CMenu
        // pointer is used from then on. An entry without a Value is left out, even if it has a
        // Name; one with a Value but no Name is added.
        for (ezxml_t entry = ezxml_child(element, "Entry"); entry; entry = ezxml_next(entry))
            if (present(entry, "Value"))
                indexed->addIndex(-1, readNumber<float>(entry, "Value", 0), readText(entry, "Name"));
        menu = indexed;
    }
    else if (type == kSearchRecentMenuView)
        menu = new CSearchRecentMenu(attributes.size, listener, tag, attributes.background, attributes.clicked,
                                     attributes.style);
    else
        menu = new CMenu(attributes.size, listener, tag, attributes.background, attributes.clicked,
                         attributes.style);
    menu->setVerticalTextAlign(getVerticalTextAlign(attributes.alignText));
    menu->setInsetRect(attributes.inset);
    // The font is handed over even when it is null, unlike for the buttons, which then take the
    // ordinary font instead.
    menu->setBitmapFont(attributes.bitmapFont);
    // A wheel turn over a command menu would run a command nobody chose.
    if (isCommandMenu(attributes.tag))
        menu->setWheelChoosing(false);
    return menu;
}
