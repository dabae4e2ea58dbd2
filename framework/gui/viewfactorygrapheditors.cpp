// The envelope and step-sequencer editors of the layout.
#include "ceditor.h"

#include "viewattributes.h"

CEditor::CView* CEditor::createGraphicEditorView(int64_t, ezxml_t, ViewAttributes&, VSTGUI::CControlListener*)
{
    return nullptr;
}
