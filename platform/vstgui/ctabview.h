#pragma once

#include "ccontrol.h"
#include "cviewcontainer.h"

#include <string>
#include <vector>

namespace VSTGUI
{
// A container that shows one of its tabs at a time, with a row (or column) of tab buttons
// along one side. The buttons are as large as one half of the tab picture (off above, on
// below); without a picture they take no room and tabs are chosen with selectTab. Views
// added with addView stay on every tab.
class CTabView : public CViewContainer, public CControlListener
{
public:
    enum TabPosition : int32
    {
        kPositionLeft = 0,
        kPositionRight = 1,
        kPositionTop = 2,
        kPositionBottom = 3,
    };

    CTabView(const CRect& size, CFrame* frame, CBitmap* tabBitmap, CBitmap* background = nullptr,
             TabPosition tabPosition = kPositionTop, int32 style = 0);
    ~CTabView() override;

    // Takes over the view's reference; the first tab is selected.
    virtual bool addTab(CView* view, const char* name = nullptr, CBitmap* tabBitmap = nullptr);
    virtual bool removeTab(CView* view);
    virtual bool removeAllTabs();
    virtual bool selectTab(int32 index);
    int32 getCurrentSelectedTabIndex() const { return currentTab; }
    int32 getNbTabs() const { return int32(tabs.size()); }
    CView* getTabView(int32 index) const;
    TabPosition getTabPosition() const { return tabPosition; }
    int32 getStyle() const { return style; }
    // The area the tabs' views take, in the tab view's own coordinates.
    CRect& getTabViewSize(CRect& rect) const;

    void valueChanged(CControl* control) override;

    CLASS_METHODS_NOCOPY(CTabView, CViewContainer)
    CBaseObject* newCopy() const override { return nullptr; }

protected:
    struct Tab
    {
        CView* view;
        CControl* button;
        std::string name;
    };
    void layoutButtons();

    std::vector<Tab> tabs;
    CBitmap* tabBitmap = nullptr;
    TabPosition tabPosition;
    int32 style;
    CRect tabSize;
    int32 currentTab = -1;
};
} // namespace VSTGUI
