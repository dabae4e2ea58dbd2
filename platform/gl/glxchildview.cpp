#include "glxchildview.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstring>
#include <vector>

namespace
{
// One connection for every view, so their contexts can share objects; closed with the last view.
Display* sharedDisplay = nullptr;
int sharedUsers = 0;

Display* acquireDisplay()
{
    if (!sharedDisplay)
    {
        sharedDisplay = XOpenDisplay(nullptr);
        if (!sharedDisplay)
            return nullptr;
    }
    ++sharedUsers;
    return sharedDisplay;
}

void releaseDisplay()
{
    if (sharedUsers > 0 && --sharedUsers == 0)
    {
        XCloseDisplay(sharedDisplay);
        sharedDisplay = nullptr;
    }
}

// Xlib's default error handler ends the process; the requests below fail harmlessly when the
// parent window is gone or the server refuses a context, so their errors are caught and
// answered. The handler is process-wide, so it is only set for the duration of one call.
bool xErrorSeen = false;
int recordError(Display*, XErrorEvent*)
{
    xErrorSeen = true;
    return 0;
}

class ErrorTrap
{
public:
    explicit ErrorTrap(Display* display) : display(display)
    {
        XSync(display, False);
        xErrorSeen = false;
        previous = XSetErrorHandler(recordError);
    }
    ~ErrorTrap() { finish(); }
    // True when no request since the trap was set failed.
    bool finish()
    {
        if (display)
        {
            XSync(display, False);
            XSetErrorHandler(previous);
            display = nullptr;
        }
        return !xErrorSeen;
    }

private:
    Display* display;
    int (*previous)(Display*, XErrorEvent*) = nullptr;
};

std::vector<int> attributesFor(const GLXBufferRequest& request, bool multisample)
{
    std::vector<int> list = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                             GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, request.redGreenBlue,
                             GLX_GREEN_SIZE, request.redGreenBlue, GLX_BLUE_SIZE, request.redGreenBlue,
                             GLX_ALPHA_SIZE, request.alpha, GLX_DEPTH_SIZE, request.depth, GLX_STENCIL_SIZE,
                             request.stencil};
    const int perChannel = request.accumulation / 4;
    for (int channel : {GLX_ACCUM_RED_SIZE, GLX_ACCUM_GREEN_SIZE, GLX_ACCUM_BLUE_SIZE, GLX_ACCUM_ALPHA_SIZE})
        list.insert(list.end(), {channel, perChannel});
    if (multisample)
        list.insert(list.end(), {GLX_SAMPLE_BUFFERS, 1});
    list.push_back(None);
    return list;
}

// Multisampling is a wish: software renderers offer none, and a plain config serves then.
GLXFBConfig chooseConfig(Display* display, const GLXBufferRequest& request)
{
    for (bool multisample : {true, false})
    {
        if (multisample && !request.multisample)
            continue;
        int count = 0;
        const std::vector<int> attributes = attributesFor(request, multisample);
        GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes.data(), &count);
        if (configs && count > 0)
        {
            GLXFBConfig chosen = configs[0];
            XFree(configs);
            return chosen;
        }
        if (configs)
            XFree(configs);
    }
    return nullptr;
}
} // namespace

std::unique_ptr<GLXChildView> GLXChildView::create(uint32_t parentWindow, const GLXBufferRequest& request,
                                                   void* share)
{
    if (parentWindow == 0)
        return nullptr;
    Display* display = acquireDisplay();
    if (!display)
        return nullptr;
    std::unique_ptr<GLXChildView> view(new GLXChildView);
    view->display = display;
    int errorBase = 0, eventBase = 0;
    GLXFBConfig config = glXQueryExtension(display, &errorBase, &eventBase) ? chooseConfig(display, request) : nullptr;
    XVisualInfo* visual = config ? glXGetVisualFromFBConfig(display, config) : nullptr;
    if (!visual)
        return nullptr;
    ErrorTrap trap(display);
    view->colormap = XCreateColormap(display, parentWindow, visual->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = view->colormap;
    attributes.border_pixel = 0;
    // No events are asked for: nobody reads this connection's queue, so it must stay empty.
    // The size holds until the owner places the window.
    view->window = uint32_t(XCreateWindow(display, parentWindow, 0, 0, 100, 100, 0, visual->depth, InputOutput,
                                          visual->visual, CWColormap | CWBorderPixel, &attributes));
    XFree(visual);
    view->context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, static_cast<GLXContext>(share), True);
    if (!trap.finish() || !view->context)
        return nullptr;
    XMapWindow(display, view->window);
    XFlush(display);
    view->setSwapInterval(1);
    return view;
}

GLXChildView::~GLXChildView()
{
    if (!display)
        return;
    auto* x = static_cast<Display*>(display);
    {
        ErrorTrap trap(x);
        if (context)
        {
            makeInactive();
            glXDestroyContext(x, static_cast<GLXContext>(context));
        }
        if (window)
            XDestroyWindow(x, window);
        if (colormap)
            XFreeColormap(x, colormap);
    }
    releaseDisplay();
}

bool GLXChildView::makeActive()
{
    contextLock.enter();
    bool made = false;
    if (context && !lost)
    {
        auto* x = static_cast<Display*>(display);
        if (needsUpdate)
        {
            // The window's new size must have reached the server before the next frame is drawn.
            XSync(x, False);
            needsUpdate = false;
        }
        // The GL library asks for the window's geometry while drawing, outside any trap, so a
        // window that went with its parent must be found here and never drawn on again.
        ErrorTrap trap(x);
        XWindowAttributes attributes;
        XGetWindowAttributes(x, window, &attributes);
        if (trap.finish())
        {
            ErrorTrap current(x);
            made = glXMakeContextCurrent(x, window, window, static_cast<GLXContext>(context));
            made = current.finish() && made;
        }
        else
        {
            lost = true;
            ErrorTrap release(x);
            glXMakeContextCurrent(x, None, None, nullptr);
        }
    }
    contextLock.exit();
    return made;
}

void GLXChildView::makeInactive()
{
    contextLock.enter();
    if (display && glXGetCurrentContext() == static_cast<GLXContext>(context))
        glXMakeContextCurrent(static_cast<Display*>(display), None, None, nullptr);
    contextLock.exit();
}

bool GLXChildView::isActive() const
{
    return context && glXGetCurrentContext() == static_cast<GLXContext>(context);
}

void GLXChildView::setHidden(bool state)
{
    hidden = state;
    auto* x = static_cast<Display*>(display);
    ErrorTrap trap(x);
    if (hidden)
        XUnmapWindow(x, window);
    else
        XMapWindow(x, window);
}

void GLXChildView::swapBuffers()
{
    if (!context || lost || !isActive())
        return;
    // The picture goes out in requests whose errors would otherwise arrive at the next call.
    ErrorTrap trap(static_cast<Display*>(display));
    glXSwapBuffers(static_cast<Display*>(display), window);
    lost = !trap.finish();
}

void GLXChildView::flush()
{
    XFlush(static_cast<Display*>(display));
}

bool GLXChildView::setSwapInterval(int interval)
{
    auto* x = static_cast<Display*>(display);
    using SwapIntervalEXT = void (*)(Display*, GLXDrawable, int);
    const char* extensions = glXQueryExtensionsString(x, DefaultScreen(x));
    if (!extensions || !std::strstr(extensions, "GLX_EXT_swap_control"))
        return true;
    auto set = reinterpret_cast<SwapIntervalEXT>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
    if (set)
    {
        ErrorTrap trap(x);
        set(x, window, interval < 0 ? 0 : interval);
    }
    return true;
}

int GLXChildView::getSwapInterval() const
{
    auto* x = static_cast<Display*>(display);
    const char* extensions = glXQueryExtensionsString(x, DefaultScreen(x));
    if (!extensions || !std::strstr(extensions, "GLX_EXT_swap_control"))
        return 0;
    unsigned int interval = 0;
    ErrorTrap trap(x);
    glXQueryDrawable(x, window, GLX_SWAP_INTERVAL_EXT, &interval);
    return trap.finish() ? int(interval) : 0;
}

void GLXChildView::setFrame(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    auto* connection = static_cast<Display*>(display);
    contextLock.enter();
    needsUpdate = true;
    contextLock.exit();
    ErrorTrap trap(connection);
    XMoveResizeWindow(connection, window, x, y, unsigned(width), unsigned(height));
}

bool GLXChildView::queryBuffers(const GLXBufferRequest& request, GLXBufferSizes& sizes)
{
    Display* display = acquireDisplay();
    if (!display)
        return false;
    int errorBase = 0, eventBase = 0;
    GLXFBConfig config = glXQueryExtension(display, &errorBase, &eventBase) ? chooseConfig(display, request) : nullptr;
    if (config)
    {
        auto read = [&](int attribute) {
            int value = 0;
            glXGetFBConfigAttrib(display, config, attribute, &value);
            return value;
        };
        sizes.colour = read(GLX_BUFFER_SIZE);
        sizes.alpha = read(GLX_ALPHA_SIZE);
        sizes.depth = read(GLX_DEPTH_SIZE);
        sizes.stencil = read(GLX_STENCIL_SIZE);
        sizes.accumulation = read(GLX_ACCUM_RED_SIZE) + read(GLX_ACCUM_GREEN_SIZE) + read(GLX_ACCUM_BLUE_SIZE) +
                             read(GLX_ACCUM_ALPHA_SIZE);
    }
    releaseDisplay();
    return config != nullptr;
}
