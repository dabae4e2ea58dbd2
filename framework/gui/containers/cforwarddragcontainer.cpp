#include "cforwarddragcontainer.h"

#include "cframe.h"

using VSTGUI::CPoint;

bool CForwardDragContainer::onDrop(VSTGUI::CDragContainer* drag, const CPoint& where)
{
    const CPoint local = toLocal(where);
    for (VSTGUI::CView* child : children)
        if (child->onDrop(drag, local))
            return true;
    return false;
}

void CForwardDragContainer::offer(VSTGUI::CDragContainer* drag, const CPoint& where, bool move)
{
    VSTGUI::CFrame* owner = getFrame();
    if (!owner)
        return;
    const bool editorFrame = owner->isTypeOf("CEditorFrame");
    // Children's rectangles are in the container's own coordinates.
    const CPoint local = toLocal(where);
    for (VSTGUI::CView* child : children)
    {
        const bool inside = child->getViewSize().pointInside(local);
        if (move && !inside)
            continue;
        CPoint point = inside ? local : child->getViewSize().getTopLeft();
        if (move)
            child->onDragMove(drag, point);
        else
            child->onDragEnter(drag, point);
        if (!editorFrame)
            owner->setCursor(VSTGUI::kCursorCopy);
        else if (owner->getCursor() != VSTGUI::kCursorNotAllowed)
            return;
    }
}

void CForwardDragContainer::onDragEnter(VSTGUI::CDragContainer* drag, const CPoint& where)
{
    offer(drag, where, false);
}

void CForwardDragContainer::onDragMove(VSTGUI::CDragContainer* drag, const CPoint& where)
{
    offer(drag, where, true);
}

void CForwardDragContainer::onDragLeave(VSTGUI::CDragContainer*, const CPoint&)
{
    if (VSTGUI::CFrame* owner = getFrame())
        owner->setCursor(VSTGUI::kCursorNotAllowed);
}
