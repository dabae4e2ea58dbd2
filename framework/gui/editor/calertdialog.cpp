#include "calertdialog.h"

#include "cdrawcontext.h"
#include "cframe.h"
#include "cviewcontainer.h"

#include <algorithm>
#include <utility>

using namespace VSTGUI;

namespace
{
AlertResponder& installedResponder()
{
    static AlertResponder responder;
    return responder;
}

std::string asciiText(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        if (static_cast<unsigned char>(c) > 0x7f)
            c = '?';
    return out;
}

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
    request.buttons = buttons == kAlertOKCancel ? kAlertOKCancel : kAlertOK;
    request.title = asciiText(title);
    request.message = messageText(message);
    if (const AlertResponder& responder = installedResponder())
    {
        const bool answer = responder(request);
        const bool cancelled = request.buttons == kAlertOKCancel && answer;
        if (answered)
            answered(cancelled);
        return cancelled;
    }
    defaultAlertResponder(request, std::move(answered));
    return false;
}

CAlertDialog::CAlertDialog(const CRect& frameSize, const AlertRequest& request, AlertAnswer answered)
    : CView(frameSize), request(request), answered(std::move(answered))
{
    setTransparency(true);
    setWantsFocus(true);
}

void CAlertDialog::give(Answer given)
{
    if (answer != kNone)
        return;
    answer = given;
    remember();
    if (auto* parent = dynamic_cast<CViewContainer*>(getParentView()))
        parent->removeView(this, true);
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
    const CCoord height = std::min(kPanelHeight, all.getHeight());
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
    return rect.offset(-(kButtonWidth + kMargin), 0);
}

void CAlertDialog::draw(CDrawContext* context)
{
    const CRect panel = panelRect();
    context->setFillColor(CColor{40, 40, 40, 255});
    context->setFrameColor(CColor{200, 200, 200, 255});
    context->setLineWidth(1);
    context->drawRect(panel, kDrawFilledAndStroked);
    context->setFontColor(kWhiteCColor);
    context->setFont(kSystemFont);
    CRect line(panel.left + kMargin, panel.top + kMargin, panel.right - kMargin, panel.top + kMargin + 18);
    context->drawString(request.title.c_str(), line, kLeftText);
    line.offset(0, 26);
    context->drawString(request.message.c_str(), line, kLeftText);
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
        if (keyCode.virt == VKEY_RETURN || keyCode.virt == VKEY_ENTER)
            give(kOK);
        else if (keyCode.virt == VKEY_ESCAPE && request.buttons == kAlertOKCancel)
            give(kCancel);
    }
    return 1;
}
