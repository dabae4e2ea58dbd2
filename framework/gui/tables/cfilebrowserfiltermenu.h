#pragma once

#include "cindexedmenu.h"

class CodecManager;

// A menu beside a file browser that switches the library's codecs on and off: "Show All",
// then one checkable entry per codec that can be switched off. It binds itself to the first
// file browser among its siblings when attached.
class CFileBrowserFilterMenu : public CIndexedMenu
{
public:
    using CIndexedMenu::CIndexedMenu;

    virtual void fillMenu(CodecManager* manager);
    // Applies the menu's choice to the codecs: "Show All" checks every entry first.
    void applyFilter(CodecManager* manager);

    bool attached(VSTGUI::CView* parent) override;
    void draw(VSTGUI::CDrawContext* context) override;
    // What the menu shows for its check marks.
    std::string getFilterText() const;

    CLASS_METHODS(CFileBrowserFilterMenu, CIndexedMenu)
};
