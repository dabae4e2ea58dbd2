#pragma once

#include "aeffectx.h"
#include "vstguitypes.h"

#include <xcb/xcb.h>

#include <cstdint>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace VSTGUI::xcbwindow
{
// The X keyboard as the window reads it: the server's XKB keymap, with every group and shift
// level, and its state (modifiers, locks, the chosen layout group) as the server reports it.
// A layout changed or switched while the window is open is followed.
class XcbKeyboard
{
public:
    XcbKeyboard() = default;
    ~XcbKeyboard();
    XcbKeyboard(const XcbKeyboard&) = delete;
    XcbKeyboard& operator=(const XcbKeyboard&) = delete;

    // Asks for the core keyboard's changes, its map and state read at the first key; false
    // without XKB.
    bool open(xcb_connection_t* connection);
    // Takes an XKB event (keymap or state change); false for any other event.
    bool handle(const xcb_generic_event_t* event);
    // The key code of a key press or release: the virtual key for keys that have one, the
    // character (a Unicode code point) the key types, and the modifiers held. A dead key and
    // the keys after it compose one character (^ then e types ê); the keys of an unfinished
    // sequence give neither virtual key nor character.
    VstKeyCode keyOf(const xcb_key_press_event_t& event);

private:
    xkb_state* currentState();
    bool readKeymap();
    uint32_t keysymFor(xkb_state* lookup, xcb_keycode_t keycode, bool shortcut) const;
    // The key symbol a press gives after composing: 0 while a sequence goes on or ends unknown.
    uint32_t composed(uint32_t keysym);
    xkb_compose_state* composeState();

    xcb_connection_t* connection = nullptr;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    xkb_compose_table* composeTable = nullptr;
    xkb_compose_state* compose = nullptr;
    bool composeRead = false;
    bool listening = false;
    bool keymapAsked = false;
    int32_t device = -1;
    uint8_t firstEvent = 0;
};
} // namespace VSTGUI::xcbwindow
