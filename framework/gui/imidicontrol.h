#pragma once

#include "aeffectx.h"

#include <cstdint>

class IMIDIControlListener;

// An on-screen control that plays or shows MIDI (the keyboard): the editor hands it the
// instrument's MIDI and hears what it plays through its listener.
class IMIDIControl
{
public:
    // The modes are the MIDI controls' own.
    enum ListenMode : int32_t
    {
        kListenDefault = 0,
    };

    virtual ~IMIDIControl() = default;
    // A new mode forgets what the control held (clear).
    virtual void setListenMode(ListenMode mode)
    {
        if (mode == listenMode)
            return;
        listenMode = mode;
        clear();
    }
    virtual ListenMode getListenMode() const { return listenMode; }
    virtual void setMIDIListener(IMIDIControlListener* listener) { midiListener = listener; }
    virtual void clear() {}
    virtual void sendMIDIEventToControl(VstMidiEvent* event) = 0;

protected:
    ListenMode listenMode = kListenDefault;
    IMIDIControlListener* midiListener = nullptr;
};

class IMIDIControlListener
{
public:
    virtual ~IMIDIControlListener() = default;
    virtual void sendMIDIEventToPlugIn(IMIDIControl* control, VstMidiEvent* event) = 0;
};
