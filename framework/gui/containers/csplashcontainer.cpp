#include "csplashcontainer.h"

#include "cframe.h"
#include "cvisibler.h"

using VSTGUI::CMouseEventResult;

CSplashContainer::CSplashContainer(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background)
    : CContainer(size, frame, background)
{
    if (frame)
        setMouseableArea(frame->getViewSize());
}

CSplashContainer::CSplashContainer(const VSTGUI::CViewContainer& other) : CContainer(other) {}

void CSplashContainer::draw(VSTGUI::CDrawContext* context)
{
    if (shown())
        CContainer::draw(context);
}

void CSplashContainer::drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect&)
{
    if (!shown())
        return;
    VSTGUI::CFrame* owner = getFrame();
    CContainer::drawRect(context, owner ? owner->getViewSize() : getViewSize());
}

CMouseEventResult CSplashContainer::onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons)
{
    if (!shown())
        return VSTGUI::kMouseEventNotHandled;
    const CMouseEventResult result = CContainer::onMouseDown(where, buttons);
    // A child that leaves the click alone, labels among them, does not keep the overlay open.
    if (result != VSTGUI::kMouseEventNotHandled && result != VSTGUI::kMouseEventNotImplemented)
        return result;
    for (VSTGUI::CView* child : children)
    {
        if (!child->isTypeOf("CVisibler"))
            continue;
        auto* visibler = static_cast<CVisibler*>(child);
        visibler->forwardValue(visibler->getValue() == visibler->getMax() ? visibler->getMin() : visibler->getMax());
        if (VSTGUI::CFrame* owner = getFrame())
            owner->invalid();
        return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return VSTGUI::kMouseEventNotHandled;
}
