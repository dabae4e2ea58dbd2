/*
 * Paints a text field in layers and hands drags to the editor that EditorServices finds for the
 * view. Both drawText forms end in the one with a bitmap, which draws background, edges and text
 * in that order. checkDrag and onDrop each ask dragMode anew, so the Alt key counts as it stands
 * at that moment. Two free functions convert colour channels between 8 and 16 bits.
 */
#include "cedit.h"

#include "cbitmap.h"
#include "cbitmapfont.h"
#include "cdrawcontext.h"
#include "cframe.h"
#include "editorservices.h"

#include <vector>

using Point = VSTGUI::CPoint;
using Rect = VSTGUI::CRect;

CEdit::CEdit(const Rect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag, const char* text,
             VSTGUI::CBitmap* background, VSTGUI::int32 style)
    : CTextEditBC(size, listener, tag, text, background, style)
{
}

CEdit::~CEdit()
{
    // The listener hears that the field no longer edits its parameter.
    setTag(-1);
}

void CEdit::setValue(float newValue)
{
    // Stored without limiting it to the control's range; neither the text nor the listener is
    // touched here.
    value = newValue;
    invalid();
}

void CEdit::takeFocus()
{
    // Grows once only, say from 16 to 20 pixels in height; without the flag each new focus would
    // add another 4. The base call comes afterwards and so meets the grown view.
    if (!focusGrown)
    {
        Rect grown = getViewSize();
        grown.top -= 2;
        grown.bottom += 2;
        setViewSize(grown, true);
        focusGrown = true;
    }
    CTextEditBC::takeFocus();
}

void CEdit::drawText(VSTGUI::CDrawContext* context, const char* text)
{
    // A null bitmap selects the field's own background.
    drawText(context, text, nullptr);
}

void CEdit::drawText(VSTGUI::CDrawContext* context, const char* text, VSTGUI::CBitmap* bitmap)
{
    // Cleared before the early return, so a field with kNoDrawStyle counts as drawn too.
    setDirty(false);
    if (style & VSTGUI::kNoDrawStyle)
        return;
    if (!bitmap)
        bitmap = getBackground();
    // A bitmap replaces both fill and plain frame, but the 3D edges below are still drawn over it.
    if (bitmap)
        bitmap->draw(context, size, backOffset, 1.f);
    else if (!getTransparency())
    {
        context->setFillColor(backColor);
        context->drawRect(size, VSTGUI::kDrawFilled);
        // The plain frame gives way to the 3D edges, which use the same border.
        if (!(style & (VSTGUI::k3DIn | VSTGUI::k3DOut | VSTGUI::kNoFrame)))
        {
            context->setFrameColor(frameColor);
            context->setLineWidth(1);
            context->drawRect(size, VSTGUI::kDrawStroked);
        }
    }
    if (style & (VSTGUI::k3DIn | VSTGUI::k3DOut))
    {
        Rect r = size;
        r.top += 1;
        r.right -= 1;
        // Sunken draws left and top in the back colour, right and bottom in the frame colour;
        // raised swaps them. With both styles set, sunken wins.
        const bool in = style & VSTGUI::k3DIn;
        context->setLineWidth(1);
        context->setFrameColor(in ? backColor : frameColor);
        context->drawLine(Point(r.left, r.bottom), Point(r.left, r.top));
        context->drawLine(Point(r.left, r.top), Point(r.right, r.top));
        context->setFrameColor(in ? frameColor : backColor);
        context->drawLine(Point(r.right, r.top), Point(r.right, r.bottom));
        context->drawLine(Point(r.right, r.bottom), Point(r.left, r.bottom));
    }
    if ((style & VSTGUI::kNoTextStyle) || !text || !*text)
        return;
    // The margins shrink the text area only: a field from 0 to 100 with left and right margins of
    // 4 has its text between 4 and 96.
    const Rect textRect(size.left + inset.left, size.top + inset.top, size.right - inset.right,
                         size.bottom - inset.bottom);
    // From here on there is no early return, so this push is matched by the pop at the end.
    context->pushClipRect(textRect);
    // A bitmap font replaces the normal font together with its shadow.
    if (!drawWithBitmapFont(context, textRect, text))
    {
        context->setFont(fontID);
        if (style & VSTGUI::kShadowText)
        {
            // Drawn before the text, one pixel right and down, so that the text covers it.
            Rect shadow = textRect;
            shadow.offset(1, 1);
            context->setFontColor(shadowColor);
            context->drawString(text, shadow, horiTxtAlign, true);
        }
        context->setFontColor(fontColor);
        context->drawString(text, textRect, horiTxtAlign, true);
    }
    context->popClipRect();
}

bool CEdit::drawWithBitmapFont(VSTGUI::CDrawContext* context, const Rect& textRect, const char* text)
{
    if (!bitmapFont)
        return false;
    Rect rect = textRect;
    bitmapFont->drawString(context, rect, text, horiTxtAlign, verticalAlign, 255);
    return true;
}

VSTGUI::int32 CEdit::dragMode() const
{
    const VSTGUI::CFrame* owner = getFrame();
    return owner && (owner->getCurrentMouseButtons() & VSTGUI::kAlt) ? 1 : 3;
}

bool CEdit::checkDrag(VSTGUI::CDragContainer* drag)
{
    EditorServices* editor = EditorServices::of(this);
    VSTGUI::int32 mode = dragMode();
    bool own = false;
    int64_t source = -1;
    // Without an editor the drag is refused.
    const bool accepted = editor && editor->checkDrag(this, getTag(), {}, drag, own, source, mode);
    if (VSTGUI::CFrame* owner = getFrame())
        owner->setCursor(accepted ? (mode == 1 ? VSTGUI::kCursorCopy : VSTGUI::kCursorDefault)
                                  : VSTGUI::kCursorNotAllowed);
    return accepted;
}

void CEdit::onDragEnter(VSTGUI::CDragContainer* drag, const Point&)
{
    checkDrag(drag);
}

void CEdit::onDragLeave(VSTGUI::CDragContainer*, const Point&)
{
    if (VSTGUI::CFrame* owner = getFrame())
        owner->setCursor(VSTGUI::kCursorNotAllowed);
}

// Nothing is asked again while the drag moves: the cursor keeps what onDragEnter showed.
void CEdit::onDragMove(VSTGUI::CDragContainer*, const Point&) {}

bool CEdit::onDrop(VSTGUI::CDragContainer* drag, const Point&)
{
    EditorServices* editor = EditorServices::of(this);
    std::vector<int32_t> list;
    return editor && editor->pasteFromDrag(this, getTag(), list, drag, dragMode());
}

CLabel::CLabel(const Rect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag, const char* text,
               VSTGUI::CBitmap* background, VSTGUI::int32 style)
    : CEdit(size, listener, tag, text, background, style)
{
    // Sets the stored state as well; getMouseEnabled answers false even if this is switched on
    // later.
    setMouseEnabled(false);
    setWantsFocus(false);
}

void CColor2RGBColor(const VSTGUI::CColor& colour, RGBColor& rgb)
{
    // 257 maps 0 to 255 onto the full 0 to 65535: 255 becomes 65535 and 128 becomes 32896.
    rgb.red = static_cast<unsigned short>(colour.red * 257);
    rgb.green = static_cast<unsigned short>(colour.green * 257);
    rgb.blue = static_cast<unsigned short>(colour.blue * 257);
}

void RGBColor2CColor(const RGBColor& rgb, VSTGUI::CColor& colour)
{
    // Exact for values made by CColor2RGBColor, as 32896 / 257 is 128; others round down. Alpha
    // keeps its former value.
    colour.red = static_cast<uint8_t>(rgb.red / 257);
    colour.green = static_cast<uint8_t>(rgb.green / 257);
    colour.blue = static_cast<uint8_t>(rgb.blue / 257);
}
