// The visibility switch and the splash container of the layout.
#include "ceditor.h"

#include "viewattributes.h"

CEditor::CView* CEditor::createPageView(int64_t, ezxml_t, ViewAttributes&, VSTGUI::CControlListener*)
{
    return nullptr;
}
