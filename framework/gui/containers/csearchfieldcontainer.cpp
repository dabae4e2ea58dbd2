#include "csearchfieldcontainer.h"

#include "internalparameterindex.h"
#include "stringutilities.h"

#include <string>

const char kExecuteSearch[] = "Execute Search";

CSearchFieldContainer::CSearchFieldContainer(const VSTGUI::CRect& size, VSTGUI::CFrame* frame,
                                             VSTGUI::CBitmap* background)
    : CContainer(size, frame, background)
{
}

CSearchFieldContainer::CSearchFieldContainer(const CSearchFieldContainer& other)
    : CContainer(static_cast<const VSTGUI::CViewContainer&>(other)), VSTGUI::CControlListener(other),
      Broadcaster(other), maxRecentSearches(other.maxRecentSearches)
{
    // The copied children are this container's own; their roles are found again.
    for (VSTGUI::int32 i = 0; i < getNbViews(); ++i)
        setListenerForView(getView(i));
}

CSearchFieldContainer::~CSearchFieldContainer()
{
    // The children outlive this part of the container, and must not report to it.
    for (VSTGUI::int32 i = 0; i < getNbViews(); ++i)
        if (VSTGUI::CView* view = getView(i); view && view->isTypeOf("CControl"))
            if (auto* control = static_cast<VSTGUI::CControl*>(view); control->getListener() == this)
                control->setListener(nullptr);
}

bool CSearchFieldContainer::addView(VSTGUI::CView* view)
{
    const bool added = CContainer::addView(view);
    setListenerForView(view);
    return added;
}

bool CSearchFieldContainer::addView(VSTGUI::CView* view, const VSTGUI::CRect& mouseableArea, bool mouseEnabled)
{
    const bool added = CContainer::addView(view, mouseableArea, mouseEnabled);
    setListenerForView(view);
    return added;
}

bool CSearchFieldContainer::addView(VSTGUI::CView* view, VSTGUI::CView* before)
{
    const bool added = CContainer::addView(view, before);
    setListenerForView(view);
    return added;
}

void CSearchFieldContainer::setListenerForView(VSTGUI::CView* view)
{
    if (!view || !view->isTypeOf("CControl"))
        return;
    auto* control = static_cast<VSTGUI::CControl*>(view);
    control->setListener(this);
    switch (control->getTag())
    {
    case kInternalSearchClear:
        if (control->isTypeOf("CKickButton"))
        {
            clearButton = static_cast<VSTGUI::CKickButton*>(control);
            clearButton->setVisible(false);
        }
        break;
    case kInternalSearchRecent:
        if (control->isTypeOf("COptionMenu") && control != recentMenu)
        {
            recentMenu = static_cast<VSTGUI::COptionMenu*>(control);
            recentMenu->removeAllEntry();
            recentMenu->addEntry("Recent Searches", 0, VSTGUI::CMenuItem::kDisabled);
        }
        break;
    case kInternalSearchEdit:
        if (control->isTypeOf("CEdit"))
        {
            searchEdit = static_cast<CEdit*>(control);
            searchEdit->setStringConvert(CTextEditBC::SimpleConvert(nullptr));
            searchEdit->setStringConvert(CTextEditBC::Convert(nullptr), nullptr);
        }
        break;
    default:
        break;
    }
}

void CSearchFieldContainer::findSearchReceiver(VSTGUI::CViewContainer* container)
{
    if (!container)
        return;
    for (VSTGUI::int32 i = 0; i < container->getNbViews(); ++i)
    {
        VSTGUI::CView* view = container->getView(i);
        if (auto* receiver = dynamic_cast<Listener*>(view))
            addListener(receiver);
        if (view && view->isTypeOf("CViewContainer"))
            findSearchReceiver(static_cast<VSTGUI::CViewContainer*>(view));
    }
}

bool CSearchFieldContainer::removed(VSTGUI::CView* parent)
{
    // The receivers were found in the tree being left.
    listeners.clear();
    return CContainer::removed(parent);
}

void CSearchFieldContainer::valueChanged(VSTGUI::CControl* control)
{
    if (listeners.empty())
        findSearchReceiver(dynamic_cast<VSTGUI::CViewContainer*>(getParentView()));
    if (!searchEdit || !control)
        return;
    switch (control->getTag())
    {
    case kInternalSearchRecent:
        // The title entry is no search.
        if (recentMenu && recentMenu->getCurrentIndex() > 0 && recentMenu->getCurrent())
        {
            searchEdit->setText(recentMenu->getCurrent()->getTitle());
            searchEdit->invalid();
        }
        break;
    case kInternalSearchClear:
        searchEdit->setText("");
        searchEdit->invalid();
        break;
    case kInternalSearchEdit:
        if (recentMenu)
        {
            const std::string text = searchEdit->getText();
            for (VSTGUI::int32 i = 1; i < recentMenu->getNbEntries(); ++i)
                if (stringCaseCompare(recentMenu->getEntry(i)->getTitle(), text) == 0)
                {
                    recentMenu->removeEntry(i);
                    break;
                }
            if (!text.empty())
                recentMenu->addEntry(text.c_str(), 1);
            if (recentMenu->getNbEntries() > maxRecentSearches + 1)
                recentMenu->removeEntry(VSTGUI::int32(maxRecentSearches + 1));
        }
        break;
    default:
        break;
    }
    if (clearButton)
    {
        if (searchEdit->getText()[0])
            clearButton->setVisible(true);
        else
        {
            clearButton->setVisible(false);
            invalidRect(clearButton->getViewSize());
        }
    }
    const std::string text = searchEdit->getText();
    broadcast(kExecuteSearch, 0, 0, 0, const_cast<char*>(text.c_str()));
}
