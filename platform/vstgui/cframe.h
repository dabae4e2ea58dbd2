#pragma once

#include "cdrawcontext.h"
#include "cviewcontainer.h"

#include <functional>
#include <memory>
#include <vector>

namespace VSTGUI
{
class CBitmap;
class CDropSource;
class COffscreenContext;
class CXcbWindow;

enum DragResult
{
    kDragRefused = 0,
    kDragMoved = 1,
    kDragCopied = 2,
    kDragError = -1,
};

// What the frame asks of the editor that owns it.
class VSTGUIEditorInterface
{
public:
    virtual ~VSTGUIEditorInterface() = default;
    virtual int32 getKnobMode() const { return 0; }
    virtual void beginEdit(int32 index) { (void)index; }
    virtual void endEdit(int32 index) { (void)index; }
    virtual void doIdleStuff() {}
    // Asked before the frame changes size; false keeps the old size.
    virtual bool beforeSizeChange(const CRect& newSize, const CRect& oldSize)
    {
        (void)newSize;
        (void)oldSize;
        return true;
    }
};

// The root of a view tree. It draws into its own image: invalid regions are collected and
// redrawn by idle(), which the caller drives. Without a system window events arrive through
// the onMouse*, onWheel and onKey* calls in frame coordinates; with one (the host's X11
// window) the frame opens a child window there, shows the image in it and reads its events
// on each idle.
class CFrame : public CViewContainer
{
public:
    CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor);
    ~CFrame() override;

    VSTGUIEditorInterface* getEditor() const { return editor; }
    void* getSystemWindow() const { return systemWindow; }
    // True when the frame has no window of its own, including when the system window given
    // could not be opened.
    bool isHeadless() const { return !window; }
    // The frame's own X11 window id, or 0 without one.
    uint32_t getPlatformWindowID() const;

    // Screen position of the frame's top-left corner; its size always starts at 0, 0.
    CPoint getPosition() const;
    void setPosition(const CPoint& where) { position = where; }
    CRect& getSize(CRect& rect) const { return getViewSize(rect); }
    void setViewSize(const CRect& rect, bool invalid = true) override;

    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }
    // While set, every press, release, move, wheel turn and key goes to this view (a direct
    // child of the frame, so in frame coordinates), wherever it happens: an open menu or an
    // alert. With a window the frame takes the display's pointer and keyboard meanwhile, so a
    // press outside the window reaches the view too. Null ends it; so does the view leaving.
    void setModalView(CView* view);
    CView* getModalView() const { return modalView; }
    CView* getMouseOverView() const { return mouseOverView; }
    virtual void setCursor(CCursorType type);
    CCursorType getCursor() const { return cursor; }
    CPoint& getCurrentMouseLocation(CPoint& where) const { return where = mouseLocation; }
    // True while a view handles a press (and runs, say, a pop-up's modal loop from inside it).
    bool isHandlingMouseDown() const { return mouseDownsUnderWay > 0; }
    CButtonState getCurrentMouseButtons() const { return mouseButtons; }
    void setCurrentMouseButtons(const CButtonState& buttons) { mouseButtons = buttons; }

    int32 getKnobMode() const { return editor ? editor->getKnobMode() : 0; }
    void beginEdit(int32 index);
    void endEdit(int32 index);

    // Frame coordinates.
    void invalidRect(const CRect& rect) override;
    const std::vector<CRect>& getInvalidRects() const { return invalidRects; }
    // Reads the window's events, then runs the idle views and timers and redraws:
    // readEvents() followed by runTimersAndDraw().
    void idle();
    // The two halves of idle, for a host that watches the event descriptor and runs a timer
    // itself. readEvents answers false once the window's connection is gone.
    bool readEvents();
    void runTimersAndDraw();
    // The descriptor that becomes readable when the window has events; -1 without a window.
    // Events read along with a reply while drawing leave it quiet, so a host's timer calls
    // readEvents too.
    int getEventFileDescriptor() const;

    // Runs the frame's events and redraws, with no idle view or timer, until `done` answers
    // true. A window's events are waited for; a frame without one takes them from the modal
    // event source, one turn of the loop per call, until it answers false. Answers whether
    // the loop ended through `done`.
    bool runModal(const std::function<bool()>& done);
    using ModalEventSource = std::function<bool(CFrame* frame)>;
    static void setModalEventSource(ModalEventSource source);
    // Redraws the whole frame and answers the image, which the frame keeps.
    COffscreenContext* renderToImage();
    // Records the drawing calls of every redraw into `log` until it is set to null.
    void setDrawLog(CDrawLog* log) { drawLog = log; }
    // The image as last drawn; null before the first drawing.
    COffscreenContext* getImage() const { return image; }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    using CViewContainer::onWheel;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    int32 onKeyDown(VstKeyCode& keyCode) override;
    int32 onKeyUp(VstKeyCode& keyCode) override;

    // Runs a drag of the source's items from the pointer's place until the button is released:
    // the frame's events are run as in runModal, and the pointer's moves go, as drag calls, to
    // whichever frame of the process lies under it on the screen, that frame's current mouse
    // buttons carrying the modifiers of each move and key. A drag handler, when installed,
    // takes the whole drag instead.
    using DragHandler = DragResult (*)(CFrame* frame, CDropSource* source, const CPoint& offset,
                                       CBitmap* image);
    static void setDragHandler(DragHandler handler);
    DragResult doDrag(CDropSource* source, const CPoint& offset = CPoint(), CBitmap* image = nullptr);
    bool isDragging() const { return dragSession != nullptr; }
    // Delivers the items as a drop at `where` (frame coordinates): enter, move and drop, as a
    // drag in this process ends on this frame. Answers whether a view took them.
    bool dropInto(CDropSource* source, const CPoint& where);

    // Called by a container for a view leaving the tree, so no pointer to it stays here.
    void onViewRemoved(CView* view);
    void addIdleView(CView* view);
    void removeIdleView(CView* view);

    // Milliseconds from a monotonic clock, or from the clock a test sets (null restores it).
    using TickSource = uint32_t (*)();
    uint32_t getTicks() const;
    void setTickSource(TickSource source) { tickSource = source; }
    // The clock of frames without their own source, and of the timers.
    static uint32_t getDefaultTicks();
    static void setDefaultTickSource(TickSource source);

    // A frame is tied to its window and editor, so it is never copied.
    CBaseObject* newCopy() const override { return nullptr; }

    CLASS_METHODS_NOCOPY(CFrame, CViewContainer)

private:
    void redraw(const CRect& rect);
    // Invalidates the dirty views and redraws what is invalid.
    void drawInvalid();
    // The open text edit's field, over everything else.
    void drawEditOverlay(CDrawContext* context, const CRect& rect);
    void updateMouseOver(const CPoint& where, const CButtonState& buttons);

    struct DragSession;
    // Moves, releases and modifier keys of the drag under way.
    void trackDrag(const CPoint& where, const CButtonState& buttons, bool released);
    static CDragContainer* itemsOf(CDropSource* source);

    DragSession* dragSession = nullptr;
    void* systemWindow;
    VSTGUIEditorInterface* editor;
    std::unique_ptr<CXcbWindow> window;
    COffscreenContext* image = nullptr;
    CDrawLog* drawLog = nullptr;
    std::vector<CRect> invalidRects;
    std::vector<CView*> idleViews;
    TickSource tickSource = nullptr;
    CView* focusView = nullptr;
    CView* modalView = nullptr;
    CView* losingFocus = nullptr;
    CView* mouseOverView = nullptr;
    CPoint position;
    CPoint mouseLocation;
    CButtonState mouseButtons;
    int32 mouseDownsUnderWay = 0;
    CCursorType cursor = kCursorDefault;
};
} // namespace VSTGUI
