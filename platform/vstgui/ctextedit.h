#pragma once

#include "cparamdisplay.h"

#include <string>

namespace VSTGUI
{
// A text field edited in place: a click (or taking the focus) opens the edit, Return or the
// loss of focus commits it, Escape cancels it. The edit has a caret and a selection and takes
// printable keys, Backspace, Delete, the arrows, Home and End, Shift extending the selection,
// and Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V for the system clipboard.
// When the edit ends, the parent hears kMsgLooseFocus.
class CTextEdit : public CParamDisplay
{
public:
    static constexpr size_t kMaxTextLength = 255;
    // The look of every open field.
    static constexpr CColor kEditFieldColor{255, 255, 255, 255};
    static constexpr CColor kEditTextColor{0, 0, 0, 255};
    static constexpr CColor kEditSelectionColor{0, 70, 160, 255};
    static const char* kMsgLooseFocus;

    CTextEdit(const CRect& size, CControlListener* listener, int32 tag, const char* text = nullptr,
              CBitmap* background = nullptr, int32 style = 0);
    CTextEdit(const CTextEdit& other);

    // Cut to kMaxTextLength bytes, on a character boundary.
    virtual void setText(const char* text);
    virtual const char* getText() const { return text.c_str(); }

    void takeFocus() override;
    void looseFocus() override;
    bool isEditing() const { return editing; }
    // Called by the listener while a commit made with Return is reported: the text could not
    // be read, so the edit stays open with it selected and the old text kept.
    void refuseCommit() { refused = true; }
    // While editing: the text being edited, the caret and the selection's other end (bytes).
    const std::string& getEditText() const { return editText; }
    size_t getCaret() const { return caret; }
    size_t getSelectionAnchor() const { return anchor; }

    // The view's own look, also while editing: the field of an open edit is drawn over it by
    // the frame, so a subclass drawing itself differently still shows the edit.
    void draw(CDrawContext* context) override;
    // The open edit's field in the view's size coordinates; nothing when not editing.
    virtual void drawEditField(CDrawContext* context);
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown(VstKeyCode& keyCode) override;
    bool removed(CView* parent) override;

    CLASS_METHODS(CTextEdit, CParamDisplay)

protected:
    // Ends the edit; a commit with a changed text sets it and reports it as one gesture.
    void endEditing(bool commit);
    CRect textRect() const;
    CCoord textStart(CDrawContext* context) const;
    size_t offsetAt(CCoord x);
    void insert(const std::string& chars);
    void eraseSelection();
    // Ctrl+A, C, X and V: select all, and copy, cut and paste through the system clipboard.
    bool clipboardCommand(const VstKeyCode& keyCode);

    std::string text;
    std::string editText;
    size_t caret = 0;
    size_t anchor = 0;
    bool editing = false;
    bool cancelled = false;
    bool selecting = false;
    // Focus came with the click being handled: that click opens the edit, it places no caret.
    bool justFocused = false;
    bool refused = false;
    bool committingByKey = false;
};
} // namespace VSTGUI
