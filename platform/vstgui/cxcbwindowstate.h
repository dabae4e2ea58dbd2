#pragma once

// What the window's files share: its state, the atoms it names and the drags it takes part in.
// The window and its events, the drop target, the drag source and the CLIPBOARD each have
// a file of their own.

#include "cxcbkeyboard.h"
#include "cxcbwindow.h"

#include <cairo.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace VSTGUI
{
class CDragContainer;

namespace xcbwindow
{
enum Atom
{
    kXdndAware,
    kXdndEnter,
    kXdndPosition,
    kXdndStatus,
    kXdndLeave,
    kXdndDrop,
    kXdndFinished,
    kXdndSelection,
    kXdndActionCopy,
    kUriList,
    kUtf8String,
    kDropProperty,
    kClipboard,
    kTargets,
    kIncr,
    kTextAtom,
    kTextPlainUtf8,
    kClipboardProperty,
    kTimeProperty,
    kTimestamp,
    kMultiple,
    kAtomCount,
};

// A large answer to another program, handed over in pieces (ICCCM's INCR).
struct Transfer
{
    xcb_window_t requestor = 0;
    xcb_atom_t property = 0;
    xcb_atom_t type = 0;
    std::string data;
    size_t sent = 0;
    bool finished = false;
};

// A drag of this process's items over another program's window.
struct Outgoing
{
    xcb_window_t target = 0;
    bool accepted = false;
    bool finished = false;
    bool taken = false;
    bool ownsSelection = false;
    bool awaitingStatus = false;
    xcb_timestamp_t time = 0;
    std::map<std::string, std::string> items;
};

// The windows of this process's frames: a drag over them stays in the process.
std::vector<xcb_window_t>& ownWindows();

CButtonState modifiersOf(uint16_t state);

// Files or text dropped with the XDND protocol: the items are fetched as soon as a drag
// enters, and the frame sees the drag once they have arrived.
struct Drop
{
    xcb_window_t source = 0;
    CDragContainer* items = nullptr;
    CPoint where;
    bool positioned = false;
    bool entered = false;
    bool dropPending = false;
    bool triedText = false;
};
} // namespace xcbwindow

struct CXcbWindow::State
{
    CFrame* frame = nullptr;
    xcb_atom_t atoms[xcbwindow::kAtomCount] = {};
    std::deque<xcb_generic_event_t*> queued;
    xcbwindow::Drop drop;
    xcbwindow::Outgoing outgoing;
    std::vector<xcbwindow::Transfer> transfers;
    xcb_timestamp_t clipboardTime = 0;
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_visualtype_t* visual = nullptr;
    xcb_window_t window = 0;
    cairo_surface_t* surface = nullptr;
    xcb_font_t cursorFont = 0;
    std::map<CCursorType, xcb_cursor_t> cursors;
    xcbwindow::XcbKeyboard keyboard;
    CCoord width = 0;
    CCoord height = 0;
    // Double clicks: the last press's time, place and button.
    xcb_timestamp_t lastPressTime = 0;
    CPoint lastPressPoint;
    xcb_button_t lastPressButton = 0;

    ~State();
};
} // namespace VSTGUI
