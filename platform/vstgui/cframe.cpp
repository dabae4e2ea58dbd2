/*
 * Runs the root of a view tree: input from an optional platform window goes to the modal view, the
 * focus view or the view under the pointer, and invalid areas are painted into an offscreen image
 * that the window then presents. One turn is idle, which reads events, calls idle views, fires
 * timers and draws. A drag blocks inside doDrag, whose runModal loop keeps events coming while the
 * mouse and key handlers divert them to trackDrag. Frames of the process find one another through
 * a shared list. onViewRemoved clears the modal, focus and hover pointers when their view leaves
 * the tree.
 */
#include "cframe.h"

#include "ccontrol.h"
#include "cdragcontainer.h"
#include "cdrawcontext.h"
#include "cdropsource.h"
#include "csystemclipboard.h"
#include "ctextedit.h"
#include "cvstguitimer.h"
#include "cxcbwindow.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <utility>

namespace VSTGUI
{
namespace
{
std::atomic<CFrame::TickSource> defaultTickSource{nullptr};
std::atomic<CFrame::DragHandler> dragHandler{nullptr};

// Every frame of the process, for drags between them; used on the main thread only.
std::vector<CFrame*>& allFrames()
{
    static std::vector<CFrame*> frames;
    return frames;
}

CFrame::ModalEventSource& modalEventSource()
{
    static CFrame::ModalEventSource installed;
    return installed;
}

bool isSelfOrAncestor(const CView* candidate, const CView* view)
{
    for (; view; view = view->getParentView())
        if (view == candidate)
            return true;
    return false;
}

// Events reach a view in the coordinates of its size, which are its parent's.
CPoint toViewCoordinates(const CView* view, CPoint where)
{
    // A view without a parent gets the point unchanged, in frame coordinates.
    if (CView* parent = view->getParentView())
        parent->frameToLocal(where);
    return where;
}

CRect frameRectOf(const CView* view)
{
    // Only the origin is converted; moveTo keeps width and height. A view at 10, 10 whose parent
    // starts at 100, 50 in the frame gives a rectangle starting at 110, 60.
    CRect rect = view->getViewSize();
    CPoint origin = rect.getTopLeft();
    if (CView* parent = view->getParentView())
        parent->localToFrame(origin);
    return rect.moveTo(origin);
}
} // namespace

// The tree works from 0, 0 whatever the given rectangle: one at 40, 30 of 300 by 200 becomes 0, 0
// to 300, 200, and 40, 30 goes to position, which getPosition returns while there is no window.
CFrame::CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor)
    : CViewContainer(CRect(size).moveTo(0, 0)), systemWindow(systemWindow), editor(editor),
      position(size.getTopLeft())
{
    // No parent will attach the root, so it attaches itself and then names itself as its own
    // frame.
    CViewContainer::attached(nullptr);
    frame = this;
    allFrames().push_back(this);
    if (systemWindow)
    {
        window = CXcbWindow::create(this, systemWindow);
        invalid();
    }
}

uint32_t CFrame::getPlatformWindowID() const
{
    return window ? window->getWindowID() : 0;
}

CPoint CFrame::getPosition() const
{
    return window ? window->getScreenPosition() : position;
}

void CFrame::setCursor(CCursorType type)
{
    if (type == cursor)
        return;
    cursor = type;
    if (window)
        window->setCursor(type);
}

CFrame::~CFrame()
{
    // Taken off the list first, so a drag from another frame can no longer pick this one as its
    // target during teardown.
    std::erase(allFrames(), this);
    // Has to come before window.reset, since it is the window that gives up the input grab.
    setModalView(nullptr);
    // Children leave while the frame can still clear its pointers to them.
    setFocusView(nullptr);
    removeAll(true);
    invalidRects.clear();
    window.reset();
    if (image)
        image->forget();
}

void CFrame::setViewSize(const CRect& rect, bool invalidate)
{
    CRect local = rect;
    const bool resized = local.getWidth() != size.getWidth() || local.getHeight() != size.getHeight();
    // The editor may refuse a new size, and then nothing has changed yet. It gets the wanted
    // rectangle moved to 0, 0 and the current size; a rectangle that differs only in position is
    // not put to it.
    if (editor && resized && !editor->beforeSizeChange(CRect(local).moveTo(0, 0), size))
        return;
    CViewContainer::setViewSize(local.moveTo(0, 0), false);
    // size now holds the new value. An image of other dimensions is dropped here and redraw
    // creates one that fits.
    if (image && (image->getWidth() != size.getWidth() || image->getHeight() != size.getHeight()))
    {
        image->forget();
        image = nullptr;
    }
    if (window)
        window->setSize(size.getWidth(), size.getHeight());
    // With a window the whole frame is repainted even if the caller passed false for invalidate.
    if (invalidate || window)
        invalid();
}

void CFrame::setFocusView(CView* view)
{
    // A view asking for the focus while it loses it (a text edit committing with a gesture)
    // does not undo the change under way.
    if (view == focusView || (view && view == losingFocus))
        return;
    CView* old = focusView;
    focusView = view;
    if (old)
    {
        // looseFocus may change the focus again and so come back here. Keeping the outer value in
        // a local lets the inner call restore it, so the guard above still holds for the outer
        // change.
        CView* outer = std::exchange(losingFocus, old);
        old->looseFocus();
        losingFocus = outer;
    }
    // looseFocus may already have moved the focus elsewhere.
    if (focusView == view && view)
        view->takeFocus();
}

void CFrame::setModalView(CView* view)
{
    if (view == modalView)
        return;
    // The window's grab changes only between no modal view and some modal view; replacing one
    // modal view by another keeps it.
    const bool grabbed = modalView != nullptr;
    modalView = view;
    if (window && grabbed != (view != nullptr))
        window->grabInput(view != nullptr);
}

void CFrame::beginEdit(int32 index)
{
    if (editor)
        editor->beginEdit(index);
}

void CFrame::endEdit(int32 index)
{
    if (editor)
        editor->endEdit(index);
}

void CFrame::invalidRect(const CRect& rect)
{
    CRect r = rect;
    r.normalize().bound(size);
    if (r.isEmpty())
        return;
    // Overlapping rectangles merge, so no pixel is drawn twice in one idle.
    for (bool merged = true; merged;)
    {
        // A merged rectangle may reach ones already passed, so the scan starts over after each
        // merge, which also avoids the iterator that erase made invalid. With 0 to 10 and 20 to 30
        // queued, a new 5 to 25 first grows to 0 to 25 and then to 0 to 30.
        merged = false;
        for (auto it = invalidRects.begin(); it != invalidRects.end(); ++it)
            if (it->rectOverlap(r))
            {
                r.unite(*it);
                invalidRects.erase(it);
                merged = true;
                break;
            }
    }
    invalidRects.push_back(r);
}

void CFrame::redraw(const CRect& rect)
{
    if (!image)
        image = COffscreenContext::create(this, size.getWidth(), size.getHeight());
    if (!image)
        return;
    // pushClipRect reads its rectangle in the current offset's coordinates, so the offset has to
    // be zero before the clip is set.
    image->setOffset(CPoint());
    image->setDrawLog(drawLog);
    image->pushClipRect(rect);
    // Clears within the clip only, so the rest of the image keeps what earlier passes drew.
    image->clear();
    drawRect(image, rect);
    // Drawn after the whole tree, so the open edit lies above views that come later in drawing
    // order.
    drawEditOverlay(image, rect);
    image->popClipRect();
    if (window)
        window->present(image, rect);
}

void CFrame::drawEditOverlay(CDrawContext* context, const CRect& rect)
{
    auto* edit = dynamic_cast<CTextEdit*>(focusView);
    if (!edit || !edit->isEditing() || !edit->isAttached())
        return;
    // Shown only where the edit itself is: inside every container around it.
    CRect visible = frameRectOf(edit);
    for (const CView* view = edit; view; view = view->getParentView())
    {
        if (!view->isVisible())
            return;
        // The root has no parent and is left out here; the bound to rect below limits the result
        // instead.
        if (view->getParentView())
            visible.bound(frameRectOf(view));
    }
    visible.bound(rect);
    if (visible.isEmpty())
        return;
    CPoint origin;
    if (CView* parent = edit->getParentView())
        parent->localToFrame(origin);
    // visible is in frame coordinates, so the clip is pushed while the frame's offset still holds.
    // Only then does the offset move to the parent's origin, in whose coordinates the edit draws.
    context->pushClipRect(visible);
    const CPoint saved = context->getOffset();
    context->setOffset(origin);
    edit->drawEditField(context);
    context->setOffset(saved);
    context->popClipRect();
}

void CFrame::idle()
{
    // Held: a click may close the editor, which releases the frame.
    remember();
    // The answer is not needed here: idle views, timers and drawing go on after the window is
    // lost.
    readEvents();
    runTimersAndDraw();
    forget();
}

// False exactly once, on the call that finds the window's events ended and drops it. Later calls
// return true, as for a frame that had no window from the start.
bool CFrame::readEvents()
{
    if (!window || window->processEvents())
        return true;
    window.reset();
    return false;
}

int CFrame::getEventFileDescriptor() const
{
    return window ? window->getFileDescriptor() : -1;
}

void CFrame::runTimersAndDraw()
{
    remember();
    // A view may stop idling, or leave the tree, while another one idles.
    const std::vector<CView*> idling = idleViews;
    // The pointer is only compared until the live list confirms it, because a view removed by an
    // earlier onIdle may no longer exist.
    for (CView* view : idling)
        if (std::find(idleViews.begin(), idleViews.end(), view) != idleViews.end())
            view->onIdle();
    CVSTGUITimer::fireTimers(CVSTGUITimer::getNow());
    drawInvalid();
    forget();
}

void CFrame::drawInvalid()
{
    // Turns dirty views into invalid rectangles before the swap, so they are drawn in this turn
    // and not the next.
    invalidateDirtyViews();
    // Drawing may invalidate again; that waits for the next turn.
    std::vector<CRect> pending;
    pending.swap(invalidRects);
    for (const CRect& rect : pending)
        redraw(rect);
}

void CFrame::setModalEventSource(ModalEventSource source)
{
    modalEventSource() = std::move(source);
}

// Blocks until done returns true, drawing and taking events in turn. The loop itself calls no idle
// views and fires no timers. False means the events ended first: the window was lost, or without a
// window the installed source was empty or returned false.
bool CFrame::runModal(const std::function<bool()>& done)
{
    remember();
    bool ended = false;
    for (;;)
    {
        drawInvalid();
        // Tested before waiting, so a condition already met returns without taking another event.
        if ((ended = done()))
            break;
        if (window)
        {
            // Waiting in short steps keeps a redraw asked for by the events themselves prompt.
            window->waitForEvents(50);
            if (!window->processEvents())
            {
                window.reset();
                break;
            }
        }
        else if (const ModalEventSource& source = modalEventSource(); !source || !source(this))
            break;
    }
    forget();
    return ended;
}

// Draws the whole frame, which makes the queued rectangles pointless. The image still belongs to
// the frame, and a later change of size releases it, so a caller keeping it longer must remember
// it.
COffscreenContext* CFrame::renderToImage()
{
    invalidRects.clear();
    redraw(size);
    return image;
}

void CFrame::updateMouseOver(const CPoint& where, const CButtonState& buttons)
{
    CView* view = getViewAt(where, true);
    if (view == mouseOverView)
        return;
    if (CView* old = mouseOverView)
    {
        // Cleared before the call, so if the handler removes the view or moves the hover, the old
        // view is not told twice that the pointer left.
        mouseOverView = nullptr;
        CPoint local = toViewCoordinates(old, where);
        old->onMouseExited(local, buttons);
    }
    mouseOverView = view;
    if (view)
    {
        CPoint local = toViewCoordinates(view, where);
        view->onMouseEntered(local, buttons);
    }
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    mouseLocation = where;
    mouseButtons = buttons;
    if (CView* modal = modalView)
    {
        // Held because its own handler may close it and drop the last other reference.
        modal->remember();
        const CMouseEventResult result = modal->onMouseDown(where, buttons);
        modal->forget();
        return result;
    }
    // A click elsewhere ends the focus view's session, as a text edit expects.
    if (focusView && !where.isInside(frameRectOf(focusView)))
        setFocusView(nullptr);
    // A count rather than a flag: a handler may run a modal loop, which can deliver another mouse
    // down before this one returns.
    ++mouseDownsUnderWay;
    // Comes after the focus change, so the old focus view has finished its looseFocus before the
    // clicked view acts.
    const CMouseEventResult result = CViewContainer::onMouseDown(where, buttons);
    --mouseDownsUnderWay;
    return result;
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (dragSession)
    {
        trackDrag(where, buttons, true);
        return kMouseEventHandled;
    }
    mouseLocation = where;
    // The release leaves only the modifiers, so the hover update below sees no button held.
    mouseButtons = buttons.getModifierState();
    if (CView* modal = modalView)
        return modal->onMouseUp(where, buttons);
    const CMouseEventResult result = CViewContainer::onMouseUp(where, buttons);
    // Hover stands still while a view has the mouse, so the view now under the pointer is found
    // here.
    updateMouseOver(where, mouseButtons);
    return result;
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (dragSession)
    {
        trackDrag(where, buttons, false);
        return kMouseEventHandled;
    }
    mouseLocation = where;
    mouseButtons = buttons;
    if (CView* modal = modalView)
        return modal->onMouseMoved(where, buttons);
    // While a view holds the mouse after a press, others get no enter or exit; onMouseUp catches
    // up.
    if (!mouseDownView)
        updateMouseOver(where, buttons);
    return CViewContainer::onMouseMoved(where, buttons);
}

bool CFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                     const CButtonState& buttons)
{
    mouseLocation = where;
    if (CView* modal = modalView)
        return modal->onWheel(where, axis, distance, buttons);
    return CViewContainer::onWheel(where, axis, distance, buttons);
}

int32 CFrame::onKeyDown(VstKeyCode& keyCode)
{
    if (dragSession)
    {
        // A modifier pressed during the drag counts at once, as the pointer stands.
        trackDrag(mouseLocation, kLButton | mapVstKeyModifier(keyCode.modifier), false);
        return 1;
    }
    if (CView* modal = modalView)
    {
        // The modal view's answer is ignored and 1 returned, so a key it does not use reaches
        // neither the focus view nor the caller as unhandled.
        modal->remember();
        modal->onKeyDown(keyCode);
        modal->forget();
        return 1;
    }
    // -1 means the view did not use the key, which then goes on to the container; any other result
    // ends the search.
    if (focusView && focusView->isVisible())
        if (const int32 result = focusView->onKeyDown(keyCode); result != -1)
            return result;
    return CViewContainer::onKeyDown(keyCode);
}

int32 CFrame::onKeyUp(VstKeyCode& keyCode)
{
    if (dragSession)
    {
        // Letting go of a modifier counts at once too. The key event carries no mouse buttons, so
        // the left one is added to keep the drag looking held.
        trackDrag(mouseLocation, kLButton | mapVstKeyModifier(keyCode.modifier), false);
        return 1;
    }
    if (modalView)
        return 1;
    if (focusView && focusView->isVisible())
        if (const int32 result = focusView->onKeyUp(keyCode); result != -1)
            return result;
    return CViewContainer::onKeyUp(keyCode);
}

void CFrame::addIdleView(CView* view)
{
    // One entry per view, so a second request does not make it idle twice in a turn.
    if (std::find(idleViews.begin(), idleViews.end(), view) == idleViews.end())
        idleViews.push_back(view);
}

void CFrame::removeIdleView(CView* view)
{
    idleViews.erase(std::remove(idleViews.begin(), idleViews.end(), view), idleViews.end());
}

uint32_t CFrame::getTicks() const
{
    return tickSource ? tickSource() : getDefaultTicks();
}

void CFrame::setDefaultTickSource(TickSource source)
{
    defaultTickSource.store(source);
}

uint32_t CFrame::getDefaultTicks()
{
    if (const TickSource source = defaultTickSource.load())
        return source();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds: 3 s and 250000000 ns give 3250. The sum is made in 64 bits and then cut to 32,
    // so it wraps after about 49.7 days; an elapsed time taken as an unsigned difference survives
    // one wrap.
    return uint32_t(uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000);
}

// view may be a whole container, so each pointer is tested against its subtree. The focus view
// still gets looseFocus through setFocusView, while the hover view is dropped without an
// onMouseExited.
void CFrame::onViewRemoved(CView* view)
{
    if (modalView && isSelfOrAncestor(view, modalView))
        setModalView(nullptr);
    if (focusView && isSelfOrAncestor(view, focusView))
        setFocusView(nullptr);
    if (mouseOverView && isSelfOrAncestor(view, mouseOverView))
        mouseOverView = nullptr;
}
} // namespace VSTGUI

namespace VSTGUI
{
void CFrame::setDragHandler(DragHandler handler)
{
    dragHandler.store(handler);
}

// State of one drag, living on the stack of doDrag. dragSession points to it for just that long,
// and its being set is what diverts mouse and key events.
struct CFrame::DragSession
{
    CDragContainer* items = nullptr;
    // The frame the pointer is over, held while it is.
    CFrame* target = nullptr;
    // The last point in the target's own coordinates, kept because onDragLeave is sent when the
    // pointer is already elsewhere.
    CPoint targetWhere;
    // The items as other programs get them, when the pointer leaves the process's frames.
    ClipboardData outside;
    bool ended = false;
    DragResult result = kDragRefused;
};

DragResult CFrame::doDrag(CDropSource* source, const CPoint& offset, CBitmap* dragImage)
{
    if (!source || source->getCount() == 0)
        return kDragError;
    // An installed handler replaces the whole built-in drag, including its events and drop, and
    // its result is returned as it is.
    if (const DragHandler handler = dragHandler.load())
    {
        source->remember();
        const DragResult result = handler(this, source, offset, dragImage);
        source->forget();
        return result;
    }
    // A frame runs one drag at a time; a view that starts another from within a drag callback gets
    // kDragError.
    if (dragSession)
        return kDragError;
    remember();
    DragSession session;
    session.items = itemsOf(source);
    for (int32 i = 0; i < source->getCount(); ++i)
    {
        const void* buffer = nullptr;
        CDropSource::Type type = CDropSource::kBinary;
        const int32 length = source->getEntry(i, buffer, type);
        const std::string bytes(static_cast<const char*>(buffer), size_t(std::max(0, length)));
        // Files become URI lines, each ended by CRLF, and texts are joined by a newline, so "a"
        // and "b" give "a\nb". Binary entries are left out: a source with nothing else leaves
        // outside empty and is not offered to other programs.
        if (type == CDropSource::kFile)
            session.outside[SystemClipboard::kUriList] += SystemClipboard::fileURI(bytes) + "\r\n";
        else if (type == CDropSource::kText)
        {
            std::string& text = session.outside[SystemClipboard::kText];
            text += (text.empty() ? "" : "\n") + bytes;
        }
    }
    // Must be set before trackDrag, which dereferences it.
    dragSession = &session;
    // Where the drag starts counts as its first move.
    trackDrag(mouseLocation, mouseButtons.getButtonState() ? mouseButtons : CButtonState(kLButton), false);
    runModal([&] { return session.ended; });
    {
        // The events ended before the button came up: nothing is dropped.
        if (CFrame* target = std::exchange(session.target, nullptr))
        {
            target->onDragLeave(session.items, session.targetWhere);
            target->forget();
        }
    }
    if (window)
        window->cancelDrag();
    dragSession = nullptr;
    session.items->forget();
    // The release ended the drag; the view that started it hears no up event.
    if (session.ended)
        releaseMouseCapture();
    // Otherwise the frame would go on reporting the button that held the drag as pressed.
    mouseButtons = mouseButtons.getModifierState();
    forget();
    return session.result;
}

// One step of the drag: finds the frame under the pointer, sends leave and enter if it changed,
// then a move, or a drop on release. where is in the coordinates of the frame that started the
// drag.
void CFrame::trackDrag(const CPoint& where, const CButtonState& buttons, bool released)
{
    DragSession& session = *dragSession;
    // Events after the release, in the same batch, belong to no drag.
    if (session.ended)
        return;
    mouseLocation = where;
    // Frames are compared in screen coordinates. With this frame at 100, 100, the point 30, 40 is
    // 130, 140 on screen, and a frame at 120, 120 receives it as 10, 20.
    const CPoint screen = getPosition() + where;
    CFrame* over = nullptr;
    // The frame opened last lies on top.
    for (auto it = allFrames().rbegin(); it != allFrames().rend() && !over; ++it)
    {
        CRect area = (*it)->getViewSize();
        area.offset((*it)->getPosition());
        if ((*it)->isVisible() && screen.isInside(area))
            over = *it;
    }
    const CPoint local = over ? screen - over->getPosition() : CPoint();
    // Off the process's frames the drag goes to other programs.
    if (window && !over && !session.outside.empty())
        window->dragTo(screen, session.outside);
    else if (window)
        window->cancelDrag();
    if (over != session.target)
    {
        if (CFrame* old = std::exchange(session.target, nullptr))
        {
            old->onDragLeave(session.items, session.targetWhere);
            old->forget();
        }
        if (over)
        {
            // Paired with one forget on whichever way the target is left: leaving it, dropping on
            // it, or the cleanup in doDrag when events end early.
            over->remember();
            session.target = over;
            // Set before the callback, so views asking the target frame for buttons or pointer see
            // this drag and not its last own event.
            over->mouseButtons = buttons;
            over->mouseLocation = local;
            over->onDragEnter(session.items, local);
        }
    }
    session.targetWhere = local;
    if (CFrame* target = session.target)
    {
        target->mouseButtons = buttons;
        target->mouseLocation = local;
        if (released)
        {
            // Cleared before onDrop, so the cleanup in doDrag sends no leave to a frame that
            // already got the drop.
            session.target = nullptr;
            session.result = target->onDrop(session.items, local) ? kDragCopied : kDragRefused;
            target->mouseButtons = buttons.getModifierState();
            target->forget();
        }
        else
            target->onDragMove(session.items, local);
    }
    else if (released && window && !over)
        session.result = window->dropHere(3000) ? kDragCopied : kDragRefused;
    // Set after the drop has its result, and also when nothing took it; runModal stops at its next
    // test.
    if (released)
        session.ended = true;
}

// The caller owns the returned container and must forget it. Binary entries become kUnknown.
CDragContainer* CFrame::itemsOf(CDropSource* source)
{
    auto* drag = new CDragContainer;
    for (int32 i = 0; i < source->getCount(); ++i)
    {
        const void* buffer = nullptr;
        CDropSource::Type type = CDropSource::kBinary;
        const int32 size = source->getEntry(i, buffer, type);
        const CDragContainer::Type itemType = type == CDropSource::kFile   ? CDragContainer::kFile
                                              : type == CDropSource::kText ? CDragContainer::kText
                                                                           : CDragContainer::kUnknown;
        drag->addItem(itemType, std::string(static_cast<const char*>(buffer), size_t(std::max(0, size))));
    }
    return drag;
}

bool CFrame::dropInto(CDropSource* source, const CPoint& where)
{
    if (!source)
        return false;
    CDragContainer* drag = itemsOf(source);
    // Plays a complete drag at one point without any pointer, in the order views expect. onDrop
    // ends it, so no onDragLeave follows even when the drop is refused.
    onDragEnter(drag, where);
    onDragMove(drag, where);
    const bool taken = onDrop(drag, where);
    drag->forget();
    return taken;
}
} // namespace VSTGUI
