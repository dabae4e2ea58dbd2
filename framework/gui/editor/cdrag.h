#pragma once

#include "clipboard.h"
#include "cview.h"

// A drag source: items on a board of its own, collected through the clipboard's calls and
// handed to the system by startDrag.
class CDrag : public Clipboard
{
public:
    // `where` is in the view's coordinates.
    CDrag(VSTGUI::CView* view, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    ~CDrag() override;

    virtual void setBitmap(VSTGUI::CBitmap* bitmap, VSTGUI::CPoint& offset);
    virtual void startDrag();
    virtual void addRect(VSTGUI::CRect& rect);
    virtual void createDrag();
    virtual void destroyDrag();

    // On the screen.
    const VSTGUI::CPoint& getPosition() const { return position; }
    const VSTGUI::CButtonState& getButtons() const { return buttons; }

private:
    VSTGUI::CPoint position;
    VSTGUI::CButtonState buttons;
};
