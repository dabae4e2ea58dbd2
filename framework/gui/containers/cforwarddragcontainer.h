#pragma once

#include "ccontainer.h"

// A container that offers a drag to its children one after another, not only to the one under
// the pointer.
class CForwardDragContainer : public CContainer
{
public:
    using CContainer::CContainer;

    bool onDrop(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onDragEnter(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onDragLeave(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onDragMove(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;

    CLASS_METHODS_NOCOPY(CForwardDragContainer, CContainer)
    VSTGUI::CBaseObject* newCopy() const override
    {
        return new CForwardDragContainer(static_cast<const CViewContainer&>(*this));
    }

private:
    void offer(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where, bool move);
};
