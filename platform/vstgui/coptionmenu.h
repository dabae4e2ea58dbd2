#pragma once

#include "cparamdisplay.h"

#include <functional>
#include <string>
#include <vector>

namespace VSTGUI
{
class COptionMenu;

// One entry of a menu: a title with flags, and optionally a sub-menu it holds a reference to.
class CMenuItem : public CBaseObject
{
public:
    enum Flags : int32
    {
        kNoFlags = 0,
        kDisabled = 1 << 0,
        kTitle = 1 << 1,
        kChecked = 1 << 2,
        kSeparator = 1 << 3,
    };

    explicit CMenuItem(const char* title, COptionMenu* submenu = nullptr, int32 flags = kNoFlags);
    CMenuItem(const char* title, int32 flags);
    CMenuItem(const CMenuItem& other);
    ~CMenuItem() override;

    void setTitle(const char* newTitle) { title = newTitle ? newTitle : ""; }
    const char* getTitle() const { return title.c_str(); }
    void setSubmenu(COptionMenu* menu);
    COptionMenu* getSubmenu() const { return submenu; }
    void setChecked(bool state) { setFlag(kChecked, state); }
    void setEnabled(bool state) { setFlag(kDisabled, !state); }
    void setIsTitle(bool state) { setFlag(kTitle, state); }
    void setIsSeparator(bool state) { setFlag(kSeparator, state); }
    bool isChecked() const { return flags & kChecked; }
    bool isEnabled() const { return !(flags & kDisabled); }
    bool isTitle() const { return flags & kTitle; }
    bool isSeparator() const { return flags & kSeparator; }
    int32 getFlags() const { return flags; }
    // The shortcut shown beside the title: a key's text and MODIFIER_ bits.
    void setKey(const char* keyCode, int32 keyModifiers = 0);
    const char* getKeycode() const { return keycode.c_str(); }
    int32 getKeyModifiers() const { return keyModifiers; }
    // "Ctrl+Shift+C" and the like; empty without a key.
    std::string getKeyText() const;

    CLASS_METHODS(CMenuItem, CBaseObject)

private:
    void setFlag(int32 flag, bool state) { flags = state ? (flags | flag) : (flags & ~flag); }

    std::string title;
    std::string keycode;
    int32 keyModifiers = 0;
    COptionMenu* submenu = nullptr;
    int32 flags;
};

// A pop-up menu whose value is the index of the chosen entry. A click opens the menu drawn in
// the frame above every view; choosing an entry sets the value of the menu it belongs to and
// reports the change; closing it without a choice reports nothing.
class COptionMenu : public CParamDisplay
{
public:
    // Answers the chosen menu (this one or one of its sub-menus) and entry, or false when the
    // menu was closed without a choice. Installed by tests in place of the drawn pop-up.
    using Chooser = std::function<bool(COptionMenu* menu, COptionMenu*& chosenMenu, int32& chosenIndex)>;
    static void setChooser(Chooser chooser);

    COptionMenu(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background = nullptr,
                CBitmap* backgroundWhenClicked = nullptr, int32 style = 0);
    COptionMenu();
    COptionMenu(const COptionMenu& other);
    ~COptionMenu() override;

    // Takes over the item's reference; index -1 appends. The maximum follows the entry count.
    virtual CMenuItem* addEntry(CMenuItem* item, int32 index = -1);
    // The title "-" makes a separator.
    virtual CMenuItem* addEntry(const char* title, int32 index = -1, int32 itemFlags = CMenuItem::kNoFlags);
    virtual CMenuItem* addEntry(COptionMenu* submenu, const char* title);
    virtual CMenuItem* addSeparator(int32 index = -1);
    virtual bool removeEntry(int32 index);
    virtual bool removeAllEntry();
    int32 getNbEntries() const { return int32(items.size()); }
    CMenuItem* getEntry(int32 index) const;
    CMenuItem* getCurrent() const { return getEntry(getCurrentIndex()); }
    int32 getCurrentIndex(bool countSeparator = true) const;
    virtual bool setCurrent(int32 index, bool countSeparator = true);
    // Index -1 takes the check mark off every entry.
    virtual bool checkEntry(int32 index, bool state);
    // Index -1 leaves no entry checked.
    virtual bool checkEntryAlone(int32 index);
    bool isCheckEntry(int32 index) const;
    const std::vector<CMenuItem*>& getItems() const { return items; }

    // The menu and entry of the last choice.
    int32 getLastResult() const { return lastResult; }
    COptionMenu* getLastItemMenu(int32& index) const;
    CBitmap* getBackgroundWhenClicked() const { return backgroundWhenClicked; }

    // Opens the menu over the frame and answers at once, true when it opened (with a chooser
    // installed: when the chooser chose). The frame's events, idle views and timers go on as
    // ever meanwhile; the menu takes every press and key until an entry is chosen or it is
    // dismissed, the choice is reported then, and the closed handler hears last.
    virtual bool popup();
    // Called once when the open pop-up closes, with whether an entry was chosen; for callers
    // that act after the menu, such as those that take a context menu away again.
    void setPopupClosedHandler(std::function<void(bool chosen)> handler);
    // Where an entry of the open pop-up lies, in frame coordinates, as its list is scrolled
    // now; empty when none is open.
    CRect getPopupEntryRect(int32 index) const;
    bool isPopupOpen() const { return popupOpen; }
    // Ends an open pop-up, with a choice or (menu null) without: popupClosed, then the closed
    // handler.
    void endPopup(COptionMenu* menu, int32 index);
    // Takes the pop-up away and applies the choice, when there is one.
    virtual void popupClosed(COptionMenu* menu, int32 index);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // The open pop-up's keys: arrows, Return and Escape.
    int32 onKeyDown(VstKeyCode& keyCode) override;
    // One entry up or down, skipping separators and disabled entries.
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    bool removed(CView* parent) override;

    CLASS_METHODS(COptionMenu, CParamDisplay)

protected:
    void updateMax();

    std::vector<CMenuItem*> items;
    CBitmap* backgroundWhenClicked = nullptr;
    COptionMenu* lastMenu = nullptr;
    int32 lastResult = -1;
    bool popupOpen = false;
    bool chosenInPopup = false;
    class CMenuPopupView* popupView = nullptr;
    std::function<void(bool)> closedHandler;

    friend class CMenuPopupView;
};
} // namespace VSTGUI
