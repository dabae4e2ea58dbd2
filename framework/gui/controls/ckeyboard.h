#pragma once

#include "ccontrol.h"
#include "ckey.h"
#include "imidicontrol.h"

#include <cstdint>
#include <string>
#include <vector>

// The playable keyboard: key pictures laid out from key templates over a note range. A click
// plays the key through the editor's MIDI road to the instrument; every note the instrument
// receives on the keyboard's part shows pressed, whether from the mouse, the host or a
// controller. Horizontal keyboards repeat the octave to the right; vertical ones upwards, so
// their templates are given relative to the bottom (negative tops).
class CKeyboard : public VSTGUI::CControl, public IMIDIControl
{
public:
    using CRect = VSTGUI::CRect;
    using CPoint = VSTGUI::CPoint;
    using CButtonState = VSTGUI::CButtonState;
    static constexpr int64_t kHorizontal = 1;
    static constexpr int64_t kVertical = 2;

    CKeyboard(const CRect& size, VSTGUI::CControlListener* listener, long tag, VSTGUI::CBitmap* background,
              int64_t style);
    CKeyboard(const CKeyboard& other);
    ~CKeyboard() override;

    virtual void setOctaveWidth(long width);
    // Each string that reads as a note sets its end; a reversed range is turned round.
    virtual void setKeyboardRange(const std::string& start, const std::string& end);
    virtual void clearKeys();
    virtual void setKey(const std::string& name, VSTGUI::CBitmap* bitmap, const CRect& rect);
    void sendMIDIEventToControl(VstMidiEvent* event) override;
    virtual void sendMIDIEventToEditor(CKey* key);
    // Note Off for every key the mouse holds.
    virtual void allNotesOff();
    // Every key shown released; only the keys the mouse sounds send their Note Off.
    virtual void allKeysOff();
    virtual CKey* getKey(const CPoint& where, const CButtonState& buttons);
    virtual void setKeyboardLayoutDirty(bool dirty) { layoutDirty = dirty; }
    virtual void setKeyboardDirty(bool dirty) { keyboardDirty = dirty; }
    virtual void drawKeyboard(VSTGUI::CDrawContext* context, const CRect& rect);
    virtual void calculateKeyboard();
    // "C1" is note 36, "A#2" 58; a name without an octave ("C") is a template for every
    // octave. False for a string that names no note.
    virtual bool parseKeyString(const std::string& text, long& note, bool& sharp, bool& isTemplate);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

    // What tests look at.
    int64_t getStartNote() const { return startNote; }
    int64_t getEndNote() const { return endNote; }
    int64_t getOctaveWidth() const { return octaveWidth; }
    int64_t getStyle() const { return style; }
    const std::vector<CKey>& getKeyTemplates() const { return keyTemplates; }
    const std::vector<CKey>& getKeys() const { return keys; }
    CKey* getCurrentKey() { return currentKey >= 0 && currentKey < int64_t(keys.size()) ? &keys[size_t(currentKey)] : nullptr; }
    bool isKeyboardLayoutDirty() const { return layoutDirty; }
    // The velocity a click at `y` plays on the key: 1 at its top edge, 127 at its bottom edge.
    int64_t velocityAt(const CKey& key, VSTGUI::CCoord y) const;

    CLASS_METHODS(CKeyboard, CControl)

protected:
    void layOutIfNeeded();

    int64_t octaveWidth = 21;
    int64_t startNote = 36;
    int64_t endNote = 97;
    std::vector<CKey> keyTemplates;
    std::vector<CKey> keys;
    // An index into the keys, or -1.
    int64_t currentKey = -1;
    int64_t style = kHorizontal;
    bool layoutDirty = true;
    bool keyboardDirty = true;
    bool releaseClears = true;
};
