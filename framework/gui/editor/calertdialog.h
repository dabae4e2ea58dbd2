#pragma once

#include "cview.h"

#include <cstdint>
#include <functional>
#include <string>

namespace VSTGUI
{
class CFrame;
}

enum AlertDialogType : int32_t
{
    kAlertNote = 0,
    kAlertCaution = 1,
    kAlertStop = 2
};

enum AlertDialogButtons : int32_t
{
    kAlertOK = 0,
    kAlertOKCancel = 1
};

// What an alert asks; frame is where it is drawn, or null.
struct AlertRequest
{
    VSTGUI::CFrame* frame = nullptr;
    AlertDialogType type = kAlertNote;
    AlertDialogButtons buttons = kAlertOK;
    std::string title;
    std::string message;
};

// Hears the answer of an alert: true when Cancel was chosen.
using AlertAnswer = std::function<void(bool cancelled)>;
// Answers an alert at once: true when Cancel was chosen.
using AlertResponder = std::function<bool(const AlertRequest&)>;
// Answers the previous responder; null restores the default, which draws the alert.
AlertResponder setAlertResponder(AlertResponder responder);
// Draws the alert over the frame and answers at once, without waiting: the frame's events
// and idle go on, the alert takes every press and key until a button is chosen, then leaves
// and `answered` hears. Without a frame the default button counts, heard at once.
void defaultAlertResponder(const AlertRequest& request, AlertAnswer answered = nullptr);

// A message with an OK button and, for kAlertOKCancel only, a Cancel button, over `window`,
// the editor's frame (or null). It never waits: the answer comes to `answered` when the user
// gives it. The result is true only when a responder answered Cancel at once.
bool showAlertDialog(void* window, AlertDialogType type, AlertDialogButtons buttons, const char* title,
                     const char* message, AlertAnswer answered = nullptr);

// The alert as drawn over the whole frame: a panel with the title, the message and its
// buttons, taking every click and key while it is shown. Return answers OK, Escape Cancel.
class CAlertDialog : public VSTGUI::CView
{
public:
    enum Answer
    {
        kNone,
        kOK,
        kCancel
    };

    CAlertDialog(const VSTGUI::CRect& frameSize, const AlertRequest& request, AlertAnswer answered = nullptr);

    Answer getAnswer() const { return answer; }
    // Takes the alert away; without an answer yet it counts as the one that changes nothing.
    void close();
    VSTGUI::CRect getOKRect() const;
    // Empty without a Cancel button.
    VSTGUI::CRect getCancelRect() const;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::int32 onKeyDown(VstKeyCode& keyCode) override;

    CLASS_METHODS_NOCOPY(CAlertDialog, CView)
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }

private:
    VSTGUI::CRect panelRect() const;
    void give(Answer given);

    AlertRequest request;
    AlertAnswer answered;
    Answer answer = kNone;
    // The message's lines as last drawn; the panel's height follows them.
    size_t lineCount = 1;
};
