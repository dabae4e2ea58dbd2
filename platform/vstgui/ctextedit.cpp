#include "ctextedit.h"

#include "cdrawcontext.h"
#include "cframe.h"
#include "csystemclipboard.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace VSTGUI
{
namespace
{
bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

size_t previousBoundary(const std::string& s, size_t at)
{
    if (at == 0)
        return 0;
    do
        --at;
    while (at > 0 && isContinuation(s[at]));
    return at;
}

size_t nextBoundary(const std::string& s, size_t at)
{
    if (at >= s.size())
        return s.size();
    do
        ++at;
    while (at < s.size() && isContinuation(s[at]));
    return at;
}

// Cut to at most `limit` bytes without splitting a character.
std::string bounded(std::string s, size_t limit)
{
    if (s.size() <= limit)
        return s;
    size_t end = limit;
    while (end > 0 && isContinuation(s[end]))
        --end;
    s.resize(end);
    return s;
}

std::string utf8(uint32_t code)
{
    std::string out;
    if (code < 0x80)
        out += char(code);
    else if (code < 0x800)
    {
        out += char(0xc0 | (code >> 6));
        out += char(0x80 | (code & 0x3f));
    }
    else if (code < 0x10000)
    {
        if (code >= 0xd800 && code < 0xe000)
            return {};
        out += char(0xe0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    }
    else if (code < 0x110000)
    {
        out += char(0xf0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3f));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    }
    return out;
}
} // namespace

const char* CTextEdit::kMsgLooseFocus = "LooseFocus";

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, int32 tag, const char* initialText,
                     CBitmap* background, int32 style)
    : CParamDisplay(size, background, style)
{
    this->listener = listener;
    this->tag = tag;
    setWantsFocus(true);
    setText(initialText);
}

CTextEdit::CTextEdit(const CTextEdit& other) : CParamDisplay(other), text(other.text) {}

void CTextEdit::setText(const char* newText)
{
    std::string bounded_ = bounded(newText ? newText : "", kMaxTextLength);
    if (bounded_ == text)
        return;
    text = std::move(bounded_);
    setDirty();
}

void CTextEdit::takeFocus()
{
    if (editing)
        return;
    editing = true;
    cancelled = false;
    editText = text;
    // The whole text starts selected, so typing replaces it.
    anchor = 0;
    caret = editText.size();
    justFocused = true;
    setDirty();
}

void CTextEdit::looseFocus()
{
    endEditing(!cancelled);
}

bool CTextEdit::removed(CView* parent)
{
    // Leaving the tree ends the edit without a report to a parent that is going away.
    editing = false;
    return CParamDisplay::removed(parent);
}

void CTextEdit::endEditing(bool commit)
{
    if (!editing)
        return;
    editing = false;
    selecting = false;
    const std::string result = editText;
    editText.clear();
    setDirty();
    if (commit && bounded(result, kMaxTextLength) != text)
    {
        const std::string before = text;
        refused = false;
        beginEdit();
        setText(result.c_str());
        valueChanged();
        endEdit();
        if (std::exchange(refused, false) && committingByKey)
        {
            // Nothing could be read from it: the text stays open, selected, to be typed again.
            setText(before.c_str());
            editing = true;
            editText = result;
            anchor = 0;
            caret = editText.size();
            setDirty();
            return;
        }
    }
    // Up the tree until a view answers: whoever placed the edit may remove it there.
    for (CView* receiver = parentView ? parentView : static_cast<CView*>(frame); receiver;
         receiver = receiver->getParentView())
        if (receiver->notify(this, kMsgLooseFocus) == kMessageNotified)
            break;
}

CRect CTextEdit::textRect() const
{
    CRect r = size;
    return r.inset(2, 0);
}

CCoord CTextEdit::textStart(CDrawContext* context) const
{
    const CRect r = textRect();
    const CCoord width = context->getStringWidth(editText.c_str());
    if (horiTxtAlign == kCenterText)
        return std::round(r.left + (r.getWidth() - width) / 2);
    if (horiTxtAlign == kRightText)
        return std::round(r.right - width);
    return r.left;
}

size_t CTextEdit::offsetAt(CCoord x)
{
    // A scratch context measures with the same font the edit draws with.
    COffscreenContext measure(1, 1);
    measure.setFont(fontID);
    const CCoord start = textStart(&measure);
    size_t best = 0;
    CCoord bestDistance = std::abs(x - start);
    for (size_t at = nextBoundary(editText, 0); at <= editText.size() && at > 0;
         at = at == editText.size() ? 0 : nextBoundary(editText, at))
    {
        const CCoord distance =
            std::abs(x - (start + measure.getStringWidth(editText.substr(0, at).c_str())));
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = at;
        }
    }
    return best;
}

void CTextEdit::eraseSelection()
{
    const size_t from = std::min(caret, anchor), to = std::max(caret, anchor);
    editText.erase(from, to - from);
    caret = anchor = from;
}

void CTextEdit::insert(const std::string& chars)
{
    eraseSelection();
    if (editText.size() + chars.size() > kMaxTextLength)
        return;
    editText.insert(caret, chars);
    caret += chars.size();
    anchor = caret;
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (!editing)
    {
        if (frame && frame->getFocusView() != this)
            frame->setFocusView(this);
        else
            takeFocus();
        justFocused = false;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (justFocused)
    {
        justFocused = false;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    caret = offsetAt(where.x);
    if (!(buttons & kShift))
        anchor = caret;
    selecting = true;
    setDirty();
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!editing || !selecting || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    caret = offsetAt(where.x);
    setDirty();
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseUp(CPoint&, const CButtonState&)
{
    selecting = false;
    return kMouseEventHandled;
}

bool CTextEdit::clipboardCommand(const VstKeyCode& keyCode)
{
    if ((keyCode.modifier & (MODIFIER_CONTROL | MODIFIER_ALTERNATE | MODIFIER_COMMAND)) != MODIFIER_CONTROL ||
        keyCode.virt != 0)
        return false;
    const size_t from = std::min(caret, anchor), to = std::max(caret, anchor);
    switch (keyCode.character | 0x20)
    {
    case 'a':
        anchor = 0;
        caret = editText.size();
        return true;
    case 'c':
    case 'x':
        if (from == to)
            return true;
        SystemClipboard::set({{SystemClipboard::kText, editText.substr(from, to - from)}});
        if ((keyCode.character | 0x20) == 'x')
            eraseSelection();
        return true;
    case 'v':
    {
        ClipboardData data;
        if (!SystemClipboard::get(data))
            return true;
        auto text = data.find(SystemClipboard::kText);
        if (text == data.end())
            return true;
        // One line of text: the field has no second one.
        std::string line = text->second.substr(0, text->second.find_first_of("\r\n"));
        line.erase(std::remove_if(line.begin(), line.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }),
                   line.end());
        eraseSelection();
        insert(bounded(line, kMaxTextLength - editText.size()));
        return true;
    }
    default:
        return false;
    }
}

int32 CTextEdit::onKeyDown(VstKeyCode& keyCode)
{
    if (!editing)
        return -1;
    justFocused = false;
    if (clipboardCommand(keyCode))
    {
        setDirty();
        return 1;
    }
    const bool extend = (keyCode.modifier & MODIFIER_SHIFT) != 0;
    auto moveTo = [&](size_t to)
    {
        caret = to;
        if (!extend)
            anchor = caret;
    };
    switch (keyCode.virt)
    {
    case VKEY_RETURN:
    case VKEY_ENTER:
    case VKEY_ESCAPE:
    {
        cancelled = keyCode.virt == VKEY_ESCAPE;
        committingByKey = true;
        // Whoever placed the edit may let it go when it ends.
        remember();
        if (frame && frame->getFocusView() == this)
            frame->setFocusView(nullptr);
        else
            endEditing(!cancelled);
        committingByKey = false;
        // A text its listener refused is still open and keeps the keys.
        if (editing && frame && !frame->getFocusView())
            frame->setFocusView(this);
        forget();
        return 1;
    }
    case VKEY_BACK:
        if (caret == anchor)
            anchor = previousBoundary(editText, caret);
        eraseSelection();
        break;
    case VKEY_DELETE:
        if (caret == anchor)
            anchor = nextBoundary(editText, caret);
        eraseSelection();
        break;
    case VKEY_LEFT:
        if (caret != anchor && !extend)
            moveTo(std::min(caret, anchor));
        else
            moveTo(previousBoundary(editText, caret));
        break;
    case VKEY_RIGHT:
        if (caret != anchor && !extend)
            moveTo(std::max(caret, anchor));
        else
            moveTo(nextBoundary(editText, caret));
        break;
    case VKEY_HOME:
    case VKEY_UP:
        moveTo(0);
        break;
    case VKEY_END:
    case VKEY_DOWN:
        moveTo(editText.size());
        break;
    default:
        if ((keyCode.virt != 0 && keyCode.virt != VKEY_SPACE) || keyCode.character < 0x20 ||
            keyCode.character == 0x7f)
            return (keyCode.virt == VKEY_TAB) ? -1 : 1;
        // Shortcuts with Ctrl or Alt are the editor's, not text.
        if (keyCode.modifier & (MODIFIER_CONTROL | MODIFIER_ALTERNATE | MODIFIER_COMMAND))
            return -1;
        insert(utf8(uint32_t(keyCode.character)));
        break;
    }
    setDirty();
    return 1;
}

void CTextEdit::draw(CDrawContext* context)
{
    drawBack(context);
    drawText(context, text.c_str());
    setDirty(false);
}

void CTextEdit::drawEditField(CDrawContext* context)
{
    if (!editing)
        return;
    // Every open field has the one look of a field being typed in, whatever the view's own
    // colours are (light text is often meant for a dark picture the field covers): dark text
    // on white, and white on the selection's dark blue, both well over 7:1.
    context->setFillColor(kEditFieldColor);
    context->drawRect(size, kDrawFilled);
    context->setFont(fontID);
    const CRect r = textRect();
    const CCoord start = textStart(context);
    auto xAt = [&](size_t at) { return start + context->getStringWidth(editText.substr(0, at).c_str()); };
    CRect line = r;
    line.left = start;
    line.right = std::max(r.right, start + context->getStringWidth(editText.c_str()) + 1);
    context->setFontColor(kEditTextColor);
    context->drawString(editText.c_str(), line, kLeftText, antialias);
    if (caret != anchor)
    {
        const CRect selection(xAt(std::min(caret, anchor)), r.top + 1, xAt(std::max(caret, anchor)), r.bottom - 1);
        context->setFillColor(kEditSelectionColor);
        context->drawRect(selection, kDrawFilled);
        context->pushClipRect(selection);
        context->setFontColor(kEditFieldColor);
        context->drawString(editText.c_str(), line, kLeftText, antialias);
        context->popClipRect();
    }
    const CCoord x = std::round(xAt(caret));
    context->setFrameColor(kEditTextColor);
    context->setLineWidth(1);
    context->drawLine(CPoint(x, r.top + 2), CPoint(x, r.bottom - 3));
}
} // namespace VSTGUI
