/*
 * Adds link opening to a masked button: a left release inside the button passes the link through a
 * character check to the desktop, then the base class finishes the release.
 */
#include "curlbutton.h"

#include "desktop.h"

#include <algorithm>

using namespace VSTGUI;

CURLButton::CURLButton(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                       const CPoint& offset)
    : CMaskedButton(size, listener, tag, background, offset)
{
    maskedHitTest = false;
}

CURLButton::CURLButton(const CRect& size, CControlListener* listener, int32 tag, CCoord heightOfOneImage,
                       CBitmap* background, const CPoint& offset)
    : CMaskedButton(size, listener, tag, heightOfOneImage, background, offset)
{
    maskedHitTest = false;
}

bool CURLButton::openLink()
{
    // Printable ASCII only: anything else makes no address.
    const bool ascii = std::all_of(link.begin(), link.end(), [](char c) { return c > ' ' && c < 127; });
    // The leading :: picks the desktop's function; without it the name would mean this method. An
    // empty link needs its own test, since all_of is true for no characters.
    return !link.empty() && ascii && ::openLink(link);
}

CMouseEventResult CURLButton::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton() && where.isInside(size))
        openLink();
    if (isDirty())
    {
        valueChanged();
        setDirty();
    }
    return CMaskedButton::onMouseUp(where, buttons);
}
