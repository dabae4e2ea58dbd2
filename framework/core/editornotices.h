#pragma once

#include <cstdint>
#include <string>

struct VstMidiEvent;

// What the plug-in tells its editor beyond single values: the framework's editor answers it,
// the framework's core knows it only by this face. Main thread or audio thread; an editor
// only marks what to redo and does it when it idles.
class EditorNotices
{
public:
    virtual ~EditorNotices() = default;
    // Every control reads its value again (a program change, a bank load).
    virtual void updateControls() = 0;
    // The list a menu shows for this tag changed (program names, categories).
    virtual void valueListChanged(int64_t tag) = 0;
    // The on-screen MIDI controls of the event's channel hear it (after the next idle when sent
    // from another thread).
    virtual void sendMIDIEventToControls(VstMidiEvent* event) = 0;
    // A message for the user, drawn over the editor without waiting for its answer: a file the
    // user asked to save or load that was not, or a file chooser that is not installed. Main
    // thread only; called elsewhere it shows nothing.
    virtual void showAlert(const std::string& title, const std::string& message)
    {
        (void)title;
        (void)message;
    }
};
