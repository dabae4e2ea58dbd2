#pragma once

#include "ctexteditbc.h"
#include "cabsrect.h"
#include "vstguitypes.h"

class CBitmapFont;

namespace VSTGUI
{
class CDragContainer;
}

// The editor's text field: a text edit with margins, an optional bitmap font and a vertical
// alignment for it, that hands drags and drops to the editor.
class CEdit : public CTextEditBC
{
public:
    CEdit(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag, const char* text = nullptr,
          VSTGUI::CBitmap* background = nullptr, VSTGUI::int32 style = 0);
    CEdit(const CEdit& other) = default;
    ~CEdit() override;

    virtual void setInsetRect(CAbsRect margins) { inset = margins; }
    CAbsRect getInsetRect() const { return inset; }
    // Not owned.
    virtual void setBitmapFont(CBitmapFont* font) { bitmapFont = font; }
    CBitmapFont* getBitmapFont() const { return bitmapFont; }
    // 0 middle, 32 top, 64 bottom; bitmap fonts only.
    virtual void setVerticalTextAlign(long align) { verticalAlign = align; }
    long getVerticalTextAlign() const { return verticalAlign; }
    // Asks the editor whether the drag may drop here and shows the answer as the cursor.
    virtual bool checkDrag(VSTGUI::CDragContainer* drag);
    virtual void drawText(VSTGUI::CDrawContext* context, const char* text, VSTGUI::CBitmap* bitmap);

    void drawText(VSTGUI::CDrawContext* context, const char* text) override;
    // drawText draws the background itself.
    void drawBack(VSTGUI::CDrawContext*) override {}
    void setValue(float newValue) override;
    void takeFocus() override;
    bool onDrop(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onDragEnter(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onDragLeave(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onDragMove(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;

    CLASS_METHODS(CEdit, CTextEditBC)

protected:
    // 1 (copy) with Alt held, else 3.
    VSTGUI::int32 dragMode() const;
    // False when the field has no bitmap font.
    bool drawWithBitmapFont(VSTGUI::CDrawContext* context, const VSTGUI::CRect& textRect, const char* text);

    CAbsRect inset;
    CBitmapFont* bitmapFont = nullptr;
    long verticalAlign = 0;
    bool focusGrown = false;
};

// A field whose text is the name of what its parameter addresses.
class CNameEdit : public CEdit
{
public:
    using CEdit::CEdit;
    CLASS_METHODS(CNameEdit, CEdit)
};

// Fixed or converted text that never takes the mouse or the focus.
class CLabel : public CEdit
{
public:
    CLabel(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag, const char* text = nullptr,
           VSTGUI::CBitmap* background = nullptr, VSTGUI::int32 style = 0);
    bool getMouseEnabled() const override { return false; }
    CLASS_METHODS(CLabel, CEdit)
};

// 8-bit and 16-bit colour channels: multiplied and divided by 257.
struct RGBColor
{
    unsigned short red = 0;
    unsigned short green = 0;
    unsigned short blue = 0;
};
void CColor2RGBColor(const VSTGUI::CColor& colour, RGBColor& rgb);
void RGBColor2CColor(const RGBColor& rgb, VSTGUI::CColor& colour);
