/*
 * Finds the editor behind a view or a listener by a runtime cast, answering null for no match.
 */
#include "editorservices.h"

#include "ccontrol.h"
#include "cframe.h"
#include "cview.h"

EditorServices* EditorServices::of(const VSTGUI::CView* view)
{
    return view ? dynamic_cast<EditorServices*>(view->getEditor()) : nullptr;
}

EditorServices* EditorServices::ofListener(VSTGUI::CControlListener* listener)
{
    return dynamic_cast<EditorServices*>(listener);
}
