// The shape displays, graphical editors and the keyboard of the layout.
#include "ceditor.h"

#include "viewattributes.h"

CEditor::CView* CEditor::createGraphicView(int64_t, ezxml_t, ViewAttributes&, VSTGUI::CControlListener*)
{
    return nullptr;
}
