#pragma once

#include "cframe.h"

class CEditor;

// The window's root view: the parameter display follows the mouse (the dragged control while
// a button is down), a click first closes the inline edit, and a file drag over an area no view
// claims may still be dropped.
class CEditorFrame : public VSTGUI::CFrame
{
public:
    CEditorFrame(const VSTGUI::CRect& size, void* systemWindow, VSTGUI::VSTGUIEditorInterface* editor);
    ~CEditorFrame() override;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    using CFrame::onWheel;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    VSTGUI::int32 onKeyDown(VstKeyCode& keyCode) override;
    VSTGUI::int32 onKeyUp(VstKeyCode& keyCode) override;
    void onDragEnter(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onDragMove(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    // A drop no view takes goes into the program list, unless it came from that very list.
    bool onDrop(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    // Loads the drag's files into consecutive programs from `index` (-1: the current one) on,
    // wrapping after the last; answers whether any loaded.
    virtual bool onDropFiles(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where, long index);
    // The topmost visible child under the point, the innermost one when deep.
    VSTGUI::CView* getViewAt(const VSTGUI::CPoint& where, bool deep = false) const override;

    // True, with the default cursor, when the drag holds a file.
    virtual bool checkDrag(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where);
    virtual void showParameterDisplay(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);

    CLASS_METHODS_NOCOPY(CEditorFrame, CFrame)

private:
    CEditor* owner() const;
    bool hitsInlineEdit(const VSTGUI::CPoint& where) const;
};
