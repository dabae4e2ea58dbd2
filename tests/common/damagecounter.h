#pragma once
// Repaints of one window as the X server reports them (the DAMAGE extension), for tests and
// benchmarks that check an editor at rest draws nothing.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

namespace gui_test
{
class DamageCounter
{
public:
    DamageCounter(Display* display, Window window) : display(display)
    {
        int error = 0;
        if (!XDamageQueryExtension(display, &eventBase, &error))
            return;
        damage = XDamageCreate(display, window, XDamageReportRawRectangles);
        XSync(display, False);
    }
    // Before the window it watches is destroyed, or the display closed.
    ~DamageCounter()
    {
        if (damage)
            XDamageDestroy(display, damage);
        XSync(display, False);
    }
    DamageCounter(const DamageCounter&) = delete;
    DamageCounter& operator=(const DamageCounter&) = delete;

    bool available() const { return damage != 0; }
    // Repaints reported since the last call; other events of the display are dropped.
    int take()
    {
        XSync(display, False);
        int count = 0;
        while (XPending(display))
        {
            XEvent event;
            XNextEvent(display, &event);
            count += event.type == eventBase + XDamageNotify;
        }
        return count;
    }

    // The editor's own window: the first child of the host's.
    static Window childOf(Display* display, Window host)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = host;
        if (XQueryTree(display, host, &root, &parent, &children, &count) && count > 0)
            found = children[0];
        if (children)
            XFree(children);
        return found;
    }

private:
    Display* display;
    int eventBase = 0;
    Damage damage = 0;
};
} // namespace gui_test
