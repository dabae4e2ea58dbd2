#pragma once

#include "broadcaster.h"
#include "cdatabrowser.h"

#include <atomic>

class CFileBrowserController;

// The file browser's view: a data browser over its controller. Rebuilds the scan asks for and
// new layouts are carried out when the view idles, on the editor's thread, however many were
// asked for in between.
class CFileBrowser : public VSTGUI::CDataBrowser, public Listener
{
public:
    CFileBrowser(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::IDataBrowser* dataSource,
                 VSTGUI::int32 style = 0, VSTGUI::CCoord scrollbarWidth = 16,
                 VSTGUI::CBitmap* background = nullptr);
    ~CFileBrowser() override;

    virtual CFileBrowserController* getFileBrowserController() const;
    // Any thread.
    virtual void scheduleNewLayout();

    void listen(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f, void* p) override;
    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& update) override;
    void onIdle() override;
    // The filter menus beside it bind to it again.
    bool attached(VSTGUI::CView* parent) override;
    int getLayoutCount() const { return layoutCount; }

    CLASS_METHODS_NOCOPY(CFileBrowser, CDataBrowser)

protected:
    std::atomic<bool> layoutPending{false};
    int layoutCount = 0;
};
