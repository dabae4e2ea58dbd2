#include "cxcbkeyboard.h"

// The XKB header names a field "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <map>

namespace VSTGUI::xcbwindow
{
namespace
{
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

bool isLatin(uint32_t keysym)
{
    return keysym > 0x20 && keysym < 0x7f;
}

// The head every XKB event shares.
struct XkbEventHead
{
    uint8_t response_type;
    uint8_t xkbType;
    uint16_t sequence;
    xcb_timestamp_t time;
    uint8_t deviceID;
};
} // namespace

XcbKeyboard::~XcbKeyboard()
{
    xkb_compose_state_unref(compose);
    xkb_compose_table_unref(composeTable);
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
}

bool XcbKeyboard::open(xcb_connection_t* c)
{
    connection = c;
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent,
                                     nullptr))
        return false;
    device = xkb_x11_get_core_keyboard_device_id(c);
    context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (device < 0 || !context)
        return false;
    listening = true;
    // A new keyboard, a changed map (a layout set while the window is open) and every change of
    // modifiers and group (a layout switch) are reported to this connection.
    const uint16_t maps = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                          XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                          XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                          XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    const uint16_t states = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
                            XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
                            XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = states;
    details.stateDetails = states;
    xcb_xkb_select_events_aux(c, xcb_xkb_device_spec_t(device),
                              XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                  XCB_XKB_EVENT_TYPE_STATE_NOTIFY,
                              0, 0, maps, maps, &details);
    return true;
}

// Read at the first key press: compiling the table took a good part of opening the window,
// and a window only looked at never needs it.
xkb_compose_state* XcbKeyboard::composeState()
{
    if (composeRead || !context)
        return compose;
    composeRead = true;
    // The compose sequences of the user's locale, as their other programs use them.
    const char* locale = std::getenv("LC_ALL");
    for (const char* variable : {"LC_CTYPE", "LANG"})
        if (!locale || !*locale)
            locale = std::getenv(variable);
    composeTable = xkb_compose_table_new_from_locale(context, locale && *locale ? locale : "C",
                                                     XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (composeTable)
        compose = xkb_compose_state_new(composeTable, XKB_COMPOSE_STATE_NO_FLAGS);
    return compose;
}

// Read at the first key or change of state: asking the server for the map took a good part of
// opening the window, which many never type into.
xkb_state* XcbKeyboard::currentState()
{
    if (!keymapAsked && listening)
    {
        keymapAsked = true;
        readKeymap();
    }
    return state;
}

bool XcbKeyboard::readKeymap()
{
    xkb_keymap* newKeymap =
        xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* newState = newKeymap ? xkb_x11_state_new_from_device(newKeymap, connection, device) : nullptr;
    if (!newState)
    {
        // The map in use stays when the new one cannot be read.
        xkb_keymap_unref(newKeymap);
        return false;
    }
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    keymap = newKeymap;
    state = newState;
    return true;
}

bool XcbKeyboard::handle(const xcb_generic_event_t* event)
{
    if (!listening || (event->response_type & 0x7f) != firstEvent)
        return false;
    const auto* head = reinterpret_cast<const XkbEventHead*>(event);
    if (head->deviceID != device)
        return true;
    switch (head->xkbType)
    {
    // A map not read yet is read as it is when first needed.
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        if (state && reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event)->changed &
                         XCB_XKB_NKN_DETAIL_KEYCODES)
            readKeymap();
        break;
    case XCB_XKB_MAP_NOTIFY:
        if (state)
            readKeymap();
        break;
    case XCB_XKB_STATE_NOTIFY:
    {
        // The state read here is the server's latest; each change carries whole masks, so the
        // changes still queued bring it back in step before the keys that follow them.
        if (!currentState())
            break;
        const auto* e = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
        xkb_state_update_mask(state, e->baseMods, e->latchedMods, e->lockedMods,
                              xkb_layout_index_t(e->baseGroup), xkb_layout_index_t(e->latchedGroup),
                              e->lockedGroup);
        break;
    }
    default:
        break;
    }
    return true;
}

uint32_t XcbKeyboard::keysymFor(xkb_state* lookup, xcb_keycode_t keycode, bool shortcut) const
{
    const uint32_t sym = xkb_state_key_get_one_sym(lookup, keycode);
    if (!shortcut || sym == XKB_KEY_NoSymbol || isLatin(sym) || virtualKeyOf(sym))
        return sym;
    // Shortcuts are Latin letters on every layout, as desktop programs read them: Ctrl+C
    // copies with a Cyrillic group chosen too.
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, keycode);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout)
    {
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &syms) == 1 && isLatin(syms[0]))
            return syms[0];
    }
    return sym;
}

uint32_t XcbKeyboard::composed(uint32_t keysym)
{
    if (!compose || xkb_compose_state_feed(compose, keysym) != XKB_COMPOSE_FEED_ACCEPTED)
        return keysym;
    switch (xkb_compose_state_get_status(compose))
    {
    case XKB_COMPOSE_COMPOSING:
        return 0;
    case XKB_COMPOSE_COMPOSED:
        keysym = xkb_compose_state_get_one_sym(compose);
        xkb_compose_state_reset(compose);
        return keysym;
    case XKB_COMPOSE_CANCELLED:
        xkb_compose_state_reset(compose);
        return 0;
    case XKB_COMPOSE_NOTHING:
    default:
        return keysym;
    }
}

VstKeyCode XcbKeyboard::keyOf(const xcb_key_press_event_t& event)
{
    VstKeyCode key{};
    key.modifier = vstModifiersOf(event.state);
    const bool first = !keymapAsked;
    if (!currentState())
        return key;
    // A key another program sent carries its own modifiers and group, which the server's state
    // does not know of; so does the first key, pressed before that state was read.
    xkb_state* lookup = state;
    const bool sent = (event.response_type & 0x80) != 0 || first;
    if (sent && !(lookup = xkb_state_new(keymap)))
        return key;
    if (sent)
        xkb_state_update_mask(lookup, event.state & 0xff, 0, 0, 0, 0, (event.state >> 13) & 3);
    const bool shortcut = key.modifier & (MODIFIER_CONTROL | MODIFIER_ALTERNATE | MODIFIER_COMMAND);
    const uint32_t keysym = keysymFor(lookup, event.detail, shortcut);
    if (sent)
        xkb_state_unref(lookup);
    key.virt = virtualKeyOf(keysym);
    if ((event.response_type & 0x7f) == XCB_KEY_PRESS && composeState())
    {
        // Keys that edit or move, and shortcuts, end a sequence instead of joining it.
        if (shortcut || (key.virt && key.virt != VKEY_SPACE))
            xkb_compose_state_reset(compose);
        else if (const uint32_t result = composed(keysym); result != keysym)
        {
            // A finished sequence types its character, an unfinished one nothing.
            key.virt = 0;
            key.character = int32(xkb_keysym_to_utf32(result));
            return key;
        }
    }
    // Keys with a virtual code other than space type no character, nor do control codes.
    const uint32_t character = key.virt && key.virt != VKEY_SPACE ? 0 : xkb_keysym_to_utf32(keysym);
    key.character = character < 0x20 || character == 0x7f ? 0 : int32(character);
    return key;
}
} // namespace VSTGUI::xcbwindow
