/*
 * Lays out a row of piano keys from templates, draws them and carries notes both ways between
 * mouse, editor and screen. Setters mark the layout dirty, and the next draw, hit test or incoming
 * event rebuilds the row, where a key's index is its note less startNote. Mouse handlers set a
 * key's velocity and let sendMIDIEventToEditor send the matching note. Incoming events change
 * heldCount, which decides how a key is drawn; a mouse press alone does not raise it.
 */
#include "ckeyboard.h"

#include "cbitmap.h"
#include "cdrawcontext.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace VSTGUI;

namespace
{
// The note names in semitone order: a '#' follows the letters that have a sharp.
constexpr char kKey[] = "C#D#EF#G#A#B";
constexpr int64_t kLowestNote = 0;
constexpr int64_t kHighestNote = 127;

// The channel bits are zero: notes go out on the first channel, and incoming status bytes are
// masked before they are compared.
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kControlChange = 0xB0;
constexpr unsigned char kProgramChange = 0xC0;
constexpr unsigned char kAllSoundOff = 120;
constexpr unsigned char kAllNotesOff = 123;

// All four edges belong to the rectangle, so neighbouring keys may share a line; getKey then takes
// the first match.
bool holds(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}
} // namespace

CKeyboard::CKeyboard(const CRect& size, CControlListener* listener, long tag, CBitmap* background, int64_t style)
    : CControl(size, listener, int32(tag), background),
      style((style & (kHorizontal | kVertical)) != 0 ? (style & kVertical ? kVertical : kHorizontal) : kHorizontal)
{
}

// The laid-out keys and their held counts are not copied; the copy makes its own row from the
// templates.
CKeyboard::CKeyboard(const CKeyboard& other)
    : CControl(other),
      IMIDIControl(other),
      octaveWidth(other.octaveWidth),
      startNote(other.startNote),
      endNote(other.endNote),
      keyTemplates(other.keyTemplates),
      style(other.style)
{
}

CKeyboard::~CKeyboard() = default;

// Without an octave the name is a template: "A" gives 9. With one it is a single note: "C3" gives
// 0 + 36 + 24 = 60, "C#3" gives 61 and "C-2" gives 0.
bool CKeyboard::parseKeyString(const std::string& text, long& note, bool& sharp, bool& isTemplate)
{
    note = 0;
    sharp = false;
    isTemplate = true;
    if (text.empty())
        return false;
    const char letter = char(std::toupper(static_cast<unsigned char>(text[0])));
    // A '#' alone names no note.
    const char* found = letter != '#' ? std::strchr(kKey, letter) : nullptr;
    // strchr also finds the terminating zero, so a zero character has to be refused separately.
    if (!found || letter == 0)
        return false;
    const long position = long(found - kKey);
    note = position;
    size_t at = 1;
    // The table has no '#' after E and B, so "E#" is read as plain E and, with no number following
    // directly, as a template.
    if (text.size() > 1 && kKey[position + 1] == '#' && text[1] == '#')
    {
        ++note;
        sharp = true;
        at = 2;
    }
    if (at < text.size())
    {
        const char* begin = text.c_str() + at;
        char* end = nullptr;
        errno = 0;
        // Base 0 also accepts hexadecimal and octal: "010" is octave 8.
        long octave = std::strtol(begin, &end, 0);
        if (end != begin)
        {
            // Far beyond any note; only keeps the sum from overflowing.
            octave = std::clamp(octave, -1000L, 1000L);
            note += octave * 12 + 24;
            isTemplate = false;
        }
    }
    return true;
}

void CKeyboard::setOctaveWidth(long width)
{
    octaveWidth = width;
    layoutDirty = true;
}

// Notes beyond MIDI's are held at its ends, so the keys stay a bounded row.
void CKeyboard::setKeyboardRange(const std::string& start, const std::string& end)
{
    // A name that does not parse leaves its end of the range unchanged; ends given in reverse are
    // swapped.
    long note = 0;
    bool sharp = false;
    bool isTemplate = false;
    if (parseKeyString(start, note, sharp, isTemplate))
    {
        startNote = std::clamp<int64_t>(note, kLowestNote, kHighestNote);
        layoutDirty = true;
    }
    if (parseKeyString(end, note, sharp, isTemplate))
    {
        endNote = std::clamp<int64_t>(note, kLowestNote, kHighestNote);
        layoutDirty = true;
    }
    if (endNote < startNote)
        std::swap(startNote, endNote);
}

void CKeyboard::clearKeys()
{
    keyTemplates.clear();
}

void CKeyboard::setKey(const std::string& name, CBitmap* bitmap, const CRect& rect)
{
    long note = 0;
    bool sharp = false;
    bool isTemplate = false;
    if (!parseKeyString(name, note, sharp, isTemplate))
        return;
    keyTemplates.emplace_back(name, note, rect, bitmap, sharp, isTemplate);
    layoutDirty = true;
}

// Templates are placed first and single notes second, so a key defined for one note replaces the
// repeated one. Among models of the same sort the later wins.
void CKeyboard::calculateKeyboard()
{
    const int64_t count = std::clamp<int64_t>(endNote - startNote + 1, 0, kHighestNote - kLowestNote + 1);
    keys.assign(size_t(count), CKey());
    // Every key gets its note, even if no model covers it. Without a bitmap it is neither drawn
    // nor hit, but still counts incoming notes.
    for (int64_t i = 0; i < count; ++i)
        keys[size_t(i)].note = startNote + i;
    // The index referred to the row just replaced.
    currentKey = -1;
    auto place = [&](const CKey& model, int64_t note)
    {
        const int64_t index = note - startNote;
        if (index < 0 || index >= count)
            return;
        CKey& key = keys[size_t(index)];
        key = model;
        // The copy brought the model's note along, so the real one is set again.
        key.note = note;
        // Octaves count from startNote, not from C: with a start of 60, note 74 has index 14 and
        // moves by one octave width.
        const CCoord offset = CCoord(index / 12 * octaveWidth);
        // Octaves climb from the bottom of the view, so a vertical model's rectangle is placed
        // relative to that edge.
        if (style == kVertical)
            key.rect.offset(0, getViewSize().getHeight() - offset);
        else
            key.rect.offset(offset, 0);
    };
    for (const CKey& model : keyTemplates)
        if (model.isTemplate)
        {
            const int64_t pitch = ((model.note % 12) + 12) % 12;
            // The first note at or above startNote with the model's pitch: for pitch 2 and a start
            // of 65, (2 - 5 + 12) % 12 is 9, giving 74. Adding 12 keeps the remainder from going
            // negative.
            int64_t first = startNote + ((pitch - startNote % 12) + 12) % 12;
            for (int64_t note = first; note <= endNote; note += 12)
                place(model, note);
        }
    for (const CKey& model : keyTemplates)
        if (!model.isTemplate)
            place(model, model.note);
    layoutDirty = false;
}

void CKeyboard::layOutIfNeeded()
{
    if (layoutDirty)
        calculateKeyboard();
}

void CKeyboard::draw(CDrawContext* context)
{
    layOutIfNeeded();
    drawKeyboard(context, getViewSize());
    setDirty(false);
}

void CKeyboard::drawKeyboard(CDrawContext* context, const CRect& rect)
{
    // White keys first, so that the sharps lie on top.
    for (bool sharpPass : {false, true})
    {
        bool previousPressed = false;
        for (const CKey& key : keys)
        {
            if (key.sharp != sharpPass || !key.bitmap)
                continue;
            const CCoord height = key.rect.getHeight();
            CRect destination = key.rect;
            destination.offset(rect.left, rect.top);
            const bool pressed = key.heldCount > 0;
            CPoint source(0, pressed ? height : 0);
            // The third picture is used only if the strip holds it: for a key 100 pixels high the
            // sources are 0, 100 and 200, and a strip of 200 stays with the second.
            if (!sharpPass && pressed && previousPressed && key.bitmap->getHeight() > 2 * height)
                source.y = 2 * height;
            key.bitmap->draw(context, destination, source, 1.0f);
            if (!sharpPass)
                previousPressed = pressed;
        }
    }
}

CKey* CKeyboard::getKey(const CPoint& where, const CButtonState&)
{
    layOutIfNeeded();
    const CRect& size = getViewSize();
    if (!holds(size, where))
        return nullptr;
    const CPoint local(where.x - size.left, where.y - size.top);
    // Sharps are searched first, the reverse of the drawing order, so the key seen on top gets the
    // click. The pointer returned is good only until the row is laid out again.
    for (bool sharpPass : {true, false})
        for (CKey& key : keys)
            if (key.sharp == sharpPass && key.bitmap && holds(key.rect, local))
                return &key;
    return nullptr;
}

int64_t CKeyboard::velocityAt(const CKey& key, CCoord y) const
{
    const CCoord height = key.rect.getHeight();
    if (!(height > 0))
        return 127;
    // Louder towards the bottom: on a key 100 pixels high the top gives 1, the middle 63 + 1 = 64
    // and the bottom 127.
    const double v = std::trunc((y - (getViewSize().top + key.rect.top)) * 126.0 / height + 1.0);
    return std::isfinite(v) ? int64_t(std::clamp(v, 1.0, 127.0)) : 127;
}

// The key's velocity picks the message: below 1 it is a Note Off, which also clears the pressed
// state, otherwise a Note On. Callers set the velocity first.
void CKeyboard::sendMIDIEventToEditor(CKey* key)
{
    if (!key)
        return;
    unsigned char status = kNoteOn;
    if (key->velocity < 1)
    {
        status = kNoteOff;
        key->sounding = false;
        key->heldCount = 0;
    }
    else
        key->sounding = true;
    // Lives only for this call, so a listener that wants the event later has to copy it.
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.midiData[0] = char(status);
    event.midiData[1] = char(key->note & 0x7F);
    event.midiData[2] = char(key->velocity & 0xFF);
    if (midiListener)
        midiListener->sendMIDIEventToPlugIn(this, &event);
}

void CKeyboard::allNotesOff()
{
    // Only notes started by the mouse are ended; keys held by incoming notes stay pressed.
    for (CKey& key : keys)
        if (key.sounding)
        {
            key.velocity = 0;
            sendMIDIEventToEditor(&key);
        }
}

void CKeyboard::allKeysOff()
{
    // A key the mouse sounds would get no note-off once forgotten: it gets it now.
    allNotesOff();
    for (CKey& key : keys)
        key.heldCount = 0;
    setDirty(true);
}

void CKeyboard::sendMIDIEventToControl(VstMidiEvent* event)
{
    if (!event)
        return;
    layOutIfNeeded();
    // The bytes are stored as char, which may be signed; without the cast 0x90 could compare as
    // negative.
    const auto status = static_cast<unsigned char>(event->midiData[0]);
    const auto data1 = static_cast<unsigned char>(event->midiData[1]);
    const auto data2 = static_cast<unsigned char>(event->midiData[2]);
    unsigned char kind = status & 0xF0;
    // In MIDI a Note On with velocity 0 is a release.
    if (kind == kNoteOn && data2 == 0)
        kind = kNoteOff;
    if (kind == kNoteOn || kind == kNoteOff)
    {
        const int64_t index = int64_t(data1) - startNote;
        if (index >= 0 && index < int64_t(keys.size()))
        {
            CKey& key = keys[size_t(index)];
            // Presses are counted: two Note Ons need two releases, unless releaseClears lets the
            // first one end them all. The count never drops below 0.
            if (kind == kNoteOn)
                ++key.heldCount;
            else if (key.heldCount > 0)
                key.heldCount = releaseClears ? 0 : key.heldCount - 1;
            key.velocity = data2;
        }
    }
    else if ((kind == kControlChange && (data1 == kAllNotesOff || data1 == kAllSoundOff)) || kind == kProgramChange)
        allKeysOff();
    setDirty(true);
}

CMouseEventResult CKeyboard::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CKey* key = getKey(where, buttons);
    if (!key)
        return kMouseEventHandled;
    // A key that still sounds gets 0, so the press ends it. This is decided before allNotesOff,
    // which clears the sounding flag and would make the key start anew.
    key->velocity = key->sounding ? 0 : velocityAt(*key, where.y);
    if (buttons == CButtonState(kLButton))
        allNotesOff();
    sendMIDIEventToEditor(key);
    currentKey = key - keys.data();
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CKeyboard::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (buttons != CButtonState(kLButton))
        return kMouseEventHandled;
    CKey* key = getKey(where, buttons);
    CKey* current = getCurrentKey();
    // Off the keys the current note goes on sounding until the pointer reaches another key or the
    // button is released.
    if (!key || key == current)
        return kMouseEventHandled;
    // A glide keeps the velocity of the first press. It is read before the old key's velocity is
    // set to 0 below, and the old note ends before the new one starts.
    key->velocity = current && current->velocity > 0 ? current->velocity : velocityAt(*key, where.y);
    if (current && current->sounding)
    {
        current->velocity = 0;
        sendMIDIEventToEditor(current);
    }
    sendMIDIEventToEditor(key);
    currentKey = key - keys.data();
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CKeyboard::onMouseUp(CPoint&, const CButtonState&)
{
    // Ends the current key wherever the pointer is, even outside the keyboard.
    if (CKey* current = getCurrentKey(); current && current->sounding)
    {
        current->velocity = 0;
        sendMIDIEventToEditor(current);
    }
    return kMouseEventHandled;
}
