#pragma once

#include "cviewcontainer.h"

// The editor's plain container. A click finds the topmost visible child, descending only into
// containers of this kind; showing or hiding it tells every view below ("parentVisible",
// "parentInvisible").
class CContainer : public VSTGUI::CViewContainer
{
public:
    // The frame is learnt when the container is attached.
    CContainer(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);
    explicit CContainer(const VSTGUI::CViewContainer& other);
    ~CContainer() override;

    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;
    void setVisible(bool state) override;
    VSTGUI::CView* getViewAt(const VSTGUI::CPoint& where, bool deep = false) const override;
    virtual void notifyChildren(const char* message);

    CLASS_METHODS_NOCOPY(CContainer, CViewContainer)
    VSTGUI::CBaseObject* newCopy() const override { return new CContainer(static_cast<const CViewContainer&>(*this)); }
};
