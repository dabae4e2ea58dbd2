// The browsers of the layout.
#include "ceditor.h"

#include "viewattributes.h"

CEditor::CView* CEditor::createBrowserView(int64_t, ezxml_t, ViewAttributes&, VSTGUI::CControlListener*)
{
    return nullptr;
}
