/*
 * Puts a frame on the screen as an X11 child window and feeds it input. create fills a State step
 * by step, and if a step fails ~State releases what exists by then. From there the caller drives
 * the window: waitForEvents sleeps, processEvents takes events from State's queue and then from
 * xcb, and handle turns them into frame calls or passes them to the drag and clipboard methods.
 * Pixels go the other way, from the frame's image through present. Requests that need no answer
 * are only buffered by xcb, so methods that change what is seen end with a flush.
 */
#include "cxcbwindowstate.h"

#include "cdragcontainer.h"
#include "cdrawcontext.h"
#include "cframe.h"
#include "csystemclipboard.h"

#include <cairo-xcb.h>
#include <cairo.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <poll.h>
#include <map>
#include <string>
#include <vector>

namespace VSTGUI
{
using namespace xcbwindow;

namespace xcbwindow
{
// The X windows this process has open: create adds one, the CXcbWindow destructor removes it. A
// function-local static is built at the first call, so the order in which other static objects
// start does not matter.
std::vector<xcb_window_t>& ownWindows()
{
    static std::vector<xcb_window_t> windows;
    return windows;
}

// Only Shift, Control, Mod1 (Alt) and Mod4 are carried over. Caps Lock and the other modifier bits
// are dropped, so a lock left on does not change a click. State 0x05, Shift (1) plus Control (4),
// gives kShift | kControl.
CButtonState modifiersOf(uint16_t state)
{
    int32 buttons = 0;
    if (state & XCB_MOD_MASK_SHIFT)
        buttons |= kShift;
    if (state & XCB_MOD_MASK_CONTROL)
        buttons |= kControl;
    if (state & XCB_MOD_MASK_1)
        buttons |= kAlt;
    if (state & XCB_MOD_MASK_4)
        buttons |= kApple;
    return buttons;
}
} // namespace xcbwindow

namespace
{
// Glyphs of the X core cursor font.
uint16_t cursorGlyph(CCursorType type)
{
    // Shapes in this font come in pairs, the picture at an even number and its mask at the next
    // one; setCursor relies on that when it asks for glyph + 1.
    switch (type)
    {
    case kCursorWait:
        return 150; // watch
    case kCursorHSize:
        return 108; // sb_h_double_arrow
    case kCursorVSize:
        return 116; // sb_v_double_arrow
    case kCursorSizeAll:
        return 52; // fleur
    case kCursorNESWSize:
        return 12; // bottom_left_corner
    case kCursorNWSESize:
        return 14; // bottom_right_corner
    case kCursorCopy:
        return 90; // plus
    case kCursorNotAllowed:
        return 0; // X_cursor
    case kCursorHand:
        return 60; // hand2
    case kCursorDefault:
    default:
        return 68; // left_ptr
    }
}

// Walks the visuals of every depth the screen allows. The result points into the connection's
// setup data, so it is valid only while the connection is open; null when no depth has the id.
xcb_visualtype_t* findVisual(const xcb_screen_t* screen, xcb_visualid_t id)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == id)
                return visuals.data;
    return nullptr;
}

// The modifiers plus the buttons held, in X numbering: 2 is the middle button and 3 the right. The
// X state has no bits for buttons above 5, so a held button 8 or 9 does not show here.
CButtonState buttonsOf(uint16_t state)
{
    int32 buttons = modifiersOf(state);
    if (state & XCB_BUTTON_MASK_1)
        buttons |= kLButton;
    if (state & XCB_BUTTON_MASK_2)
        buttons |= kMButton;
    if (state & XCB_BUTTON_MASK_3)
        buttons |= kRButton;
    return buttons;
}

// Maps the button an event is about, as opposed to those already held. The wheel's numbers 4 to 7
// give 0, as does any unknown button.
int32 buttonBit(xcb_button_t button)
{
    switch (button)
    {
    case 1:
        return kLButton;
    case 2:
        return kMButton;
    case 3:
        return kRButton;
    case 8:
        return kButton4;
    case 9:
        return kButton5;
    default:
        return 0;
    }
}

// Position is meaning here: create stores the atom of entry i in State::atoms[i], which the rest
// of the code reads by named index. An entry added or moved must be matched in that index list, or
// every later atom is wrong.
const char* const kAtomNames[kAtomCount] = {
    "XdndAware",    "XdndEnter",     "XdndPosition",   "XdndStatus",    "XdndLeave",   "XdndDrop",
    "XdndFinished", "XdndSelection", "XdndActionCopy", "text/uri-list", "UTF8_STRING", "MORVA_DROP",
    "CLIPBOARD",    "TARGETS",       "INCR",           "TEXT",          "text/plain;charset=utf-8",
    "MORVA_CLIPBOARD", "MORVA_TIME", "TIMESTAMP",      "MULTIPLE",
};
} // namespace

// The order matters: cairo goes first because it still uses the connection, then the server-side
// objects, then the connection itself. Each step checks that its object was made, since create
// also ends here when it gives up halfway.
CXcbWindow::State::~State()
{
    for (xcb_generic_event_t* event : queued)
        std::free(event);
    // A drop still in progress holds a reference to its items, given back here.
    if (drop.items)
        drop.items->forget();
    if (surface)
    {
        // Cairo keeps state per connection; finished here, it cannot outlive the
        // connection and be found again by a later one at the same address.
        cairo_device_t* device = cairo_device_reference(cairo_surface_get_device(surface));
        // The surface holds a reference to its device, so the extra reference taken above keeps
        // the device alive long enough to be finished after the surface is gone.
        cairo_surface_destroy(surface);
        if (device)
        {
            cairo_device_finish(device);
            cairo_device_destroy(device);
        }
    }
    if (connection)
    {
        for (auto& [type, cursor] : cursors)
            xcb_free_cursor(connection, cursor);
        if (cursorFont)
            xcb_close_font(connection, cursorFont);
        if (window)
            xcb_destroy_window(connection, window);
        // A round trip: the window is gone before the host, on its own connection, goes on.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        xcb_disconnect(connection);
    }
}

// Each early return destroys the State, which closes the connection and frees what was made so
// far.
std::unique_ptr<CXcbWindow> CXcbWindow::create(CFrame* frame, void* parentWindow)
{
    auto state = std::make_unique<State>();
    state->frame = frame;
    int screenNumber = 0;
    state->connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect gives a connection object even when it fails, so the error has to be asked for,
    // and the object must still be disconnected, which ~State does.
    if (xcb_connection_has_error(state->connection))
        return nullptr;
    const xcb_setup_t* setup = xcb_get_setup(state->connection);
    auto screens = xcb_setup_roots_iterator(setup);
    // The display name chooses the screen: for ":0.1" screenNumber is 1 and the loop takes one
    // step. A number beyond the last screen leaves rem at 0, which is refused below.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return nullptr;
    state->screen = screens.data;

    // The pointer is not an address: its value is the host's window id, cut to the 32 bits of an X
    // id.
    const auto parent = xcb_window_t(reinterpret_cast<uintptr_t>(parentWindow));
    // The parent must exist on this display before a child can be made in it.
    xcb_generic_error_t* error = nullptr;
    auto* geometry =
        xcb_get_geometry_reply(state->connection, xcb_get_geometry(state->connection, parent), &error);
    // Exactly one of reply and error is expected, and free accepts null, so the error is released
    // without a test.
    std::free(error);
    if (!geometry)
        return nullptr;
    std::free(geometry);

    // Cairo needs the full description of the visual to know the pixel layout. It must be the same
    // visual the window is created with below, the root's.
    state->visual = findVisual(state->screen, state->screen->root_visual);
    if (!state->visual)
        return nullptr;

    CRect size = frame->getViewSize();
    // X refuses windows with a zero width or height, so a frame of 0 by 0 becomes 1 by 1. setSize
    // applies the same rule.
    state->width = std::max<CCoord>(1, size.getWidth());
    state->height = std::max<CCoord>(1, size.getHeight());
    state->window = xcb_generate_id(state->connection);
    const uint32_t events =
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
        XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
        XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
        XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The values must stand in the order of their mask bits, lowest first: back pixel, then event
    // mask.
    const uint32_t values[] = {state->screen->black_pixel, events};
    xcb_create_window(state->connection, XCB_COPY_FROM_PARENT, state->window, parent, 0, 0,
                      uint16_t(state->width), uint16_t(state->height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      state->screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(state->connection, state->window);

    // The window takes drops from other programs (XDND version 5).
    xcb_intern_atom_cookie_t cookies[kAtomCount];
    // All requests go out before the first answer is read, so the names cost about one round trip
    // together and not one each.
    for (int i = 0; i < kAtomCount; ++i)
        cookies[i] =
            xcb_intern_atom(state->connection, 0, uint16_t(std::strlen(kAtomNames[i])), kAtomNames[i]);
    for (int i = 0; i < kAtomCount; ++i)
        if (auto* reply = xcb_intern_atom_reply(state->connection, cookies[i], nullptr))
        {
            // An answer that does not come leaves its slot as State initialised it.
            state->atoms[i] = reply->atom;
            std::free(reply);
        }
    const uint32_t version = 5;
    xcb_change_property(state->connection, XCB_PROP_MODE_REPLACE, state->window, state->atoms[kXdndAware],
                        XCB_ATOM_ATOM, 32, 1, &version);

    // Cairo is given the size because it does not ask the server for it; setSize has to keep the
    // two equal.
    state->surface = cairo_xcb_surface_create(state->connection, state->window, state->visual,
                                              int(state->width), int(state->height));

    // The result is not looked at: the window is created without XKB too.
    state->keyboard.open(state->connection);
    xcb_flush(state->connection);
    // The window is announced only now that nothing can fail any more, so a failed create leaves
    // no entry behind. The constructor is private, hence new and not make_unique.
    ownWindows().push_back(state->window);
    std::unique_ptr<CXcbWindow> window(new CXcbWindow(std::move(state)));
    SystemClipboard::windowOpened(window.get());
    return window;
}

CXcbWindow::CXcbWindow(std::unique_ptr<State> state) : state(std::move(state)) {}

// The State is destroyed after this body, so the drag can still be called off over a live
// connection, and the window leaves the list and the clipboard before its X id is destroyed.
CXcbWindow::~CXcbWindow()
{
    cancelDrag();
    std::erase(ownWindows(), state->window);
    SystemClipboard::windowClosed(this);
}

uint32_t CXcbWindow::getWindowID() const
{
    return state->window;
}

// Asks the server at each call by translating the window's own (0, 0) to the root. The position
// cannot be kept, as the host may move its window without this child moving inside it. Without an
// answer a default point is returned.
CPoint CXcbWindow::getScreenPosition() const
{
    auto* reply = xcb_translate_coordinates_reply(
        state->connection,
        xcb_translate_coordinates(state->connection, state->window, state->screen->root, 0, 0), nullptr);
    if (!reply)
        return CPoint();
    const CPoint where(reply->dst_x, reply->dst_y);
    std::free(reply);
    return where;
}

void CXcbWindow::setSize(CCoord width, CCoord height)
{
    state->width = std::max<CCoord>(1, width);
    state->height = std::max<CCoord>(1, height);
    const uint32_t values[] = {uint32_t(state->width), uint32_t(state->height)};
    xcb_configure_window(state->connection, state->window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    // Cairo does not notice the resize by itself and would go on clipping to the old size.
    cairo_xcb_surface_set_size(state->surface, int(state->width), int(state->height));
    xcb_flush(state->connection);
}

// A cursor is made the first time its type is asked for and kept in State until the window closes,
// so later changes cost one request. The font is opened with the first cursor and shared by all of
// them.
void CXcbWindow::setCursor(CCursorType type)
{
    xcb_connection_t* c = state->connection;
    auto found = state->cursors.find(type);
    if (found == state->cursors.end())
    {
        if (!state->cursorFont)
        {
            state->cursorFont = xcb_generate_id(c);
            xcb_open_font(c, state->cursorFont, 6, "cursor");
        }
        const xcb_cursor_t cursor = xcb_generate_id(c);
        const uint16_t glyph = cursorGlyph(type);
        // Black shape on white mask: for the hand, glyph 60 is the picture and 61 the mask. The
        // number 6 in the font request above is the length of the name.
        xcb_create_glyph_cursor(c, cursor, state->cursorFont, state->cursorFont, glyph, uint16_t(glyph + 1),
                                0, 0, 0, 0xffff, 0xffff, 0xffff);
        found = state->cursors.emplace(type, cursor).first;
    }
    const uint32_t value = found->second;
    xcb_change_window_attributes(c, state->window, XCB_CW_CURSOR, &value);
    xcb_flush(c);
}

// A grab stays until it is released by a call with false or the connection closes, so each true
// needs its false.
void CXcbWindow::grabInput(bool on)
{
    xcb_connection_t* c = state->connection;
    if (on)
    {
        // Not owner events: presses over other windows come here too, not to them.
        constexpr uint16_t kPointer =
            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
        xcb_discard_reply(c, xcb_grab_pointer(c, 0, state->window, kPointer, XCB_GRAB_MODE_ASYNC,
                                              XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME)
                                 .sequence);
        // Both grabs have a reply; it is discarded because xcb would otherwise keep it in memory
        // until asked. So the method does not wait and does not tell whether the server granted
        // the grab.
        xcb_discard_reply(c, xcb_grab_keyboard(c, 0, state->window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC)
                                 .sequence);
    }
    else
    {
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

void CXcbWindow::present(COffscreenContext* image, const CRect& rect)
{
    if (!image || !state->surface)
        return;
    // Drawing cairo still holds back for the image must reach its pixels before they are copied.
    cairo_surface_flush(image->getSurface());
    cairo_t* cr = cairo_create(state->surface);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cr);
    // SOURCE replaces the window's pixels and does not blend with them, so transparent parts of
    // the image leave no trace of the previous picture.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Image and window share their origin, so a pixel lands at its own coordinates and the clip
    // alone limits the copy to rect.
    cairo_set_source_surface(cr, image->getSurface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Two flushes: cairo turns its pending work into X requests, then xcb sends them.
    cairo_surface_flush(state->surface);
    xcb_flush(state->connection);
}

bool CXcbWindow::processEvents()
{
    if (xcb_connection_has_error(state->connection))
        return false;
    // Events set aside while the window waited for an answer come first.
    while (!state->queued.empty())
    {
        xcb_generic_event_t* event = state->queued.front();
        // Removed before it is handled, because a handler that waits for an answer appends to this
        // same queue, and a nested call must not meet the event again.
        state->queued.pop_front();
        handle(event);
        std::free(event);
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(state->connection))
    {
        handle(event);
        std::free(event);
    }
    return !xcb_connection_has_error(state->connection);
}

void CXcbWindow::waitForEvents(int milliseconds)
{
    if (xcb_connection_has_error(state->connection))
        return;
    // Events xcb already read wait in its queue, where poll cannot see them.
    if (xcb_generic_event_t* queued = xcb_poll_for_queued_event(state->connection))
    {
        // Moved to State's queue, which processEvents empties first. The event is older than those
        // xcb still holds, so the order of arrival is kept.
        state->queued.push_back(queued);
        return;
    }
    pollfd watch{xcb_get_file_descriptor(state->connection), POLLIN, 0};
    ::poll(&watch, 1, milliseconds);
}

int CXcbWindow::getFileDescriptor() const
{
    return xcb_get_file_descriptor(state->connection);
}

void CXcbWindow::handle(void* genericEvent)
{
    auto* event = static_cast<xcb_generic_event_t*>(genericEvent);
    // XKB events come first because the server assigns their number at run time, so they cannot be
    // a case of the switch.
    if (state->keyboard.handle(event))
        return;
    CFrame* frame = state->frame;
    // The top bit marks events sent by another client: a client message, 33, arrives as 161, and
    // the mask makes it 33 again. Errors of unchecked requests arrive here too, with type 0, and
    // end in the default branch.
    switch (event->response_type & 0x7f)
    {
    case XCB_EXPOSE:
    {
        auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
        frame->invalidRect(CRect(e->x, e->y, e->x + e->width, e->y + e->height));
        break;
    }
    case XCB_BUTTON_PRESS:
    {
        auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
        CPoint where(e->event_x, e->event_y);
        const CButtonState modifiers = modifiersOf(e->state);
        // Buttons 4 to 7 are the wheel's steps, up, down, left and right.
        if (e->detail >= 4 && e->detail <= 7)
        {
            // Up and left are +1, down and right -1: button 5 gives -1 on the Y axis, button 6
            // gives +1 on the X axis.
            const float distance = (e->detail == 4 || e->detail == 6) ? 1.f : -1.f;
            const CMouseWheelAxis axis = e->detail <= 5 ? kMouseWheelAxisY : kMouseWheelAxisX;
            frame->onWheel(where, axis, distance, buttonsOf(e->state));
            break;
        }
        // The state of a press is that from just before it, so the pressed button is not in it and
        // is added from detail.
        int32 buttons = buttonsOf(e->state) | buttonBit(e->detail) | modifiers;
        // Up to 4 pixels on each axis count as the same place: after a press at (100, 50), one at
        // (103, 46) is near and one at (105, 50) is not.
        const bool near = std::abs(where.x - state->lastPressPoint.x) <= 4 &&
                          std::abs(where.y - state->lastPressPoint.y) <= 4;
        if (e->detail == state->lastPressButton && near && e->time - state->lastPressTime < kDoubleClickInterval)
        {
            buttons |= kDoubleClick;
            // No button has the number 0, so a third quick press starts a new pair and is not a
            // second double click.
            state->lastPressButton = 0;
        }
        else
        {
            state->lastPressButton = e->detail;
            state->lastPressTime = e->time;
            state->lastPressPoint = where;
        }
        // Keys reach a child window only while it has the focus; a click gives it.
        xcb_set_input_focus(state->connection, XCB_INPUT_FOCUS_PARENT, state->window, e->time);
        // Sent before the frame handles the press, which may take long or wait for events itself.
        // The focus request carries the press's time so that the server can ignore it if the focus
        // has moved since.
        xcb_flush(state->connection);
        frame->onMouseDown(where, buttons);
        break;
    }
    case XCB_BUTTON_RELEASE:
    {
        auto* e = reinterpret_cast<xcb_button_release_event_t*>(event);
        // A wheel step is a press and a release; the press did the work.
        if (e->detail >= 4 && e->detail <= 7)
            break;
        CPoint where(e->event_x, e->event_y);
        // Here the state still contains a released button 1, 2 or 3, so adding it changes nothing.
        // For 8 and 9, which the state cannot show, detail is the only source.
        frame->onMouseUp(where, buttonsOf(e->state) | buttonBit(e->detail));
        break;
    }
    case XCB_MOTION_NOTIFY:
    {
        auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
        CPoint where(e->event_x, e->event_y);
        frame->onMouseMoved(where, buttonsOf(e->state));
        break;
    }
    case XCB_LEAVE_NOTIFY:
    {
        auto* e = reinterpret_cast<xcb_leave_notify_event_t*>(event);
        CPoint where(e->event_x, e->event_y);
        // The pointer's position on leaving is passed on as a last move, so the frame can drop
        // what it highlighted under the pointer.
        frame->onMouseMoved(where, buttonsOf(e->state));
        break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    {
        auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
        VstKeyCode key = state->keyboard.keyOf(*e);
        // A key inside an unfinished dead-key sequence gives neither code nor character and must
        // not reach the frame as an empty key.
        if (key.virt == 0 && key.character == 0)
            break;
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
            frame->onKeyDown(key);
        else
            frame->onKeyUp(key);
        break;
    }
    case XCB_CLIENT_MESSAGE:
    {
        auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
        // Status and Finished are answers to a drag this window sends out; other messages belong
        // to a drag coming in from another program.
        if (e->type == state->atoms[kXdndStatus] || e->type == state->atoms[kXdndFinished])
            handleOutgoing(event);
        else
            handleDrag(event);
        break;
    }
    case XCB_SELECTION_NOTIFY:
        receiveDropData(event);
        break;
    case XCB_SELECTION_REQUEST:
        answerSelectionRequest(event);
        break;
    case XCB_SELECTION_CLEAR:
    {
        auto* e = reinterpret_cast<xcb_selection_clear_event_t*>(event);
        // Only the loss of the clipboard is reported; the drag selection also passes through here
        // and is left alone.
        if (e->selection == state->atoms[kClipboard])
            SystemClipboard::ownershipLost(this);
        break;
    }
    case XCB_PROPERTY_NOTIFY:
        // Also called for changes that belong to no transfer, such as those of this window's own
        // properties; continueTransfer finds no match and ignores them.
        continueTransfer(event);
        break;
    default:
        break;
    }
}
} // namespace VSTGUI
