#pragma once

#include "broadcaster.h"
#include "cbuttons.h"
#include "ccontainer.h"
#include "cedit.h"
#include "cmenu.h"

// Sent with the search text as the pointer argument whenever a search field's text changes.
extern const char kExecuteSearch[];

// The text of a search field.
class CSearchEdit : public CEdit
{
public:
    using CEdit::CEdit;
    CLASS_METHODS(CSearchEdit, CEdit)
};

// The menu of a search field's recent searches; the editor never fills it.
class CSearchRecentMenu : public CMenu
{
public:
    using CMenu::CMenu;
    CLASS_METHODS(CSearchRecentMenu, CMenu)
};

// Empties a search field; shown only while there is a text.
class CSearchClearButton : public VSTGUI::CKickButton
{
public:
    using CKickButton::CKickButton;
    CLASS_METHODS(CSearchClearButton, CKickButton)
};

// Makes a search field of the text, recent-search menu and clear button placed in it (known
// by their tags) and tells every listening view beside it, under its parent container, the
// search text whenever it changes.
class CSearchFieldContainer : public CContainer, public VSTGUI::CControlListener, public Broadcaster
{
public:
    static constexpr int64_t kMaxRecentSearches = 10;

    CSearchFieldContainer(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);
    CSearchFieldContainer(const CSearchFieldContainer& other);
    ~CSearchFieldContainer() override;

    bool addView(VSTGUI::CView* view) override;
    bool addView(VSTGUI::CView* view, const VSTGUI::CRect& mouseableArea, bool mouseEnabled = true) override;
    bool addView(VSTGUI::CView* view, VSTGUI::CView* before) override;
    void valueChanged(VSTGUI::CControl* control) override;
    virtual void setListenerForView(VSTGUI::CView* view);
    virtual void findSearchReceiver(VSTGUI::CViewContainer* container);
    bool removed(VSTGUI::CView* parent) override;

    VSTGUI::COptionMenu* getRecentMenu() const { return recentMenu; }
    CEdit* getSearchEdit() const { return searchEdit; }
    VSTGUI::CKickButton* getClearButton() const { return clearButton; }
    size_t getReceiverCount() const { return listeners.size(); }

    CLASS_METHODS_NOCOPY(CSearchFieldContainer, CContainer)
    VSTGUI::CBaseObject* newCopy() const override { return new CSearchFieldContainer(*this); }

private:
    VSTGUI::COptionMenu* recentMenu = nullptr;
    CEdit* searchEdit = nullptr;
    VSTGUI::CKickButton* clearButton = nullptr;
    int64_t maxRecentSearches = kMaxRecentSearches;
};
