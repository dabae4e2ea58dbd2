#pragma once

#include "vstguitypes.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace VSTGUI
{
class CFrame;
class COffscreenContext;

// A frame's window inside the host's X11 window: a child window on its own xcb connection.
// The frame draws into its image as without a window; the window shows the image and turns
// the X events it reads on each idle into the frame's mouse, wheel and key calls, and what
// other programs drop on it (files or text) into the frame's drag calls.
class CXcbWindow
{
public:
    // Null when no X display can be opened or the parent is no window there.
    static std::unique_ptr<CXcbWindow> create(CFrame* frame, void* parentWindow);
    ~CXcbWindow();

    CXcbWindow(const CXcbWindow&) = delete;
    CXcbWindow& operator=(const CXcbWindow&) = delete;

    // Reads every pending event; answers false once the connection is gone.
    bool processEvents();
    // Waits until events arrive or `milliseconds` pass.
    void waitForEvents(int milliseconds);
    int getFileDescriptor() const;
    // Copies the rectangle of the image to the window.
    void present(COffscreenContext* image, const CRect& rect);
    void setSize(CCoord width, CCoord height);
    void setCursor(CCursorType type);
    // Takes every press, move and key of the display while on, as an open menu does, so a
    // press anywhere, inside this window or not, reaches the frame (in window coordinates).
    void grabInput(bool on);
    uint32_t getWindowID() const;
    // The window's top-left corner on the screen.
    CPoint getScreenPosition() const;

    // The XDND source side, for a drag of the process's items off its frames: follows the
    // pointer (screen point) over other programs' windows, drops where it is (true when the
    // program there took the items), or leaves.
    void dragTo(const CPoint& screen, const std::map<std::string, std::string>& items);
    bool dropHere(int timeoutMilliseconds);
    void cancelDrag();

    // Makes the window the CLIPBOARD's owner, answering for SystemClipboard's offer.
    bool takeClipboard();
    // Reads the CLIPBOARD from its owner, another program: its file list, else its text.
    // Each answer comes within timeoutMilliseconds, the whole read by the deadline.
    using Deadline = std::chrono::steady_clock::time_point;
    bool readClipboard(std::map<std::string, std::string>& data, int timeoutMilliseconds, Deadline deadline);

private:
    struct State;
    explicit CXcbWindow(std::unique_ptr<State> state);
    void handle(void* event);
    void handleDrag(void* clientMessage);
    void receiveDropData(void* selectionNotify);
    void requestDropData(uint32_t target);
    void sendToSource(uint32_t type, uint32_t data1, uint32_t data4);
    void finishDrop();
    void endDrag();
    void answerSelectionRequest(void* request);
    void handleOutgoing(void* clientMessage);
    void pumpOutgoing(const std::function<bool()>& done, int timeoutMilliseconds);
    void sendXdnd(uint32_t to, uint32_t type, uint32_t data1, uint32_t data2, uint32_t data3, uint32_t data4);
    uint32_t awareWindowAt(const CPoint& screen);
    void continueTransfer(void* propertyNotify);
    uint32_t serverTime();
    // Waits for the first event `wanted` accepts; others are set aside for processEvents.
    void* waitFor(const std::function<bool(void*)>& wanted, int timeoutMilliseconds);
    bool readProperty(uint32_t property, std::string& bytes, uint32_t& type);
    bool convertClipboard(uint32_t target, std::string& bytes, int timeoutMilliseconds, Deadline deadline);
    std::unique_ptr<State> state;
};
} // namespace VSTGUI
