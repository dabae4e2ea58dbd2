#pragma once

#include "cabsrect.h"
#include "coptionmenu.h"

#include <string>

class CBitmapFont;

// The editor's pop-up menu: drawn like the editor's buttons (bitmap, inset, bitmap font), and
// optionally hierarchic, where titles written as paths ("Sort/By Name") make sub-menus. The
// value is one flat number counting every leaf entry of the whole tree, depth first; an entry
// whose sub-menu is a CMenu is no leaf itself, every other entry is, separators included.
class CMenu : public VSTGUI::COptionMenu
{
public:
    CMenu(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
          VSTGUI::CBitmap* background = nullptr, VSTGUI::CBitmap* clicked = nullptr, VSTGUI::int32 style = 0);
    CMenu(const CMenu& other) = default;

    virtual void setIsHierarchic(bool state) { hierarchic = state; }
    virtual bool getIsHierarchic() const { return hierarchic; }
    // The flat leaf number of this menu's current entry, with the entry's path from the top.
    virtual long searchBottomToTop(std::string& path);
    // Adds the leaves that come before this menu in its parents to `leaf`, and their titles
    // before `path`.
    virtual void searchBottomToTopRecursively(std::string& path, long& leaf);
    // Finds leaf `leaf` from the top menu: its path, and it becomes its menu's current entry;
    // with `check`, it gets the check mark as the style says. False when there is no such leaf.
    virtual bool searchTopToBottom(std::string& path, long leaf, bool check);
    virtual bool searchTopToBottomRecursively(std::string& path, long leaf, bool check, long& counter);
    // The number of leaves of this menu and its sub-menus.
    long getLeafCount() const;
    // Takes the check marks off this menu and its sub-menus.
    virtual void uncheckAll();

    using COptionMenu::addEntry;
    // Hierarchic: a path title goes into the sub-menu named by its first part, made when
    // missing, with the rest of the path as its title; a plain title is appended.
    VSTGUI::CMenuItem* addEntry(const char* title, VSTGUI::int32 index = -1,
                                VSTGUI::int32 itemFlags = VSTGUI::CMenuItem::kNoFlags) override;
    VSTGUI::CMenuItem* addEntry(VSTGUI::CMenuItem* item, VSTGUI::int32 index = -1) override;

    virtual void setParentMenu(CMenu* menu) { parentMenu = menu; }
    virtual CMenu* getParentMenu() const { return parentMenu; }
    virtual CMenu* getTopMenu();
    virtual void setInsetRect(CAbsRect margins) { inset = margins; }
    CAbsRect getInsetRect() const { return inset; }
    // Not owned.
    virtual void setBitmapFont(CBitmapFont* font) { bitmapFont = font; }
    CBitmapFont* getBitmapFont() const { return bitmapFont; }
    // 0 middle, 32 top, 64 bottom; bitmap fonts only.
    virtual void setVerticalTextAlign(long align) { verticalAlign = align; }
    long getVerticalTextAlign() const { return verticalAlign; }
    // The wheel steps through the entries unless switched off, as for menus of commands,
    // which a wheel turn must not run.
    void setWheelChoosing(bool state) { wheelChoosing = state; }
    bool getWheelChoosing() const { return wheelChoosing; }
    // The bitmap (the background when null) with the pressed look while the menu is open,
    // then the text as the editor's buttons draw it.
    virtual void drawText(VSTGUI::CDrawContext* context, const char* text, VSTGUI::CBitmap* bitmap);
    using COptionMenu::drawText;

    // Selects leaf round(value) of a top menu and checks it as the style says: Check moves the
    // one mark, MultipleCheck toggles the addressed mark, but only for the user's own choice,
    // so that a value coming back from the plug-in does not flip it again.
    void setValue(float newValue) override;
    float getValue() const override;
    void draw(VSTGUI::CDrawContext* context) override;
    using COptionMenu::onWheel;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance, const VSTGUI::CButtonState& buttons) override;
    // A choice in a CMenu makes the top menu's value its flat leaf number.
    void popupClosed(VSTGUI::COptionMenu* menu, VSTGUI::int32 index) override;
    bool isPressed() const;

    CLASS_METHODS(CMenu, COptionMenu)

protected:
    // The option menu's own adding, with no path splitting.
    VSTGUI::CMenuItem* addPlainEntry(const char* title, VSTGUI::int32 index, VSTGUI::int32 itemFlags);
    // The sub-menu entry titled `title`, made when this menu has none.
    CMenu* subMenuFor(const std::string& title);

    CAbsRect inset;
    CBitmapFont* bitmapFont = nullptr;
    long verticalAlign = 0;
    CMenu* parentMenu = nullptr;
    bool hierarchic = false;
    bool wheelChoosing = true;
    // Set on the top menu while the user's choice is applied.
    bool choosing = false;
};
