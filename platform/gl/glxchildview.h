#pragma once

#include "criticalsection.h"

#include <cstdint>
#include <memory>

// What a GL drawing surface asks of the buffers: minimum bits of each.
struct GLXBufferRequest
{
    int redGreenBlue = 8; // per channel
    int alpha = 8;
    int depth = 16;
    int stencil = 8;
    int accumulation = 0; // summed over the four channels
    bool multisample = true;
};

// The buffers a display offers for a request.
struct GLXBufferSizes
{
    int colour = 0;
    int alpha = 0;
    int depth = 0;
    int stencil = 0;
    int accumulation = 0; // summed over the four channels
};

// A child window with its own GLX context inside another program's or our own X11 window, on
// a connection of its own. Making the context current, clearing it and the deferred surface
// update are serialised by a lock, since a drawing thread may share the view with the main one.
// Creation fails (null) without an X display, a parent window or a fitting visual; X errors of
// a parent that vanished are absorbed rather than ending the process.
class GLXChildView
{
public:
    // `share` is another view's raw context (getRawContext) to share objects with, or null.
    static std::unique_ptr<GLXChildView> create(uint32_t parentWindow, const GLXBufferRequest& request,
                                                void* share);
    ~GLXChildView();
    GLXChildView(const GLXChildView&) = delete;
    GLXChildView& operator=(const GLXChildView&) = delete;

    // Under the lock: makes the context current here, applying a pending surface update first.
    bool makeActive();
    // Under the lock: no context is current on this thread afterwards.
    void makeInactive();
    bool isActive() const;
    void setHidden(bool hidden);
    bool isHidden() const { return hidden; }
    void swapBuffers();
    // Sends what is queued for the server.
    void flush();
    bool setSwapInterval(int interval);
    int getSwapInterval() const;
    // In the parent's coordinates; a zero size is ignored, X has no empty windows.
    void setFrame(int x, int y, int width, int height);
    uint32_t getWindow() const { return window; }
    void* getRawContext() const { return context; }

    // The buffers the display offers for double-buffered windows with at least the given
    // sizes; false without a display or such buffers.
    static bool queryBuffers(const GLXBufferRequest& request, GLXBufferSizes& sizes);

private:
    GLXChildView() = default;

    CriticalSection contextLock;
    bool needsUpdate = false;
    bool hidden = false;
    // The window went with its parent; the context is kept only to be destroyed.
    bool lost = false;
    void* display = nullptr;
    void* context = nullptr;
    unsigned long colormap = 0;
    uint32_t window = 0;
};
