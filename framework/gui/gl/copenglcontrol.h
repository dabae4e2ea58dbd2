#pragma once

#include "cmulticontrol.h"
#include "copenglcontext.h"
#include "copenglpixelformat.h"

// A control that draws with GL: a subclass issues the drawing and sets up each new context;
// this class makes the context once the control and its ancestors are shown, places it over the
// control, keeps the viewport in step with the size, follows the control's visibility on idle,
// and renders and swaps on each draw. Nothing is made in a frame without a window.
class COpenGLControl : public CMultiControl
{
public:
    COpenGLControl(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag,
                   VSTGUI::CBitmap* background);
    // A copy draws on a context of its own, made when it is first drawn.
    COpenGLControl(const COpenGLControl& other);
    ~COpenGLControl() override;

    // One frame's drawing, with the context current and the viewport set.
    virtual void renderScene() = 0;
    // GL state for a context just made; called once for each.
    virtual void setupContext() = 0;
    // False, with nothing drawn, when no context could be made current.
    virtual bool renderAndSwapBuffers();

    // Null when the platform made no GL context.
    COpenGLContext* createContext();
    void deleteContext();
    // Visible, not fully transparent and attached, up to the frame.
    bool isAttachedAndVisible() const;
    void updateContextPosition();

    bool isContextVisible() const;
    void setContextVisible(bool visible);
    bool isActiveContext() const;
    void swapBuffers();
    void* getNativeView() const;
    COpenGLContext* getContext() const { return context; }
    bool makeCurrentContextActive();
    void makeCurrentContextInactive();

    // The context's format; without a context the default one, not the format set here, which
    // only takes effect with the next context.
    COpenGLPixelFormat getPixelFormat() const;
    // A different format, or another context to share with, drops the context.
    void setPixelFormat(const COpenGLPixelFormat& format);
    void shareWith(COpenGLContext* other);

    void draw(VSTGUI::CDrawContext* context) override;
    void invalid() override;
    // Keeps the mouseable area and invalidates nothing; the GL view follows.
    void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
    bool removed(VSTGUI::CView* parent) override;
    void onIdle() override;

    CLASS_METHODS_NOCOPY(COpenGLControl, CMultiControl)
    VSTGUI::CBaseObject* newCopy() const override = 0;

protected:
    // The platform's context; tests put a fake one in its place.
    virtual COpenGLContext* makePlatformContext(const COpenGLPixelFormat& format, void* share);

    COpenGLContext* context = nullptr;
    COpenGLContext* shareContext = nullptr;
    COpenGLPixelFormat pixelFormat;
    bool viewportDirty = true;
};
