/*
 * Every event the window receives passes through here on its way to the toolkit's frame, and the
 * control it concerns is reported to the editor's parameter display. Mouse-down closes the open
 * inline field and reports before the base class acts; releases, moves, wheel turns and keys are
 * handled by the base class first and reported after. Drags go to the views first, and what they
 * decline is tried as a drop of files or programs on the whole window. The editor is looked up
 * anew for each event, and without one the editor's part of the work is skipped.
 */
#include "ceditorframe.h"

#include "cdragcontainer.h"
#include "cedit.h"
#include "ceditor.h"
#include "clipboard.h"
#include "internalparameters.h"
#include "plugin.h"

#include <vector>

using VSTGUI::CButtonState;
using VSTGUI::CMouseEventResult;
using VSTGUI::CView;

CEditorFrame::CEditorFrame(const VSTGUI::CRect& size, void* systemWindow, VSTGUI::VSTGUIEditorInterface* editor)
    : CFrame(size, systemWindow, editor)
{
}

CEditorFrame::~CEditorFrame() = default;

// Null when the frame's editor is not a CEditor, so callers test the result before using it.
CEditor* CEditorFrame::owner() const
{
    return dynamic_cast<CEditor*>(getEditor());
}

CMouseEventResult CEditorFrame::onMouseDown(VSTGUI::CPoint& where, const CButtonState& buttons)
{
    // A click into the open field places its caret; any other click closes the field.
    if (CEditor* editor = owner(); editor && !hitsInlineEdit(where))
        editor->hideControlEdit();
    showParameterDisplay(where, buttons);
    return CFrame::onMouseDown(where, buttons);
}

bool CEditorFrame::hitsInlineEdit(const VSTGUI::CPoint& where) const
{
    CEditor* editor = owner();
    CView* edit = editor ? editor->getInlineEdit() : nullptr;
    // A field left by Escape takes no more clicks: the click closes it and reaches the control.
    if (!edit || !edit->isAttached() || !editor->getInlineEdit()->isEditing())
        return false;
    // frameToLocal changes the point it is given, so it works on a copy and the caller's point
    // stays in frame coordinates.
    VSTGUI::CPoint local = where;
    edit->frameToLocal(local);
    return edit->getViewSize().pointInside(local);
}

CMouseEventResult CEditorFrame::onMouseUp(VSTGUI::CPoint& where, const CButtonState& buttons)
{
    // The base class's answer is kept and returned unchanged, so the display never alters how the
    // event is reported as handled.
    const CMouseEventResult result = CFrame::onMouseUp(where, buttons);
    showParameterDisplay(where, buttons);
    return result;
}

CMouseEventResult CEditorFrame::onMouseMoved(VSTGUI::CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CFrame::onMouseMoved(where, buttons);
    showParameterDisplay(where, buttons);
    return result;
}

bool CEditorFrame::onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                           const CButtonState& buttons)
{
    const bool result = CFrame::onWheel(where, axis, distance, buttons);
    // The wheel's point is const while showParameterDisplay takes a changeable one, hence the
    // copy.
    VSTGUI::CPoint copy = where;
    showParameterDisplay(copy, buttons);
    return result;
}

VSTGUI::int32 CEditorFrame::onKeyDown(VstKeyCode& keyCode)
{
    const VSTGUI::int32 result = CFrame::onKeyDown(keyCode);
    // A key event carries no position, so the display follows whatever lies under the mouse at
    // that moment.
    VSTGUI::CPoint where;
    getCurrentMouseLocation(where);
    showParameterDisplay(where, getCurrentMouseButtons());
    return result;
}

VSTGUI::int32 CEditorFrame::onKeyUp(VstKeyCode& keyCode)
{
    const VSTGUI::int32 result = CFrame::onKeyUp(keyCode);
    VSTGUI::CPoint where;
    getCurrentMouseLocation(where);
    showParameterDisplay(where, getCurrentMouseButtons());
    return result;
}

void CEditorFrame::showParameterDisplay(VSTGUI::CPoint& where, const CButtonState& buttons)
{
    CEditor* editor = owner();
    if (!editor)
        return;
    // While the left or right button is down the focus view counts, even when the pointer has left
    // it. A view that is no control, or none at all, leaves the display on the control it last
    // described.
    CView* view = (buttons & (VSTGUI::kLButton | VSTGUI::kRButton)) ? getFocusView() : getViewAt(where, true);
    if (view && view->isTypeOf("CControl"))
        editor->showParameterDisplay(static_cast<VSTGUI::CControl*>(view));
}

CView* CEditorFrame::getViewAt(const VSTGUI::CPoint& where, bool deep) const
{
    VSTGUI::CPoint local = where;
    frameToLocal(local);
    // Goes backwards because later children lie on top of earlier ones.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        CView* view = *child;
        if (!view->isVisible() || view->getAlphaValue() <= 0 ||
            !view->hitTest(local, CButtonState(CButtonState::kButtonMask | CButtonState::kModifierMask)))
            continue;
        // A container's answer is final, even null: siblings beneath it are not tried.
        if (deep && view->isTypeOf("CViewContainer"))
            return static_cast<VSTGUI::CViewContainer*>(view)->getViewAt(local, true);
        return view;
    }
    return nullptr;
}

bool CEditorFrame::checkDrag(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint&)
{
    if (!drag)
        return false;
    for (VSTGUI::int32 i = 0; i < drag->getCount(); ++i)
    {
        if (drag->getType(i) == VSTGUI::CDragContainer::kFile)
        {
            setCursor(VSTGUI::kCursorDefault);
            return true;
        }
    }
    return false;
}

void CEditorFrame::onDragEnter(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where)
{
    CFrame::onDragEnter(drag, where);
    // Only a refusal by the views is overridden; a cursor chosen by a view that takes the drag
    // stays.
    if (getCursor() == VSTGUI::kCursorNotAllowed)
        checkDrag(drag, where);
}

void CEditorFrame::onDragMove(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where)
{
    CFrame::onDragMove(drag, where);
    if (getCursor() == VSTGUI::kCursorNotAllowed)
        checkDrag(drag, where);
}

bool CEditorFrame::onDrop(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where)
{
    if (CFrame::onDrop(drag, where))
        return true;
    CEditor* editor = owner();
    PlugIn* plugIn = editor ? editor->getPlugIn() : nullptr;
    if (!plugIn || !drag)
        return false;
    Clipboard board(true);
    dragToClipboard(drag, board);
    std::vector<int32_t> list;
    bool sameInstance = false;
    int64_t sourceTag = -1;
    int32_t mode = 0;
    // Both conditions must hold to refuse the drop: programs from another instance, or from
    // another list of this one, still go on to the paste.
    if (plugIn->checkDrag(-1, -1, list, &board, nullptr, sameInstance, sourceTag, mode) && sameInstance &&
        sourceTag == kInternalProgramList)
        return false;
    return plugIn->pasteFromDrag(-1, kInternalProgramList, list, &board, 1);
}

bool CEditorFrame::onDropFiles(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint&, long index)
{
    CEditor* editor = owner();
    PlugIn* plugIn = editor ? editor->getPlugIn() : nullptr;
    if (!plugIn || !drag)
        return false;
    const VstInt32 start = plugIn->getProgram();
    const long count = plugIn->getAeffect()->numPrograms;
    if (index < 0 || index >= count)
        index = start;
    bool loaded = false;
    for (VSTGUI::int32 i = 0; i < drag->getCount(); ++i)
    {
        // loadFile is given no program number, so the target is selected before each load.
        plugIn->setProgram(VstInt32(index));
        VSTGUI::int32 size = 0;
        VSTGUI::int32 type = 0;
        const auto* data = static_cast<const char*>(drag->getData(i, size, type));
        if (data && type == VSTGUI::CDragContainer::kFile && plugIn->loadFile(data, true, nullptr))
        {
            loaded = true;
            // Only a loaded file uses up its program; after a failure the next file gets the same
            // one. With 128 programs and a start at 126, three good files go to 126, 127 and 0.
            ++index;
        }
        if (index >= count)
            index = 0;
    }
    if (index != start)
        plugIn->setProgram(start);
    return loaded;
}
