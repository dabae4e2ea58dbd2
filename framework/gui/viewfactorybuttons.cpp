// The buttons of the layout.
#include "ceditor.h"

#include "viewattributes.h"

CEditor::CView* CEditor::createButtonView(int64_t, ezxml_t, ViewAttributes&, VSTGUI::CControlListener*)
{
    return nullptr;
}
