// The knobs and sliders of the layout.
#include "ceditor.h"

#include "viewattributes.h"

CEditor::CView* CEditor::createKnobView(int64_t, ezxml_t, ViewAttributes&, VSTGUI::CControlListener*)
{
    return nullptr;
}
