/*
 * Owns at most one GL context and makes it late: makeCurrentContextActive creates, places and sets
 * it up when there is none, and otherwise only makes it current. draw leads through
 * renderAndSwapBuffers to the subclass's renderScene. A new format, a new share partner or removal
 * from the parent deletes the context, and a later render on a shown control makes another.
 */
#include "copenglcontrol.h"

#include "cframe.h"
#include "cglxcontext.h"
#include "openglsupport.h"

COpenGLControl::COpenGLControl(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag,
                               VSTGUI::CBitmap* background)
    : CMultiControl(size, listener, tag, background)
{
    // onIdle needs these calls to show and hide the context along with the control.
    setWantsIdle(true);
}

COpenGLControl::COpenGLControl(const COpenGLControl& other)
    : CMultiControl(other), shareContext(other.shareContext), pixelFormat(other.pixelFormat)
{
}

COpenGLControl::~COpenGLControl()
{
    deleteContext();
}

COpenGLContext* COpenGLControl::makePlatformContext(const COpenGLPixelFormat& format, void* share)
{
    return new CGLXContext(this, format, share);
}

COpenGLContext* COpenGLControl::createContext()
{
    COpenGLContext* made = makePlatformContext(pixelFormat, shareContext ? shareContext->getRawContext() : nullptr);
    // An object without a raw context cannot draw, so it is deleted here and callers have only
    // null to test.
    if (made && !made->getRawContext())
    {
        delete made;
        return nullptr;
    }
    return made;
}

void COpenGLControl::deleteContext()
{
    delete context;
    context = nullptr;
}

bool COpenGLControl::isAttachedAndVisible() const
{
    for (const VSTGUI::CView* view = this; view; view = view->getParentView())
        if (!view->isVisible() || view->getAlphaValue() <= 0 || !view->isAttached())
            return false;
    return true;
}

void COpenGLControl::updateContextPosition()
{
    // Set before the early return, so a size change without a frame still reaches the viewport at
    // the next render.
    viewportDirty = true;
    if (getWidth() <= 0 || getHeight() <= 0 || !getFrame())
        return;
    VSTGUI::CRect frameRect;
    getFrame()->getSize(frameRect);
    VSTGUI::CPoint offset(0, 0);
    localToFrame(offset);
    VSTGUI::CRect rect = size;
    rect.offset(offset.x + frameRect.left, offset.y + frameRect.top);
    if (context)
        context->updateWindowPosition(this, rect);
}

bool COpenGLControl::isContextVisible() const
{
    return context && context->isVisible();
}

void COpenGLControl::setContextVisible(bool visible)
{
    if (context)
        context->setVisible(visible);
}

bool COpenGLControl::isActiveContext() const
{
    return context && context->isActive();
}

void COpenGLControl::swapBuffers()
{
    if (context)
        context->swapBuffers();
}

void* COpenGLControl::getNativeView() const
{
    return context ? context->getNativeView() : nullptr;
}

bool COpenGLControl::makeCurrentContextActive()
{
    if (context)
        return context->setActive(true);
    if (!isAttachedAndVisible())
        return false;
    COpenGLContext* made = createContext();
    if (!made)
        return false;
    context = made;
    updateContextPosition();
    // GL state can only be set while the context is current. setupContext is subclass code, so the
    // context is made current once more afterwards, and that result is the answer.
    if (context->setActive(true))
        setupContext();
    return context->setActive(true);
}

void COpenGLControl::makeCurrentContextInactive()
{
    if (context)
        context->setActive(false);
}

COpenGLPixelFormat COpenGLControl::getPixelFormat() const
{
    return context ? context->getPixelFormat() : COpenGLPixelFormat();
}

void COpenGLControl::setPixelFormat(const COpenGLPixelFormat& format)
{
    if (format == pixelFormat)
        return;
    deleteContext();
    pixelFormat = format;
}

void COpenGLControl::shareWith(COpenGLContext* other)
{
    // The partner is not owned: it must still exist when createContext asks it for its raw
    // context.
    if (other == shareContext)
        return;
    deleteContext();
    shareContext = other;
}

bool COpenGLControl::renderAndSwapBuffers()
{
    if (!makeCurrentContextActive())
        return false;
    // glViewport acts on the current context, so a changed size waits for this point.
    if (viewportDirty)
    {
        viewportDirty = false;
        openglViewport(int(getWidth()), int(getHeight()));
    }
    renderScene();
    context->swapBuffers();
    return true;
}

void COpenGLControl::draw(VSTGUI::CDrawContext*)
{
    if (renderAndSwapBuffers() && context)
        context->repaint();
    setDirty(false);
}

void COpenGLControl::invalid()
{
    setDirty(false);
    VSTGUI::CRect rect = size;
    rect.extend(20, 20);
    invalidRect(rect);
}

void COpenGLControl::setViewSize(const VSTGUI::CRect& rect, bool)
{
    size = rect;
    updateContextPosition();
}

bool COpenGLControl::removed(VSTGUI::CView* parent)
{
    // The child window sits in the frame's window, so it goes before the base class handles the
    // removal.
    deleteContext();
    return CMultiControl::removed(parent);
}

void COpenGLControl::onIdle()
{
    if (!context)
        return;
    const bool shown = isAttachedAndVisible();
    if (shown && !context->isVisible())
        context->setVisible(true);
    else if (!shown && context->isVisible())
        context->setVisible(false);
}
