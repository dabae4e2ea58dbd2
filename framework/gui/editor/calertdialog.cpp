/*
 * Turns a caller's title and message into an AlertRequest and gets it answered by one of two
 * routes. An installed responder answers inside the call; otherwise a CAlertDialog is laid over
 * the frame as its modal view and the call returns at once. The dialog's mouse, key and close
 * paths all end in give, which takes the view down and then reports. Drawing settles the number of
 * message lines, and the panel and button rectangles follow from it, so clicks are tested against
 * the layout last drawn.
 */
#include "calertdialog.h"

#include "cdrawcontext.h"
#include "cframe.h"
#include "cviewcontainer.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace VSTGUI;

namespace
{
// Built on first call, so a responder can be set even during another file's static initialisation.
AlertResponder& installedResponder()
{
    static AlertResponder responder;
    return responder;
}

// Replaces byte by byte, so a two-byte UTF-8 character becomes two question marks. Null gives an
// empty string.
std::string asciiText(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        if (static_cast<unsigned char>(c) > 0x7f)
            c = '?';
    return out;
}

// Checks lead bytes and the count of continuation bytes. A lone Latin-1 0xe9 looks like the start
// of three bytes, runs past the end and is refused.
bool isUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80           ? 1
                              : (c >> 5) == 0x6  ? 2
                              : (c >> 4) == 0xe  ? 3
                              : (c >> 3) == 0x1e ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        i += length;
    }
    return true;
}

// The 8-bit text of a caller, drawn as UTF-8: kept when it already is, else read as Latin-1.
std::string messageText(const char* text)
{
    std::string in = text ? text : "";
    if (isUtf8(in))
        return in;
    std::string out;
    for (const char c : in)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else
        {
            // Splits the byte into its top two and low six bits: 0xe9 becomes 0xc3 0xa9.
            out += char(0xc0 | (byte >> 6));
            out += char(0x80 | (byte & 0x3f));
        }
    }
    return out;
}

constexpr CCoord kPanelWidth = 360;
constexpr CCoord kPanelHeight = 120;
constexpr CCoord kButtonWidth = 80;
constexpr CCoord kButtonHeight = 24;
constexpr CCoord kMargin = 12;
constexpr CCoord kLineHeight = 18;

// Where a line of `text` from `start` ends to fit `width`: after the last space or slash that
// fits, else at the last whole character that does; one character at least.
size_t lineEnd(CDrawContext* context, const std::string& text, size_t start, CCoord width)
{
    // Both are end offsets; breakAfter still equal to start means no space or slash has fitted
    // yet.
    size_t fits = start;
    size_t breakAfter = start;
    for (size_t at = start; at < text.size();)
    {
        size_t next = at + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xc0) == 0x80)
            ++next;
        // The first character is taken unmeasured, so each line advances even when the width is
        // too small for it.
        if (fits > start && context->getStringWidth(text.substr(start, next - start).c_str()) > width)
            break;
        fits = next;
        if (text[at] == ' ' || text[at] == '/')
            breakAfter = next;
        at = next;
    }
    // If "ab c" of "ab cd" fits, fits is 4 and breakAfter 3, so the line is "ab " and "cd" moves
    // down. Text that fits to its end is not broken.
    return fits == text.size() || breakAfter == start ? fits : breakAfter;
}

// The message in lines as wide as `width`, at most `most` of them.
std::vector<std::string> messageLines(CDrawContext* context, const std::string& text, CCoord width, size_t most)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size() && lines.size() < most;)
    {
        const size_t end = lineEnd(context, text, start, width);
        lines.push_back(text.substr(start, end - start));
        start = end;
        // Spaces at a break are dropped so the next line starts at the margin. Text left after
        // `most` lines is not shown.
        while (start < text.size() && text[start] == ' ')
            ++start;
    }
    return lines;
}
} // namespace

AlertResponder setAlertResponder(AlertResponder responder)
{
    return std::exchange(installedResponder(), std::move(responder));
}

void defaultAlertResponder(const AlertRequest& request, AlertAnswer answered)
{
    CFrame* frame = request.frame;
    if (!frame)
    {
        // False stands for OK, even when the request also offered Cancel.
        if (answered)
            answered(false);
        return;
    }
    auto* alert = new CAlertDialog(frame->getViewSize(), request, std::move(answered));
    frame->addView(alert);
    frame->setModalView(alert);
    frame->setFocusView(alert);
    alert->invalid();
}

bool showAlertDialog(void* window, AlertDialogType type, AlertDialogButtons buttons, const char* title,
                     const char* message, AlertAnswer answered)
{
    AlertRequest request;
    request.frame = static_cast<CFrame*>(window);
    request.type = type;
    // Any value but kAlertOKCancel becomes a plain OK alert.
    request.buttons = buttons == kAlertOKCancel ? kAlertOKCancel : kAlertOK;
    request.title = asciiText(title);
    request.message = messageText(message);
    if (const AlertResponder& responder = installedResponder())
    {
        const bool answer = responder(request);
        // A responder's true counts only if the request had a Cancel button.
        const bool cancelled = request.buttons == kAlertOKCancel && answer;
        if (answered)
            answered(cancelled);
        return cancelled;
    }
    defaultAlertResponder(request, std::move(answered));
    // The user has not chosen yet here, so false does not mean OK was pressed.
    return false;
}

CAlertDialog::CAlertDialog(const CRect& frameSize, const AlertRequest& request, AlertAnswer answered)
    : CView(frameSize), request(request), answered(std::move(answered))
{
    setTransparency(true);
    setWantsFocus(true);
}

// The first answer wins; later calls return without reporting again.
void CAlertDialog::give(Answer given)
{
    if (answer != kNone)
        return;
    answer = given;
    // Removing the view drops the parent's reference, so this one keeps the object alive until the
    // callback has run. The closing forget may delete it, so callers must not touch members after
    // give.
    remember();
    if (auto* parent = dynamic_cast<CViewContainer*>(getParentView()))
        parent->removeView(this, true);
    // Moved out before the call, so the member is already empty while the callback runs.
    if (AlertAnswer heard = std::exchange(answered, nullptr))
        heard(answer == kCancel);
    forget();
}

void CAlertDialog::close()
{
    give(request.buttons == kAlertOKCancel ? kCancel : kOK);
}

CRect CAlertDialog::panelRect() const
{
    const CRect& all = getViewSize();
    const CCoord width = std::min(kPanelWidth, all.getWidth());
    // Each line after the first adds 18: three lines make 156. In a frame 300 high, draw allows
    // (300 - 120) / 18 + 1 = 11 lines, which make exactly 300.
    const CCoord height = std::min(kPanelHeight + kLineHeight * CCoord(lineCount - 1), all.getHeight());
    const CCoord left = all.left + (all.getWidth() - width) / 2;
    const CCoord top = all.top + (all.getHeight() - height) / 2;
    return CRect(left, top, left + width, top + height);
}

CRect CAlertDialog::getOKRect() const
{
    const CRect panel = panelRect();
    return CRect(panel.right - kMargin - kButtonWidth, panel.bottom - kMargin - kButtonHeight,
                 panel.right - kMargin, panel.bottom - kMargin);
}

CRect CAlertDialog::getCancelRect() const
{
    if (request.buttons != kAlertOKCancel)
        return CRect();
    CRect rect = getOKRect();
    // In a panel 360 wide, OK spans 268 to 348 from its left edge, and Cancel, 92 further left,
    // 176 to 256.
    return rect.offset(-(kButtonWidth + kMargin), 0);
}

void CAlertDialog::draw(CDrawContext* context)
{
    // Set before the message is split, because the line widths are measured with the context's
    // current font.
    context->setFont(kSystemFont);
    // A message too long for one line takes more, the panel growing with them inside the frame.
    const auto most = size_t(std::max(CCoord(1), (getViewSize().getHeight() - kPanelHeight) / kLineHeight + 1));
    const CCoord width = std::min(kPanelWidth, getViewSize().getWidth()) - 2 * kMargin;
    const std::vector<std::string> lines = messageLines(context, request.message, width, most);
    // Must be stored before panelRect is called, which sizes the panel from it. An empty message
    // still counts as one line.
    lineCount = std::max<size_t>(lines.size(), 1);
    const CRect panel = panelRect();
    context->setFillColor(CColor{40, 40, 40, 255});
    context->setFrameColor(CColor{200, 200, 200, 255});
    context->setLineWidth(1);
    context->drawRect(panel, kDrawFilledAndStroked);
    context->setFontColor(kWhiteCColor);
    context->setFont(kSystemFont);
    CRect line(panel.left + kMargin, panel.top + kMargin, panel.right - kMargin, panel.top + kMargin + kLineHeight);
    context->drawString(request.title.c_str(), line, kLeftText);
    // The first message line starts 38 below the panel's top, leaving a gap under the title.
    line.offset(0, 26);
    for (const std::string& text : lines)
    {
        context->drawString(text.c_str(), line, kLeftText);
        line.offset(0, kLineHeight);
    }
    auto button = [&](const CRect& rect, const char* label)
    {
        context->setFillColor(CColor{80, 80, 80, 255});
        context->drawRect(rect, kDrawFilledAndStroked);
        context->drawString(label, rect, kCenterText);
    };
    button(getOKRect(), "OK");
    if (request.buttons == kAlertOKCancel)
        button(getCancelRect(), "Cancel");
    setDirty(false);
}

CMouseEventResult CAlertDialog::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Other buttons, and presses outside both rectangles, are swallowed without an answer.
    if (buttons.isLeftButton() && answer == kNone)
    {
        if (getOKRect().pointInside(where))
            give(kOK);
        else if (request.buttons == kAlertOKCancel && getCancelRect().pointInside(where))
            give(kCancel);
    }
    // Nothing under the alert is reached while it is up.
    return kMouseEventHandled;
}

int32 CAlertDialog::onKeyDown(VstKeyCode& keyCode)
{
    if (answer == kNone)
    {
        // Escape does nothing on an alert with OK alone.
        if (keyCode.virt == VKEY_RETURN || keyCode.virt == VKEY_ENTER)
            give(kOK);
        else if (keyCode.virt == VKEY_ESCAPE && request.buttons == kAlertOKCancel)
            give(kCancel);
    }
    // Reports each key as handled, including those that choose nothing.
    return 1;
}
