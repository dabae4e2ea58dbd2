// The tables and the search field of the layout.
#include "ceditor.h"

#include "viewattributes.h"

CEditor::CView* CEditor::createTableView(int64_t, ezxml_t, ViewAttributes&, VSTGUI::CControlListener*)
{
    return nullptr;
}
