/*
 * Ties a data browser view to its controller: a search message becomes a filter call, and idle
 * time carries out the work that was put off. scheduleNewLayout only raises an atomic flag, which
 * onIdle takes down and turns into a layout and a redraw. The controller is the view's data
 * source, found by a cast at each use, so with another kind of data source the search and the due
 * rebuilds are simply passed over.
 */
#include "cfilebrowser.h"

#include "cdrawcontext.h"
#include "cfilebrowsercontroller.h"
#include "cfilebrowserfiltermenu.h"
#include "csearchfieldcontainer.h"
#include "cviewcontainer.h"


CFileBrowser::CFileBrowser(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::IDataBrowser* dataSource,
                           VSTGUI::int32 style, VSTGUI::CCoord scrollbarWidth, VSTGUI::CBitmap* background)
    : CDataBrowser(size, frame, dataSource, style, scrollbarWidth, background)
{
    setWantsIdle(true);
}

CFileBrowser::~CFileBrowser()
{
    if (CFileBrowserController* controller = getFileBrowserController())
        controller->setParent(nullptr);
}

CFileBrowserController* CFileBrowser::getFileBrowserController() const
{
    return dynamic_cast<CFileBrowserController*>(getDataSource());
}

void CFileBrowser::scheduleNewLayout()
{
    // Only the flag: the scan's thread may ask.
    layoutPending.store(true, std::memory_order_release);
}

void CFileBrowser::listen(Broadcaster*, const char* message, int32_t, int32_t, float, void* p)
{
    CFileBrowserController* controller = getFileBrowserController();
    if (!controller || message != kExecuteSearch)
        return;
    // A message without text filters by the empty string, so filter() gets no null.
    controller->filter(p ? static_cast<const char*>(p) : "");
}

void CFileBrowser::onIdle()
{
    if (CFileBrowserController* controller = getFileBrowserController())
    {
        // Both come before the flag is read, so a layout they schedule is done in this same idle
        // call.
        controller->applyDueRebuild();
        controller->applyDueRename();
    }
    // Reads and clears in one step: ten requests since the last idle call make one layout, and a
    // request arriving after this waits for the next.
    if (layoutPending.exchange(false, std::memory_order_acq_rel))
    {
        ++layoutCount;
        recalculateLayout(false);
        invalid();
    }
}

void CFileBrowser::drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& update)
{
    // Rows scrolled out of view never draw over the neighbours.
    context->pushClipRect(getViewSize());
    CDataBrowser::drawRect(context, update);
    context->popClipRect();
}

bool CFileBrowser::attached(VSTGUI::CView* parent)
{
    if (auto* container = dynamic_cast<VSTGUI::CViewContainer*>(parent))
        for (VSTGUI::CView* child : container->getChildren())
            if (auto* menu = dynamic_cast<CFileBrowserFilterMenu*>(child))
                menu->attached(parent);
    return CDataBrowser::attached(parent);
}
