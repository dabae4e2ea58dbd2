// The menus of the layout.
#include "ceditor.h"

#include "viewattributes.h"

CEditor::CView* CEditor::createMenuView(int64_t, ezxml_t, ViewAttributes&, VSTGUI::CControlListener*)
{
    return nullptr;
}
