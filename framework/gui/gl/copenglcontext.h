#pragma once

#include "copenglpixelformat.h"
#include "vstguitypes.h"

#include <cstddef>

namespace VSTGUI
{
class CControl;
}

// A GL context with the surface it draws on, as a GL control drives it. Every live context is
// known in order of construction, so the current one can be found; that list is the main
// thread's alone.
class COpenGLContext
{
public:
    COpenGLContext();
    virtual ~COpenGLContext();
    COpenGLContext(const COpenGLContext&) = delete;
    COpenGLContext& operator=(const COpenGLContext&) = delete;

    virtual bool setActive(bool active) = 0;
    virtual bool isActive() const = 0;
    virtual bool setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void swapBuffers() = 0;
    virtual bool setSwapInterval(int interval) = 0;
    virtual int getSwapInterval() const = 0;
    virtual COpenGLPixelFormat getPixelFormat() const { return pixelFormat; }
    // `rect` is the control's place in the frame's window.
    virtual void updateWindowPosition(VSTGUI::CControl* control, VSTGUI::CRect& rect) = 0;
    virtual void repaint() = 0;
    virtual void* getNativeView() const = 0;
    // Null when no GL context could be made or after deleteContext.
    virtual void* getRawContext() const = 0;
    virtual void deleteContext() = 0;

    // The newest live context that is current, else null.
    static COpenGLContext* getCurrentContext();
    static size_t getLiveCount();

protected:
    COpenGLPixelFormat pixelFormat;
};
