#include "ctabview.h"

#include "cbitmap.h"
#include "cdrawcontext.h"

#include <algorithm>

namespace VSTGUI
{
namespace
{
// A tab's button: its value is 1 while its tab shows; a click asks for the tab.
class CTabButton : public CControl
{
public:
    CTabButton(const CRect& size, CControlListener* listener, int32 tag, CBitmap* bitmap)
        : CControl(size, listener, tag, bitmap)
    {
    }

    void draw(CDrawContext* context) override
    {
        if (background)
            background->draw(context, size, CPoint(0, value > 0.5f ? background->getHeight() / 2 : 0));
        setDirty(false);
    }

    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override
    {
        if (!buttons.isLeftButton())
            return kMouseEventNotHandled;
        value = 1;
        valueChanged();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

    CLASS_METHODS(CTabButton, CControl)
};
} // namespace

CTabView::CTabView(const CRect& size, CFrame* frame, CBitmap* bitmap, CBitmap* background,
                   TabPosition position, int32 style)
    : CViewContainer(size, frame, background), tabBitmap(bitmap), tabPosition(position), style(style)
{
    if (tabBitmap)
    {
        tabBitmap->remember();
        tabSize = CRect(0, 0, tabBitmap->getWidth(), tabBitmap->getHeight() / 2);
    }
}

CTabView::~CTabView()
{
    removeAllTabs();
    if (tabBitmap)
        tabBitmap->forget();
}

CRect& CTabView::getTabViewSize(CRect& rect) const
{
    rect = CRect(0, 0, size.getWidth(), size.getHeight());
    switch (tabPosition)
    {
    case kPositionLeft:
        rect.left += tabSize.getWidth();
        break;
    case kPositionRight:
        rect.right -= tabSize.getWidth();
        break;
    case kPositionTop:
        rect.top += tabSize.getHeight();
        break;
    case kPositionBottom:
        rect.bottom -= tabSize.getHeight();
        break;
    }
    return rect;
}

CView* CTabView::getTabView(int32 index) const
{
    if (index < 0 || index >= getNbTabs())
        return nullptr;
    return tabs[size_t(index)].view;
}

void CTabView::layoutButtons()
{
    const bool vertical = tabPosition == kPositionLeft || tabPosition == kPositionRight;
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        CRect r = tabSize;
        if (vertical)
            r.offset(tabPosition == kPositionLeft ? 0 : size.getWidth() - tabSize.getWidth(),
                     CCoord(i) * tabSize.getHeight());
        else
            r.offset(CCoord(i) * tabSize.getWidth(),
                     tabPosition == kPositionTop ? 0 : size.getHeight() - tabSize.getHeight());
        tabs[i].button->setViewSize(r, false);
        tabs[i].button->setMouseableArea(r);
        tabs[i].button->setTag(int32(i));
    }
}

bool CTabView::addTab(CView* view, const char* name, CBitmap* bitmap)
{
    if (!view || view->getParentView())
        return false;
    CRect area;
    getTabViewSize(area);
    view->setViewSize(area, false);
    view->setMouseableArea(area);
    auto* button = new CTabButton(CRect(), this, getNbTabs(), bitmap ? bitmap : tabBitmap);
    tabs.push_back({view, button, name ? name : ""});
    CViewContainer::addView(button);
    layoutButtons();
    if (currentTab < 0)
        selectTab(0);
    return true;
}

bool CTabView::removeTab(CView* view)
{
    auto found = std::find_if(tabs.begin(), tabs.end(), [view](const Tab& tab) { return tab.view == view; });
    if (found == tabs.end())
        return false;
    const int32 index = int32(found - tabs.begin());
    if (isChild(view))
        CViewContainer::removeView(view, false);
    CViewContainer::removeView(found->button, true);
    view->forget();
    tabs.erase(found);
    layoutButtons();
    if (index == currentTab)
    {
        currentTab = -1;
        selectTab(std::min(index, getNbTabs() - 1));
    }
    else if (index < currentTab)
        --currentTab;
    return true;
}

bool CTabView::removeAllTabs()
{
    while (!tabs.empty())
    {
        currentTab = -1;
        removeTab(tabs.back().view);
    }
    currentTab = -1;
    return true;
}

bool CTabView::selectTab(int32 index)
{
    if (index < 0 || index >= getNbTabs())
        return false;
    if (index == currentTab)
        return true;
    if (CView* old = getTabView(currentTab); old && isChild(old))
        CViewContainer::removeView(old, false);
    currentTab = index;
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        tabs[i].button->setValue(int32(i) == index ? 1.f : 0.f);
        tabs[i].button->invalid();
    }
    CViewContainer::addView(tabs[size_t(index)].view, children.empty() ? nullptr : children.front());
    invalid();
    return true;
}

void CTabView::valueChanged(CControl* control)
{
    selectTab(control->getTag());
}
} // namespace VSTGUI
