/*
 * Ties a GL control to a GLX child window inside the frame's platform window. The constructor is
 * the one place that creates the child; if it returns early, or once deleteContext has run, the
 * pointer is empty and the methods answer without a window.
 */
#include "cglxcontext.h"

#include "cframe.h"
#include "copenglcontrol.h"
#include "glxchildview.h"

CGLXContext::CGLXContext(COpenGLControl* control, const COpenGLPixelFormat& format, void* share)
{
    pixelFormat = format;
    VSTGUI::CFrame* frame = control ? control->getFrame() : nullptr;
    if (!frame || frame->getPlatformWindowID() == 0)
        return;
    GLXBufferRequest request;
    // The colour size counts alpha as a fourth channel.
    request.redGreenBlue = format.colorSize / 4;
    request.alpha = format.alphaSize;
    request.depth = format.depthSize;
    request.stencil = format.stencilSize;
    // The request holds a single accumulation total: four channels of 8 bits make 32.
    request.accumulation = format.accumRedSize + format.accumGreenSize + format.accumBlueSize + format.accumAlphaSize;
    view = GLXChildView::create(frame->getPlatformWindowID(), request, share);
}

CGLXContext::~CGLXContext()
{
    deleteContext();
}

bool CGLXContext::setActive(bool active)
{
    // Letting go counts as done even without a child window.
    if (!active)
    {
        if (view)
            view->makeInactive();
        return true;
    }
    if (view)
        view->makeActive();
    // Asks the child again instead of assuming success, so a failed makeActive comes back as
    // false.
    return isActive();
}

bool CGLXContext::isActive() const
{
    return view && view->isActive();
}

bool CGLXContext::setVisible(bool visible)
{
    if (!view)
        return false;
    // The context is released before its window disappears.
    if (!visible)
        view->makeInactive();
    view->setHidden(!visible);
    return true;
}

bool CGLXContext::isVisible() const
{
    return view && !view->isHidden();
}

void CGLXContext::swapBuffers()
{
    if (view)
        view->swapBuffers();
}

bool CGLXContext::setSwapInterval(int interval)
{
    if (view)
        view->setSwapInterval(interval);
    return true;
}

int CGLXContext::getSwapInterval() const
{
    return view ? view->getSwapInterval() : 0;
}

void CGLXContext::updateWindowPosition(VSTGUI::CControl*, VSTGUI::CRect& rect)
{
    if (view)
        view->setFrame(int(rect.left), int(rect.top), int(rect.getWidth()), int(rect.getHeight()));
}

void CGLXContext::repaint()
{
    if (view)
        view->flush();
}

void* CGLXContext::getNativeView() const
{
    return view.get();
}

void* CGLXContext::getRawContext() const
{
    return view ? view->getRawContext() : nullptr;
}

void CGLXContext::deleteContext()
{
    if (!view)
        return;
    // The context must not stay current while the child that holds it is destroyed.
    setActive(false);
    view.reset();
}
