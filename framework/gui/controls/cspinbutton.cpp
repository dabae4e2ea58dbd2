/*
 * Steps a value while the button is held, with a timer for the repeats. onMouseDown fixes the step
 * size, takes the first step and creates the timer; onMouseMoved runs it only while the pointer is
 * inside, and notify takes each further step. onMouseUp ends the series. Wheel and arrow keys
 * bypass all this and report one step through stepValue.
 */
#include "cspinbutton.h"

#include "cbitmap.h"
#include "cframe.h"
#include "cvstguitimer.h"

#include <cstring>

using namespace VSTGUI;

CSpinButton::CSpinButton(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                         const CPoint& offset)
    : CMaskedButton(size, listener, tag, background, offset)
{
}

CSpinButton::CSpinButton(const CRect& size, CControlListener* listener, int32 tag, CCoord heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CMaskedButton(size, listener, tag, heightOfOneImage, background, offset)
{
}

// The timer is not copied: each button releases its own in the destructor, and a shared one would
// be released twice.
CSpinButton::CSpinButton(const CSpinButton& other)
    : CMaskedButton(other), direction(other.direction), zoomFactor(other.zoomFactor)
{
}

CSpinButton::~CSpinButton()
{
    releaseTimer();
}

void CSpinButton::releaseTimer()
{
    // Reached from the destructor, notify and onMouseUp, so it must accept being called when the
    // timer is already gone.
    if (!timer)
        return;
    timer->stop();
    timer->forget();
    timer = nullptr;
}

void CSpinButton::spinValue()
{
    // Counts from currentValue, not `value`, so a value set from outside during the press does not
    // disturb the series. With vmax 1, 0.95 plus 0.1 stops at 1; the next tick does not move and
    // reports nothing.
    float next = currentValue + increment;
    if (next < vmin)
        next = vmin;
    else if (next >= vmax)
        next = vmax;
    const bool moved = next != currentValue;
    currentValue = next;
    if (!moved)
        return;
    value = next;
    valueChanged();
    setDirty();
}

CMessageResult CSpinButton::notify(CBaseObject* sender, const char* message)
{
    if (std::strcmp(message, CVSTGUITimer::kMsgTimer) != 0)
        return CMaskedButton::notify(sender, message);
    const CFrame* owner = getFrame();
    // Ends the repeats even when the button was released without onMouseUp arriving here.
    if (owner && !owner->getCurrentMouseButtons().isLeftButton())
        releaseTimer();
    else if (spinning)
    {
        spinValue();
        // Checked again because spinValue calls the listener, which may have led to the timer's
        // release. The longer first delay gives way to the repeat interval here.
        if (timer)
            timer->setFireTime(kRepeatMs);
    }
    return kMessageNotified;
}

void CSpinButton::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getBackground())
        bitmap->draw(context, size, frameOffset(spinning ? 1.f : 0.f));
    setDirty(false);
}

CMouseEventResult CSpinButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton() || checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    spinning = true;
    beginEdit();
    currentValue = value;
    // Shift is read once, at the press, and holds for the whole series. Direction -1, wheelInc 0.1
    // and zoomFactor 0.1 give steps of -0.01.
    increment = direction * wheelInc * ((buttons & kShift) ? zoomFactor : 1.f);
    spinValue();
    // Must exist before onMouseMoved is called, which starts it and does nothing without one.
    if (!timer)
        timer = new CVSTGUITimer(this, kFirstRepeatMs);
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CSpinButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton() || !timer)
        return kMouseEventHandled;
    const bool wasSpinning = spinning;
    spinning = where.isInside(size);
    // Starting a running timer again would put its next step off.
    if (spinning && !timer->isRunning())
        timer->start();
    else if (!spinning)
        timer->stop();
    if (spinning != wasSpinning)
        invalid();
    return kMouseEventHandled;
}

CMouseEventResult CSpinButton::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    // Stopped before the base handles the release, so no further step can follow it.
    releaseTimer();
    spinning = false;
    setDirty();
    return CMaskedButton::onMouseUp(where, buttons);
}

void CSpinButton::stepValue(float steps, bool zoom)
{
    // Starts from `value` and ignores `direction`, so the up key adds a step on either kind of
    // button: 0.5 with -2 steps of 0.1 gives 0.3.
    reportValue(value + steps * wheelInc * (zoom ? zoomFactor : 1.f));
}

bool CSpinButton::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    if (!getMouseEnabled())
        return false;
    stepValue(distance, buttons & kShift);
    return true;
}

int32 CSpinButton::onKeyDown(VstKeyCode& keyCode)
{
    const bool zoom = keyCode.modifier & MODIFIER_SHIFT;
    switch (keyCode.virt)
    {
    case VKEY_UP:
    case VKEY_RIGHT:
        stepValue(1, zoom);
        return 1;
    case VKEY_LEFT:
    case VKEY_DOWN:
        stepValue(-1, zoom);
        return 1;
    default:
        return -1;
    }
}
