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

// Answers an alert: true when Cancel was chosen.
using AlertResponder = std::function<bool(const AlertRequest&)>;
// Answers the previous responder; null restores the default, which draws the alert in the
// frame and waits for a button, and answers the default button at once without a frame.
AlertResponder setAlertResponder(AlertResponder responder);
bool defaultAlertResponder(const AlertRequest& request);

// A modal message with an OK button and, for kAlertOKCancel only, a Cancel button. `window`
// is the editor's frame (or null). True when the user chose Cancel.
bool showAlertDialog(void* window, AlertDialogType type, AlertDialogButtons buttons, const char* title,
                     const char* message);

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

    CAlertDialog(const VSTGUI::CRect& frameSize, const AlertRequest& request);

    Answer getAnswer() const { return answer; }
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

    AlertRequest request;
    Answer answer = kNone;
};
