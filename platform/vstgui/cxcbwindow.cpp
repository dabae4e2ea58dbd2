#include "cxcbwindow.h"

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
#include <chrono>
#include <deque>
#include <poll.h>
#include <map>
#include <string>
#include <vector>

namespace VSTGUI
{
namespace
{
// Glyphs of the X core cursor font.
uint16_t cursorGlyph(CCursorType type)
{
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

xcb_visualtype_t* findVisual(const xcb_screen_t* screen, xcb_visualid_t id)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == id)
                return visuals.data;
    return nullptr;
}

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

// X key symbols of the keys with a virtual key code.
uint8_t virtualKeyOf(uint32_t keysym)
{
    static const std::map<uint32_t, uint8_t> keys = {
        {0xff08, VKEY_BACK},     {0xff09, VKEY_TAB},      {0xff0b, VKEY_CLEAR},    {0xff0d, VKEY_RETURN},
        {0xff13, VKEY_PAUSE},    {0xff1b, VKEY_ESCAPE},   {0x0020, VKEY_SPACE},    {0xff57, VKEY_END},
        {0xff50, VKEY_HOME},     {0xff51, VKEY_LEFT},     {0xff52, VKEY_UP},       {0xff53, VKEY_RIGHT},
        {0xff54, VKEY_DOWN},     {0xff55, VKEY_PAGEUP},   {0xff56, VKEY_PAGEDOWN}, {0xff60, VKEY_SELECT},
        {0xff61, VKEY_PRINT},    {0xff8d, VKEY_ENTER},    {0xff63, VKEY_INSERT},   {0xffff, VKEY_DELETE},
        {0xff6a, VKEY_HELP},     {0xffaa, VKEY_MULTIPLY}, {0xffab, VKEY_ADD},      {0xffac, VKEY_SEPARATOR},
        {0xffad, VKEY_SUBTRACT}, {0xffae, VKEY_DECIMAL},  {0xffaf, VKEY_DIVIDE},   {0xff7f, VKEY_NUMLOCK},
        {0xff14, VKEY_SCROLL},   {0xffe1, VKEY_SHIFT},    {0xffe2, VKEY_SHIFT},    {0xffe3, VKEY_CONTROL},
        {0xffe4, VKEY_CONTROL},  {0xffe9, VKEY_ALT},      {0xffea, VKEY_ALT},      {0xffbd, VKEY_EQUALS},
    };
    if (keysym >= 0xffb0 && keysym <= 0xffb9)
        return uint8_t(VKEY_NUMPAD0 + (keysym - 0xffb0));
    if (keysym >= 0xffbe && keysym <= 0xffc9)
        return uint8_t(VKEY_F1 + (keysym - 0xffbe));
    auto found = keys.find(keysym);
    return found == keys.end() ? 0 : found->second;
}

// The character of a key symbol: Latin-1 directly, the 0x01000000 range as Unicode.
int32 characterOf(uint32_t keysym)
{
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        return int32(keysym);
    if ((keysym & 0xff000000) == 0x01000000)
        return int32(keysym & 0x00ffffff);
    return 0;
}

uint8_t vstModifiersOf(uint16_t state)
{
    uint8_t modifier = 0;
    if (state & XCB_MOD_MASK_SHIFT)
        modifier |= MODIFIER_SHIFT;
    if (state & XCB_MOD_MASK_1)
        modifier |= MODIFIER_ALTERNATE;
    if (state & XCB_MOD_MASK_CONTROL)
        modifier |= MODIFIER_CONTROL;
    if (state & XCB_MOD_MASK_4)
        modifier |= MODIFIER_COMMAND;
    return modifier;
}
// Text of a file URI list: one path per "file:" line, percent escapes decoded.
std::vector<std::string> pathsOfUriList(const std::string& list)
{
    auto hex = [](char c)
    {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < list.size())
    {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("file:", 0) != 0)
            continue;
        std::string rest = line.substr(5);
        // "file:///path" or "file://host/path": the path starts at the third slash.
        if (rest.rfind("//", 0) == 0)
        {
            const size_t slash = rest.find('/', 2);
            if (slash == std::string::npos)
                continue;
            rest = rest.substr(slash);
        }
        std::string path;
        for (size_t i = 0; i < rest.size(); ++i)
        {
            if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0)
            {
                path += char(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
                i += 2;
            }
            else
                path += rest[i];
        }
        if (!path.empty() && path.find('\0') == std::string::npos)
            paths.push_back(path);
    }
    return paths;
}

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

const char* const kAtomNames[kAtomCount] = {
    "XdndAware",    "XdndEnter",     "XdndPosition",   "XdndStatus",    "XdndLeave",   "XdndDrop",
    "XdndFinished", "XdndSelection", "XdndActionCopy", "text/uri-list", "UTF8_STRING", "MORVA_DROP",
    "CLIPBOARD",    "TARGETS",       "INCR",           "TEXT",          "text/plain;charset=utf-8",
    "MORVA_CLIPBOARD", "MORVA_TIME", "TIMESTAMP",      "MULTIPLE",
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
std::vector<xcb_window_t>& ownWindows()
{
    static std::vector<xcb_window_t> windows;
    return windows;
}

// Pieces of this size at most; a smaller answer goes in one property.
constexpr size_t kIncrChunk = 64 * 1024;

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
} // namespace

struct CXcbWindow::State
{
    CFrame* frame = nullptr;
    xcb_atom_t atoms[kAtomCount] = {};
    std::deque<xcb_generic_event_t*> queued;
    Drop drop;
    Outgoing outgoing;
    std::vector<Transfer> transfers;
    xcb_timestamp_t clipboardTime = 0;
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_visualtype_t* visual = nullptr;
    xcb_window_t window = 0;
    cairo_surface_t* surface = nullptr;
    xcb_font_t cursorFont = 0;
    std::map<CCursorType, xcb_cursor_t> cursors;
    std::vector<xcb_keysym_t> keysyms;
    uint8_t firstKeycode = 0;
    uint8_t keysymsPerKeycode = 0;
    CCoord width = 0;
    CCoord height = 0;
    // Double clicks: the last press's time, place and button.
    xcb_timestamp_t lastPressTime = 0;
    CPoint lastPressPoint;
    xcb_button_t lastPressButton = 0;

    ~State()
    {
        for (xcb_generic_event_t* event : queued)
            std::free(event);
        if (drop.items)
            drop.items->forget();
        if (surface)
        {
            // Cairo keeps state per connection; finished here, it cannot outlive the
            // connection and be found again by a later one at the same address.
            cairo_device_t* device = cairo_device_reference(cairo_surface_get_device(surface));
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

    uint32_t keysymOf(xcb_keycode_t keycode, bool shifted) const
    {
        if (keysymsPerKeycode == 0 || keycode < firstKeycode)
            return 0;
        const size_t at = size_t(keycode - firstKeycode) * keysymsPerKeycode;
        if (at + keysymsPerKeycode > keysyms.size())
            return 0;
        uint32_t sym = keysyms[at + (shifted && keysymsPerKeycode > 1 ? 1 : 0)];
        if (sym == 0)
            sym = keysyms[at];
        // Letters without a shifted symbol of their own take the upper case.
        if (shifted && sym >= 'a' && sym <= 'z' && keysyms[at + 1] == 0)
            sym -= 'a' - 'A';
        return sym;
    }
};

std::unique_ptr<CXcbWindow> CXcbWindow::create(CFrame* frame, void* parentWindow)
{
    auto state = std::make_unique<State>();
    state->frame = frame;
    int screenNumber = 0;
    state->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(state->connection))
        return nullptr;
    const xcb_setup_t* setup = xcb_get_setup(state->connection);
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return nullptr;
    state->screen = screens.data;

    const auto parent = xcb_window_t(reinterpret_cast<uintptr_t>(parentWindow));
    // The parent must exist on this display before a child can be made in it.
    xcb_generic_error_t* error = nullptr;
    auto* geometry =
        xcb_get_geometry_reply(state->connection, xcb_get_geometry(state->connection, parent), &error);
    std::free(error);
    if (!geometry)
        return nullptr;
    std::free(geometry);

    state->visual = findVisual(state->screen, state->screen->root_visual);
    if (!state->visual)
        return nullptr;

    CRect size = frame->getViewSize();
    state->width = std::max<CCoord>(1, size.getWidth());
    state->height = std::max<CCoord>(1, size.getHeight());
    state->window = xcb_generate_id(state->connection);
    const uint32_t events =
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
        XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
        XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
        XCB_EVENT_MASK_PROPERTY_CHANGE;
    const uint32_t values[] = {state->screen->black_pixel, events};
    xcb_create_window(state->connection, XCB_COPY_FROM_PARENT, state->window, parent, 0, 0,
                      uint16_t(state->width), uint16_t(state->height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      state->screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(state->connection, state->window);

    // The window takes drops from other programs (XDND version 5).
    xcb_intern_atom_cookie_t cookies[kAtomCount];
    for (int i = 0; i < kAtomCount; ++i)
        cookies[i] =
            xcb_intern_atom(state->connection, 0, uint16_t(std::strlen(kAtomNames[i])), kAtomNames[i]);
    for (int i = 0; i < kAtomCount; ++i)
        if (auto* reply = xcb_intern_atom_reply(state->connection, cookies[i], nullptr))
        {
            state->atoms[i] = reply->atom;
            std::free(reply);
        }
    const uint32_t version = 5;
    xcb_change_property(state->connection, XCB_PROP_MODE_REPLACE, state->window, state->atoms[kXdndAware],
                        XCB_ATOM_ATOM, 32, 1, &version);

    state->surface = cairo_xcb_surface_create(state->connection, state->window, state->visual,
                                              int(state->width), int(state->height));

    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    if (auto* mapping = xcb_get_keyboard_mapping_reply(
            state->connection, xcb_get_keyboard_mapping(state->connection, setup->min_keycode, count),
            nullptr))
    {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int length = xcb_get_keyboard_mapping_keysyms_length(mapping);
        state->keysyms.assign(syms, syms + std::max(0, length));
        state->firstKeycode = setup->min_keycode;
        state->keysymsPerKeycode = mapping->keysyms_per_keycode;
        std::free(mapping);
    }
    xcb_flush(state->connection);
    ownWindows().push_back(state->window);
    std::unique_ptr<CXcbWindow> window(new CXcbWindow(std::move(state)));
    SystemClipboard::windowOpened(window.get());
    return window;
}

CXcbWindow::CXcbWindow(std::unique_ptr<State> state) : state(std::move(state)) {}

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
    cairo_xcb_surface_set_size(state->surface, int(state->width), int(state->height));
    xcb_flush(state->connection);
}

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
        xcb_create_glyph_cursor(c, cursor, state->cursorFont, state->cursorFont, glyph, uint16_t(glyph + 1),
                                0, 0, 0, 0xffff, 0xffff, 0xffff);
        found = state->cursors.emplace(type, cursor).first;
    }
    const uint32_t value = found->second;
    xcb_change_window_attributes(c, state->window, XCB_CW_CURSOR, &value);
    xcb_flush(c);
}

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
    cairo_surface_flush(image->getSurface());
    cairo_t* cr = cairo_create(state->surface);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image->getSurface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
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
    CFrame* frame = state->frame;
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
            const float distance = (e->detail == 4 || e->detail == 6) ? 1.f : -1.f;
            const CMouseWheelAxis axis = e->detail <= 5 ? kMouseWheelAxisY : kMouseWheelAxisX;
            frame->onWheel(where, axis, distance, buttonsOf(e->state));
            break;
        }
        int32 buttons = buttonsOf(e->state) | buttonBit(e->detail) | modifiers;
        const bool near = std::abs(where.x - state->lastPressPoint.x) <= 4 &&
                          std::abs(where.y - state->lastPressPoint.y) <= 4;
        if (e->detail == state->lastPressButton && near && e->time - state->lastPressTime < 400)
        {
            buttons |= kDoubleClick;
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
        xcb_flush(state->connection);
        frame->onMouseDown(where, buttons);
        break;
    }
    case XCB_BUTTON_RELEASE:
    {
        auto* e = reinterpret_cast<xcb_button_release_event_t*>(event);
        if (e->detail >= 4 && e->detail <= 7)
            break;
        CPoint where(e->event_x, e->event_y);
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
        frame->onMouseMoved(where, buttonsOf(e->state));
        break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    {
        auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
        const uint32_t keysym = state->keysymOf(e->detail, e->state & XCB_MOD_MASK_SHIFT);
        VstKeyCode key{};
        key.virt = virtualKeyOf(keysym);
        key.character = characterOf(keysym);
        key.modifier = vstModifiersOf(e->state);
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
        if (e->selection == state->atoms[kClipboard])
            SystemClipboard::ownershipLost(this);
        break;
    }
    case XCB_PROPERTY_NOTIFY:
        continueTransfer(event);
        break;
    default:
        break;
    }
}

void CXcbWindow::sendToSource(uint32_t type, uint32_t data1, uint32_t data4)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = state->drop.source;
    message.type = type;
    message.data.data32[0] = state->window;
    message.data.data32[1] = data1;
    message.data.data32[4] = data4;
    xcb_send_event(state->connection, 0, state->drop.source, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(state->connection);
}

void CXcbWindow::requestDropData(uint32_t target)
{
    xcb_convert_selection(state->connection, state->window, state->atoms[kXdndSelection], target,
                          state->atoms[kDropProperty], XCB_CURRENT_TIME);
    xcb_flush(state->connection);
}

void CXcbWindow::handleDrag(void* clientMessage)
{
    auto* e = static_cast<xcb_client_message_event_t*>(clientMessage);
    const xcb_atom_t* atoms = state->atoms;
    Drop& drop = state->drop;
    CFrame* frame = state->frame;
    const uint32_t* data = e->data.data32;
    if (e->format != 32 || (e->type != atoms[kXdndEnter] && data[0] != drop.source))
        return;
    // The source has the pointer: the modifiers held now (Alt for a copy) are read from the
    // server, as a move of our own would carry them.
    if (e->type == atoms[kXdndPosition] || e->type == atoms[kXdndDrop])
        if (auto* pointer = xcb_query_pointer_reply(state->connection,
                                                    xcb_query_pointer(state->connection, state->window), nullptr))
        {
            frame->setCurrentMouseButtons(modifiersOf(pointer->mask));
            std::free(pointer);
        }
    if (e->type == atoms[kXdndEnter])
    {
        endDrag();
        drop.source = data[0];
        requestDropData(atoms[kUriList]);
    }
    else if (e->type == atoms[kXdndPosition])
    {
        const CPoint screen(int16_t(data[2] >> 16), int16_t(data[2] & 0xffff));
        drop.where = screen - getScreenPosition();
        drop.positioned = true;
        if (drop.items)
        {
            if (!drop.entered)
                frame->onDragEnter(drop.items, drop.where);
            drop.entered = true;
            frame->onDragMove(drop.items, drop.where);
        }
        sendToSource(atoms[kXdndStatus], 1, atoms[kXdndActionCopy]);
    }
    else if (e->type == atoms[kXdndLeave])
    {
        if (drop.entered)
            frame->onDragLeave(drop.items, drop.where);
        endDrag();
    }
    else if (e->type == atoms[kXdndDrop])
    {
        drop.dropPending = true;
        if (drop.items)
            finishDrop();
    }
}

void CXcbWindow::receiveDropData(void* selectionNotify)
{
    auto* e = static_cast<xcb_selection_notify_event_t*>(selectionNotify);
    Drop& drop = state->drop;
    if (!drop.source || drop.items || e->selection != state->atoms[kXdndSelection])
        return;
    std::string bytes;
    if (e->property != XCB_NONE)
    {
        // At most 4 MiB; a longer offer is cut, never read past.
        auto* reply =
            xcb_get_property_reply(state->connection,
                                   xcb_get_property(state->connection, 1, state->window, e->property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                                   nullptr);
        if (reply)
        {
            const int length = xcb_get_property_value_length(reply);
            bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         size_t(std::max(0, length)));
            std::free(reply);
        }
    }
    else if (!drop.triedText)
    {
        // No file list on offer: the drag may carry text.
        drop.triedText = true;
        requestDropData(state->atoms[kUtf8String]);
        return;
    }
    drop.items = new CDragContainer;
    if (e->target == state->atoms[kUriList])
        for (const std::string& path : pathsOfUriList(bytes))
            drop.items->addItem(CDragContainer::kFile, path);
    else if (!bytes.empty())
        drop.items->addItem(CDragContainer::kText, bytes);
    if (drop.positioned)
    {
        state->frame->onDragEnter(drop.items, drop.where);
        drop.entered = true;
    }
    if (drop.dropPending)
        finishDrop();
}

void CXcbWindow::finishDrop()
{
    Drop& drop = state->drop;
    bool taken = false;
    if (drop.items && drop.items->getCount() > 0)
    {
        if (!drop.entered)
            state->frame->onDragEnter(drop.items, drop.where);
        taken = state->frame->onDrop(drop.items, drop.where);
    }
    else if (drop.entered)
        state->frame->onDragLeave(drop.items, drop.where);
    drop.entered = false;
    sendToSource(state->atoms[kXdndFinished], taken ? 1 : 0,
                 taken ? state->atoms[kXdndActionCopy] : XCB_NONE);
    endDrag();
}

void CXcbWindow::endDrag()
{
    Drop& drop = state->drop;
    if (drop.items)
        drop.items->forget();
    drop = Drop();
}
//------------------------------------------------------------------------------------------------
// The CLIPBOARD selection (ICCCM).

void* CXcbWindow::waitFor(const std::function<bool(void*)>& wanted, int timeoutMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    xcb_connection_t* c = state->connection;
    xcb_flush(c);
    for (;;)
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
        {
            if (wanted(event))
                return event;
            state->queued.push_back(event);
        }
        if (xcb_connection_has_error(c))
            return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return nullptr;
        pollfd watch{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&watch, 1, int(left));
    }
}

uint32_t CXcbWindow::serverTime()
{
    // A property change on our own window answers with the server's time.
    xcb_change_property(state->connection, XCB_PROP_MODE_APPEND, state->window, state->atoms[kTimeProperty],
                        XCB_ATOM_STRING, 8, 0, nullptr);
    const xcb_atom_t property = state->atoms[kTimeProperty];
    const xcb_window_t window = state->window;
    void* found = waitFor(
        [&](void* event)
        {
            auto* e = static_cast<xcb_property_notify_event_t*>(event);
            return (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && e->window == window && e->atom == property;
        },
        1000);
    if (!found)
        return XCB_CURRENT_TIME;
    const uint32_t time = static_cast<xcb_property_notify_event_t*>(found)->time;
    std::free(found);
    return time;
}

bool CXcbWindow::takeClipboard()
{
    xcb_connection_t* c = state->connection;
    const xcb_timestamp_t time = serverTime();
    xcb_set_selection_owner(c, state->window, state->atoms[kClipboard], time);
    auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, state->atoms[kClipboard]), nullptr);
    const bool owned = reply && reply->owner == state->window;
    std::free(reply);
    if (owned)
        state->clipboardTime = time;
    return owned;
}

void CXcbWindow::answerSelectionRequest(void* request)
{
    auto* e = static_cast<xcb_selection_request_event_t*>(request);
    const xcb_atom_t* atoms = state->atoms;
    xcb_connection_t* c = state->connection;
    xcb_selection_notify_event_t answer{};
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.time = e->time;
    answer.requestor = e->requestor;
    answer.selection = e->selection;
    answer.target = e->target;
    answer.property = XCB_NONE;
    // Old clients name no property; the target stands in for it.
    const xcb_atom_t property = e->property != XCB_NONE ? e->property : e->target;
    // The CLIPBOARD answers with the process's offer, the drag selection with the drag's items.
    const bool dragged = e->selection == atoms[kXdndSelection] && state->outgoing.ownsSelection;
    const ClipboardData& offer = dragged ? state->outgoing.items : SystemClipboard::getOffer();
    auto text = offer.find(SystemClipboard::kText);
    auto uris = offer.find(SystemClipboard::kUriList);
    const bool ours = dragged || (e->selection == atoms[kClipboard] && e->owner == state->window &&
                                  SystemClipboard::getCurrentSerial() != 0 &&
                                  (e->time == XCB_CURRENT_TIME || e->time >= state->clipboardTime));
    const std::string* data = nullptr;
    std::string latin1;
    xcb_atom_t type = e->target;
    if (!ours)
        ;
    else if (e->target == atoms[kTargets])
    {
        std::vector<xcb_atom_t> targets = {atoms[kTargets], atoms[kTimestamp]};
        if (text != offer.end())
            targets.insert(targets.end(),
                           {atoms[kUtf8String], atoms[kTextPlainUtf8], atoms[kTextAtom], XCB_ATOM_STRING});
        if (uris != offer.end())
            targets.push_back(atoms[kUriList]);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, e->requestor, property, XCB_ATOM_ATOM, 32,
                            uint32_t(targets.size()), targets.data());
        answer.property = property;
    }
    else if (e->target == atoms[kTimestamp])
    {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, e->requestor, property, XCB_ATOM_INTEGER, 32, 1,
                            &state->clipboardTime);
        answer.property = property;
    }
    else if (text != offer.end() && (e->target == atoms[kUtf8String] || e->target == atoms[kTextPlainUtf8] ||
                                     e->target == atoms[kTextAtom] || e->target == XCB_ATOM_STRING))
    {
        data = &text->second;
        if (e->target == atoms[kTextAtom])
            type = atoms[kUtf8String];
        else if (e->target == XCB_ATOM_STRING)
        {
            // STRING is Latin-1: what it cannot carry becomes a question mark.
            const std::string& utf8 = text->second;
            for (size_t i = 0; i < utf8.size(); ++i)
            {
                const unsigned char c = utf8[i];
                if (c < 0x80)
                    latin1 += char(c);
                else if ((c == 0xc2 || c == 0xc3) && i + 1 < utf8.size())
                    latin1 += char(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3f));
                else if ((c & 0xc0) == 0xc0)
                {
                    latin1 += '?';
                    while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xc0) == 0x80)
                        ++i;
                }
            }
            data = &latin1;
        }
    }
    else if (uris != offer.end() && e->target == atoms[kUriList])
        data = &uris->second;

    if (data)
    {
        if (data->size() <= kIncrChunk)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, e->requestor, property, type, 8,
                                uint32_t(data->size()), data->data());
        else
        {
            // Too large for one request: announced, then written a piece each time the
            // requestor deletes the property.
            const uint32_t length = uint32_t(std::min<size_t>(data->size(), UINT32_MAX));
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, e->requestor, XCB_CW_EVENT_MASK, &mask);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, e->requestor, property, atoms[kIncr], 32, 1, &length);
            Transfer transfer;
            transfer.requestor = e->requestor;
            transfer.property = property;
            transfer.type = type;
            transfer.data = *data;
            std::erase_if(state->transfers, [&](const Transfer& t)
                          { return t.requestor == e->requestor && t.property == property; });
            state->transfers.push_back(std::move(transfer));
        }
        answer.property = property;
    }
    xcb_send_event(c, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&answer));
    xcb_flush(c);
}

void CXcbWindow::continueTransfer(void* propertyNotify)
{
    auto* e = static_cast<xcb_property_notify_event_t*>(propertyNotify);
    if (e->state != XCB_PROPERTY_DELETE)
        return;
    for (auto it = state->transfers.begin(); it != state->transfers.end(); ++it)
    {
        if (it->requestor != e->window || it->property != e->atom)
            continue;
        const size_t piece = std::min(kIncrChunk, it->data.size() - it->sent);
        // The last, empty piece ends the transfer.
        xcb_change_property(state->connection, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8,
                            uint32_t(piece), it->data.data() + it->sent);
        it->sent += piece;
        if (piece == 0)
            state->transfers.erase(it);
        xcb_flush(state->connection);
        return;
    }
}

bool CXcbWindow::readProperty(uint32_t property, std::string& bytes, uint32_t& type)
{
    xcb_connection_t* c = state->connection;
    bytes.clear();
    for (uint32_t offset = 0;;)
    {
        // Read in pieces of 1 MiB (in 32-bit units) and deleted once read whole.
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, state->window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, 1 << 18),
            nullptr);
        if (!reply)
            return false;
        type = reply->type;
        const int length = std::max(0, xcb_get_property_value_length(reply));
        const uint32_t after = reply->bytes_after;
        if (bytes.size() + size_t(length) > SystemClipboard::kReadLimit)
        {
            std::free(reply);
            xcb_delete_property(c, state->window, property);
            return false;
        }
        bytes.append(static_cast<const char*>(xcb_get_property_value(reply)), size_t(length));
        std::free(reply);
        offset += uint32_t(length) / 4;
        if (after == 0)
            break;
    }
    xcb_delete_property(c, state->window, property);
    xcb_flush(c);
    return true;
}

namespace
{
// What is left of the timeout before the deadline; 0 once it has passed.
int untilDeadline(int timeoutMilliseconds, CXcbWindow::Deadline deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    return int(std::clamp<long long>(left, 0, timeoutMilliseconds));
}
} // namespace

bool CXcbWindow::convertClipboard(uint32_t target, std::string& bytes, int timeoutMilliseconds,
                                  Deadline deadline)
{
    xcb_connection_t* c = state->connection;
    const xcb_atom_t* atoms = state->atoms;
    const xcb_window_t window = state->window;
    const xcb_atom_t property = atoms[kClipboardProperty];
    xcb_delete_property(c, window, property);
    xcb_convert_selection(c, window, atoms[kClipboard], target, property, serverTime());
    void* found = waitFor(
        [&](void* event)
        {
            auto* e = static_cast<xcb_selection_notify_event_t*>(event);
            return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY && e->requestor == window &&
                   e->selection == atoms[kClipboard];
        },
        untilDeadline(timeoutMilliseconds, deadline));
    if (!found)
        return false;
    const bool refused = static_cast<xcb_selection_notify_event_t*>(found)->property == XCB_NONE;
    std::free(found);
    if (refused)
        return false;
    uint32_t type = 0;
    if (!readProperty(property, bytes, type))
        return false;
    if (type != atoms[kIncr])
        return true;
    // Pieces follow, each announced by a new value of the property; an empty one ends them.
    // An owner that sends them slowly cannot hold the window's thread past the deadline.
    std::string whole;
    for (;;)
    {
        const int wait = untilDeadline(timeoutMilliseconds, deadline);
        if (wait <= 0)
            return false;
        void* next = waitFor(
            [&](void* event)
            {
                auto* e = static_cast<xcb_property_notify_event_t*>(event);
                return (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && e->window == window &&
                       e->atom == property && e->state == XCB_PROPERTY_NEW_VALUE;
            },
            wait);
        if (!next)
            return false;
        std::free(next);
        std::string piece;
        if (!readProperty(property, piece, type))
            return false;
        if (piece.empty())
            break;
        if (whole.size() + piece.size() > SystemClipboard::kReadLimit)
            return false;
        whole += piece;
    }
    bytes = std::move(whole);
    return true;
}

bool CXcbWindow::readClipboard(std::map<std::string, std::string>& data, int timeoutMilliseconds,
                               Deadline deadline)
{
    xcb_connection_t* c = state->connection;
    if (xcb_connection_has_error(c))
        return false;
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, state->atoms[kClipboard]), nullptr);
    const bool someone = owner && owner->owner != XCB_NONE;
    std::free(owner);
    if (!someone)
        return false;
    data.clear();
    // Only what the owner lists among its targets is asked for; without a list, text.
    std::string bytes;
    std::vector<xcb_atom_t> targets;
    if (convertClipboard(state->atoms[kTargets], bytes, timeoutMilliseconds, deadline))
        for (size_t at = 0; at + sizeof(xcb_atom_t) <= bytes.size(); at += sizeof(xcb_atom_t))
        {
            xcb_atom_t target = 0;
            std::memcpy(&target, bytes.data() + at, sizeof target);
            targets.push_back(target);
        }
    auto offered = [&](xcb_atom_t target)
    { return targets.empty() || std::find(targets.begin(), targets.end(), target) != targets.end(); };
    if (!targets.empty() && offered(state->atoms[kUriList]) &&
        convertClipboard(state->atoms[kUriList], bytes, timeoutMilliseconds, deadline) && !bytes.empty())
        data[SystemClipboard::kUriList] = bytes;
    if (offered(state->atoms[kUtf8String]) &&
        convertClipboard(state->atoms[kUtf8String], bytes, timeoutMilliseconds, deadline))
        data[SystemClipboard::kText] = bytes;
    else if (offered(XCB_ATOM_STRING) &&
             convertClipboard(XCB_ATOM_STRING, bytes, timeoutMilliseconds, deadline))
    {
        // STRING is Latin-1.
        std::string text;
        for (unsigned char c : bytes)
            if (c < 0x80)
                text += char(c);
            else
            {
                text += char(0xc0 | (c >> 6));
                text += char(0x80 | (c & 0x3f));
            }
        data[SystemClipboard::kText] = text;
    }
    return !data.empty();
}
//------------------------------------------------------------------------------------------------
// The XDND source.

void CXcbWindow::sendXdnd(uint32_t to, uint32_t type, uint32_t data1, uint32_t data2, uint32_t data3,
                          uint32_t data4)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = to;
    message.type = type;
    message.data.data32[0] = state->window;
    message.data.data32[1] = data1;
    message.data.data32[2] = data2;
    message.data.data32[3] = data3;
    message.data.data32[4] = data4;
    xcb_send_event(state->connection, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(state->connection);
}

uint32_t CXcbWindow::awareWindowAt(const CPoint& screen)
{
    xcb_connection_t* c = state->connection;
    const xcb_window_t root = state->screen->root;
    xcb_window_t window = root;
    // Down the stack of windows under the point to the first that takes drops.
    for (int depth = 0; depth < 32; ++depth)
    {
        auto* reply = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, root, window, int16_t(screen.x), int16_t(screen.y)), nullptr);
        const xcb_window_t child = reply ? reply->child : XCB_NONE;
        std::free(reply);
        if (child == XCB_NONE)
            return 0;
        window = child;
        const auto& own = ownWindows();
        if (std::find(own.begin(), own.end(), window) != own.end())
            return 0;
        auto* aware = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, state->atoms[kXdndAware], XCB_ATOM_ATOM, 0, 1), nullptr);
        const bool takes = aware && xcb_get_property_value_length(aware) >= 4 &&
                           *static_cast<const uint32_t*>(xcb_get_property_value(aware)) >= 3;
        std::free(aware);
        if (takes)
            return window;
    }
    return 0;
}

void CXcbWindow::dragTo(const CPoint& screen, const std::map<std::string, std::string>& items)
{
    Outgoing& out = state->outgoing;
    const xcb_atom_t* atoms = state->atoms;
    if (!out.ownsSelection)
    {
        out.items = items;
        out.time = serverTime();
        xcb_set_selection_owner(state->connection, state->window, atoms[kXdndSelection], out.time);
        out.ownsSelection = true;
    }
    const xcb_window_t target = awareWindowAt(screen);
    if (target != out.target)
    {
        if (out.target)
            sendXdnd(out.target, atoms[kXdndLeave], 0, 0, 0, 0);
        out.target = target;
        out.accepted = false;
        if (target)
        {
            const bool files = items.count(SystemClipboard::kUriList) != 0;
            const bool text = items.count(SystemClipboard::kText) != 0;
            sendXdnd(target, atoms[kXdndEnter], 5u << 24, files ? atoms[kUriList] : atoms[kUtf8String],
                     files && text ? atoms[kUtf8String] : XCB_NONE, XCB_NONE);
        }
    }
    out.awaitingStatus = target != 0;
    if (target)
        sendXdnd(target, atoms[kXdndPosition], 0,
                 (uint32_t(uint16_t(int16_t(screen.x))) << 16) | uint16_t(int16_t(screen.y)), out.time,
                 atoms[kXdndActionCopy]);
}

void CXcbWindow::handleOutgoing(void* clientMessage)
{
    auto* e = static_cast<xcb_client_message_event_t*>(clientMessage);
    Outgoing& out = state->outgoing;
    if (e->format != 32 || !out.target || e->data.data32[0] != out.target)
        return;
    if (e->type == state->atoms[kXdndStatus])
    {
        out.accepted = e->data.data32[1] & 1;
        out.awaitingStatus = false;
    }
    else
    {
        out.finished = true;
        out.taken = e->data.data32[1] & 1;
    }
}

bool CXcbWindow::dropHere(int timeoutMilliseconds)
{
    Outgoing& out = state->outgoing;
    if (!out.target)
        return false;
    // The answer to the last position decides.
    pumpOutgoing([&] { return !out.awaitingStatus; }, timeoutMilliseconds);
    // A target that has not said yes hears a leave.
    if (!out.accepted)
    {
        cancelDrag();
        return false;
    }
    sendXdnd(out.target, state->atoms[kXdndDrop], 0, out.time, 0, 0);
    out.finished = false;
    // The target asks for the items and then says it is done.
    pumpOutgoing([&] { return out.finished; }, timeoutMilliseconds);
    const bool taken = out.finished && out.taken;
    // The selection stays answerable until the drag is over.
    out.target = 0;
    cancelDrag();
    return taken;
}

// Answers the drag's messages and requests until `done`; other events wait for processEvents.
void CXcbWindow::pumpOutgoing(const std::function<bool()>& done, int timeoutMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    xcb_connection_t* c = state->connection;
    xcb_flush(c);
    while (!done() && !xcb_connection_has_error(c))
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
        {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST)
                answerSelectionRequest(event);
            else if (type == XCB_CLIENT_MESSAGE)
                handle(event);
            else
            {
                state->queued.push_back(event);
                continue;
            }
            std::free(event);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (done() || left <= 0)
            break;
        pollfd watch{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&watch, 1, int(left));
    }
}

void CXcbWindow::cancelDrag()
{
    Outgoing& out = state->outgoing;
    if (out.target)
        sendXdnd(out.target, state->atoms[kXdndLeave], 0, 0, 0, 0);
    if (out.ownsSelection)
    {
        xcb_set_selection_owner(state->connection, XCB_NONE, state->atoms[kXdndSelection], out.time);
        xcb_flush(state->connection);
    }
    out = Outgoing();
}
} // namespace VSTGUI
