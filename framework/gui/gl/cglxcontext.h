#pragma once

#include "copenglcontext.h"

#include <memory>

class COpenGLControl;
class GLXChildView;

// A GL context on GLX in a child window of the control's frame window. With no frame window
// (a headless frame) or no X display it makes nothing: getRawContext answers null.
class CGLXContext : public COpenGLContext
{
public:
    // `share` is the raw context of another one to share objects with, or null.
    CGLXContext(COpenGLControl* control, const COpenGLPixelFormat& format, void* share);
    ~CGLXContext() override;

    bool setActive(bool active) override;
    bool isActive() const override;
    bool setVisible(bool visible) override;
    bool isVisible() const override;
    void swapBuffers() override;
    bool setSwapInterval(int interval) override;
    int getSwapInterval() const override;
    void updateWindowPosition(VSTGUI::CControl* control, VSTGUI::CRect& rect) override;
    // The child window is not drawn by its parent, so only what is queued must reach the server.
    void repaint() override;
    void* getNativeView() const override;
    void* getRawContext() const override;
    // The window goes with the context: X keeps no surface without its drawer.
    void deleteContext() override;

private:
    std::unique_ptr<GLXChildView> view;
};
