#include "cdrag.h"

#include "cframe.h"

#include <mutex>

using namespace VSTGUI;

CDrag::CDrag(CView* view, const CPoint& where, const CButtonState& buttons) : Clipboard(true), buttons(buttons)
{
    position = where;
    if (view)
    {
        view->localToFrame(position);
        if (CFrame* frame = view->getFrame())
        {
            const CPoint origin = frame->getPosition();
            position.x += origin.x;
            position.y += origin.y;
        }
    }
    createDrag();
}

CDrag::~CDrag()
{
    destroyDrag();
}

void CDrag::setBitmap(CBitmap*, CPoint&) {}

void CDrag::addRect(CRect&) {}

void CDrag::startDrag()
{
    prepareForSystem();
}

void CDrag::createDrag()
{
    destroyDrag();
}

void CDrag::destroyDrag()
{
    // Only this board's items: the temporary folder is shared with the general clipboard,
    // whose files a paste elsewhere may still read.
    {
        const std::lock_guard<std::mutex> lock(pasteboard->mutex);
        pasteboard->items.clear();
    }
    tempFiles.clear();
}
