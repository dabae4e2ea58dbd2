#include "ccontainer.h"

using VSTGUI::CButtonState;
using VSTGUI::CPoint;
using VSTGUI::CView;

namespace
{
constexpr VSTGUI::int32 kAllButtons = CButtonState::kButtonMask | CButtonState::kModifierMask;

bool shown(const CView* view)
{
    return view->isVisible() && view->getAlphaValue() > 0;
}
} // namespace

CContainer::CContainer(const VSTGUI::CRect& size, VSTGUI::CFrame*, VSTGUI::CBitmap* background)
    : CViewContainer(size, nullptr, background)
{
}

CContainer::CContainer(const VSTGUI::CViewContainer& other) : CViewContainer(other) {}

CContainer::~CContainer() = default;

VSTGUI::CMessageResult CContainer::notify(VSTGUI::CBaseObject* sender, const char* message)
{
    if (sender && sender == getParentView())
    {
        notifyChildren(message);
        return VSTGUI::kMessageNotified;
    }
    return CViewContainer::notify(sender, message);
}

void CContainer::setVisible(bool state)
{
    if (state != shown(this))
        notifyChildren(state ? "parentVisible" : "parentInvisible");
    CViewContainer::setVisible(state);
}

void CContainer::notifyChildren(const char* message)
{
    // A child may change the list while it hears the message.
    const std::vector<CView*> listeners = children;
    for (CView* child : listeners)
        child->notify(this, message);
}

CView* CContainer::getViewAt(const CPoint& where, bool deep) const
{
    if (!isAttached() || !getFrame() || !shown(this))
        return nullptr;
    const CPoint local = toLocal(where);
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        CView* view = *child;
        if (!shown(view) || !view->hitTest(local, CButtonState(kAllButtons)))
            continue;
        if (deep && view->isTypeOf("CContainer"))
            return static_cast<CContainer*>(view)->getViewAt(local, true);
        return view;
    }
    return nullptr;
}
