#include "cvisibler.h"

#include "cframe.h"
#include "cviewcontainer.h"

CVisibler::CVisibler(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                     VSTGUI::CBitmap* background)
    : CControl(size, listener, tag, background)
{
}

void CVisibler::setValue(float newValue)
{
    value = newValue;
    VSTGUI::CView* parent = getParentView();
    VSTGUI::CFrame* owner = getFrame();
    // In the frame itself it would hide the whole editor.
    if (!parent || parent == owner || !parent->isTypeOf("CViewContainer"))
        return;
    parent->setVisible((value == getMax()) == normal);
    if (owner)
    {
        VSTGUI::CPoint origin;
        parent->localToFrame(origin);
        owner->invalidRect(VSTGUI::CRect(origin.x, origin.y, origin.x + parent->getWidth(),
                                         origin.y + parent->getHeight()));
    }
}

void CVisibler::forwardValue(float newValue)
{
    setValue(newValue);
    if (listener)
        listener->valueChanged(this);
}
