#include "coptionmenu.h"

#include "cbitmap.h"
#include "cdrawcontext.h"
#include "cframe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace VSTGUI
{
namespace
{
COptionMenu::Chooser& chooser()
{
    static COptionMenu::Chooser installed;
    return installed;
}

constexpr CCoord kRowHeight = 18;
} // namespace

//------------------------------------------------------------------------------------------------

CMenuItem::CMenuItem(const char* title, COptionMenu* submenu, int32 flags)
    : title(title ? title : ""), flags(flags)
{
    setSubmenu(submenu);
}

CMenuItem::CMenuItem(const char* title, int32 flags) : CMenuItem(title, nullptr, flags) {}

CMenuItem::CMenuItem(const CMenuItem& other)
    : CBaseObject(other), title(other.title), keycode(other.keycode), keyModifiers(other.keyModifiers),
      flags(other.flags)
{
    setSubmenu(other.submenu);
}

CMenuItem::~CMenuItem()
{
    setSubmenu(nullptr);
}

void CMenuItem::setKey(const char* newKeycode, int32 modifiers)
{
    keycode = newKeycode ? newKeycode : "";
    keyModifiers = keycode.empty() ? 0 : modifiers;
}

std::string CMenuItem::getKeyText() const
{
    if (keycode.empty())
        return {};
    std::string text;
    if (keyModifiers & MODIFIER_CONTROL)
        text += "Ctrl+";
    if (keyModifiers & MODIFIER_ALTERNATE)
        text += "Alt+";
    if (keyModifiers & MODIFIER_COMMAND)
        text += "Super+";
    if (keyModifiers & MODIFIER_SHIFT)
        text += "Shift+";
    for (char c : keycode)
        text += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return text;
}

void CMenuItem::setSubmenu(COptionMenu* menu)
{
    if (menu)
        menu->remember();
    if (submenu)
        submenu->forget();
    submenu = menu;
}

//------------------------------------------------------------------------------------------------

// The open menu: one column below its control, or above it where there is more room, in the
// editor's colours. It lies over the whole frame, and while it is open the frame hands it every
// event wherever it happens: a press on an entry chooses, any other press closes the menu
// without a choice. A list longer than the room scrolls, with bands at its ends showing that
// more lies beyond.
class CMenuPopupView : public CView
{
public:
    CMenuPopupView(COptionMenu* owner, const CRect& frameSize, const CRect& anchor)
        : CView(frameSize), owner(owner), shown(owner), anchor(anchor)
    {
        owner->remember();
        layout();
    }
    ~CMenuPopupView() override { owner->forget(); }

    // Taken away by the frame itself, as it goes with the editor, not by its menu: the menu
    // closes without a choice and lets go of it.
    bool removed(CView* parent) override
    {
        if (owner->popupView == this)
        {
            owner->popupView = nullptr;
            owner->endPopup(nullptr, -1);
        }
        return CView::removed(parent);
    }

    void layout()
    {
        COffscreenContext measure(1, 1);
        measure.setFont(owner->getFont());
        const int32 count = std::max<int32>(1, shown->getNbEntries());
        CCoord width = anchor.getWidth();
        for (CMenuItem* item : shown->getItems())
        {
            const std::string key = item->getKeyText();
            const CCoord keyWidth = key.empty() ? 0 : measure.getStringWidth(key.c_str()) + 16;
            const CCoord arrowWidth = item->getSubmenu() ? 12 : 0;
            width = std::max(width, measure.getStringWidth(item->getTitle()) + 24 + keyWidth + arrowWidth);
        }
        width = std::min(width + 2 * kBorder, size.getWidth());
        const CCoord below = size.bottom - anchor.bottom;
        const CCoord above = anchor.top - size.top;
        const CCoord whole = count * kRowHeight + 2 * kBorder;
        CCoord height = whole;
        bool downwards = true;
        if (whole > below)
        {
            if (whole <= above)
                downwards = false;
            else
            {
                // Too long for either side: the larger one, scrolling.
                downwards = below >= above;
                const CCoord room = downwards ? below : above;
                rows = std::max<int32>(1, int32((room - 2 * kBorder - 2 * kBand) / kRowHeight));
                height = rows * kRowHeight + 2 * kBorder + 2 * kBand;
            }
        }
        scrolling = height != whole;
        if (!scrolling)
            rows = count;
        const CCoord top = downwards ? anchor.bottom : anchor.top - height;
        list = CRect(anchor.left, top, anchor.left + width, top + height);
        if (list.right > size.right)
            list.offset(size.right - list.right, 0);
        if (list.left < size.left)
            list.offset(size.left - list.left, 0);
        if (list.top < size.top)
            list.offset(0, size.top - list.top);
        highlighted = -1;
        firstRow = 0;
        // The current entry shows when the list opens, in the middle where it scrolls.
        const int32 current = shown->getCurrentIndex();
        if (current >= 0 && current < shown->getNbEntries())
            firstRow = current - rows / 2;
        clampScroll();
        invalid();
    }

    void clampScroll()
    {
        firstRow = std::clamp<int32>(firstRow, 0, std::max<int32>(0, shown->getNbEntries() - rows));
    }

    // Where the rows begin: inside the border and, when the list scrolls, below the upper band.
    CCoord rowsTop() const { return list.top + kBorder + (scrolling ? kBand : 0); }
    CRect rowsArea() const
    {
        return CRect(list.left + kBorder, rowsTop(), list.right - kBorder, rowsTop() + rows * kRowHeight);
    }

    // Where the entry lies as the list is scrolled now; outside the rows when scrolled away.
    CRect entryRect(int32 index) const
    {
        if (index < 0 || index >= shown->getNbEntries())
            return CRect();
        const CCoord top = rowsTop() + (index - firstRow) * kRowHeight;
        return CRect(list.left + kBorder, top, list.right - kBorder, top + kRowHeight);
    }

    int32 rowAt(const CPoint& where) const
    {
        if (!rowsArea().pointInside(where))
            return -1;
        const int32 index = firstRow + int32((where.y - rowsTop()) / kRowHeight);
        return index < shown->getNbEntries() ? index : -1;
    }

    bool choosable(int32 row) const
    {
        const CMenuItem* item = shown->getEntry(row);
        return item && !item->isSeparator() && item->isEnabled() && !item->isTitle();
    }

    void choose(int32 row)
    {
        CMenuItem* item = shown->getEntry(row);
        if (!choosable(row))
            return;
        if (COptionMenu* submenu = item->getSubmenu())
        {
            shown = submenu;
            layout();
            return;
        }
        owner->endPopup(shown, row);
    }

    void scrollBy(int32 delta)
    {
        const int32 before = firstRow;
        firstRow += delta;
        clampScroll();
        if (firstRow != before)
            invalid();
    }

    // Scrolls the entry into the rows.
    void reveal(int32 index)
    {
        if (index < 0)
            return;
        if (index < firstRow)
            scrollBy(index - firstRow);
        else if (index >= firstRow + rows)
            scrollBy(index - (firstRow + rows - 1));
    }

    void draw(CDrawContext* context) override
    {
        context->setFillColor(kPopupBack);
        context->drawRect(list, kDrawFilled);
        context->setFont(owner->getFont());
        const CRect area = rowsArea();
        context->pushClipRect(area);
        const int32 last = std::min<int32>(shown->getNbEntries(), firstRow + rows);
        for (int32 row = firstRow; row < last; ++row)
        {
            CMenuItem* item = shown->getEntry(row);
            const CRect r = entryRect(row);
            if (item->isSeparator())
            {
                context->setFrameColor(kPopupBorder);
                context->drawLine(CPoint(r.left + 4, r.top + kRowHeight / 2),
                                  CPoint(r.right - 5, r.top + kRowHeight / 2));
                continue;
            }
            const bool lit = row == highlighted && choosable(row);
            if (lit)
            {
                context->setFillColor(kPopupAccent);
                context->drawRect(r, kDrawFilled);
            }
            context->setFontColor(!item->isEnabled() ? kPopupDimInk : lit ? kPopupRecess : kPopupInk);
            if (item->isChecked())
            {
                context->setFillColor(lit ? kPopupRecess : kPopupAccent);
                context->drawRect(CRect(r.left + 5, r.top + 6, r.left + 11, r.top + 12), kDrawFilled);
            }
            context->drawString(item->getTitle(), CRect(r.left + 16, r.top, r.right - 8, r.bottom),
                                kLeftText);
            if (item->getSubmenu())
                context->drawString(">", CRect(r.right - 12, r.top, r.right - 2, r.bottom), kLeftText);
            else if (const std::string key = item->getKeyText(); !key.empty())
                context->drawString(key.c_str(), CRect(r.left + 16, r.top, r.right - 8, r.bottom), kRightText);
        }
        context->popClipRect();
        if (scrolling)
        {
            drawArrow(context, CRect(area.left, list.top + kBorder, area.right, area.top), true,
                      firstRow > 0);
            drawArrow(context, CRect(area.left, area.bottom, area.right, list.bottom - kBorder), false,
                      firstRow + rows < shown->getNbEntries());
        }
        context->setFrameColor(kPopupBorder);
        context->setLineWidth(1);
        context->drawRect(list, kDrawStroked);
        setDirty(false);
    }

    // A small triangle pointing the way more entries lie, when there are some.
    static void drawArrow(CDrawContext* context, const CRect& band, bool up, bool more)
    {
        if (!more)
            return;
        const CCoord cx = std::floor((band.left + band.right) / 2);
        const CCoord cy = std::floor((band.top + band.bottom) / 2);
        context->setFillColor(kPopupDimInk);
        for (CCoord i = 0; i < 4; ++i)
        {
            const CCoord y = up ? cy - 2 + i : cy + 1 - i;
            context->drawRect(CRect(cx - i - 1, y, cx + i + 1, y + 1), kDrawFilled);
        }
    }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override
    {
        if (!list.pointInside(where))
        {
            owner->endPopup(nullptr, -1);
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        if (scrolling && where.y < rowsTop())
            scrollBy(-std::max<int32>(1, rows - 1));
        else if (scrolling && where.y >= rowsArea().bottom)
            scrollBy(std::max<int32>(1, rows - 1));
        else if (const int32 row = rowAt(where); row >= 0)
            choose(row);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

    CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override { return kMouseEventHandled; }

    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override
    {
        const int32 row = rowAt(where);
        if (row != highlighted)
        {
            highlighted = row;
            invalid();
        }
        return kMouseEventHandled;
    }

    bool onWheel(const CPoint&, const float& distance, const CButtonState&) override
    {
        if (scrolling && distance != 0)
            scrollBy(distance > 0 ? -3 : 3);
        return true;
    }

    int32 onKeyDown(VstKeyCode& key) override
    {
        const int32 count = shown->getNbEntries();
        auto step = [&](int32 from, int32 direction)
        {
            for (int32 row = from + direction; row >= 0 && row < count; row += direction)
                if (choosable(row))
                {
                    highlighted = row;
                    invalid();
                    return;
                }
        };
        switch (key.virt)
        {
        case VKEY_ESCAPE:
            owner->endPopup(nullptr, -1);
            return 1;
        case VKEY_UP:
            step(highlighted < 0 ? count : highlighted, -1);
            break;
        case VKEY_DOWN:
            step(highlighted, 1);
            break;
        case VKEY_PAGEUP:
            step(std::max<int32>(0, highlighted - rows + 1) + 1, -1);
            break;
        case VKEY_PAGEDOWN:
            step(std::min<int32>(count - 1, std::max<int32>(highlighted, 0) + rows - 1) - 1, 1);
            break;
        case VKEY_HOME:
            step(-1, 1);
            break;
        case VKEY_END:
            step(count, -1);
            break;
        case VKEY_RETURN:
        case VKEY_ENTER:
            if (highlighted >= 0)
                choose(highlighted);
            return 1;
        default:
            return 1;
        }
        reveal(highlighted);
        return 1;
    }

    CLASS_METHODS_NOCOPY(CMenuPopupView, CView)
    CBaseObject* newCopy() const override { return nullptr; }

    // The editor's palette: a panel with a lighter edge, light ink, the blue accent.
    static constexpr CColor kPopupBack{42, 47, 55, 255};
    static constexpr CColor kPopupBorder{65, 72, 83, 255};
    static constexpr CColor kPopupRecess{20, 22, 26, 255};
    static constexpr CColor kPopupInk{219, 224, 230, 255};
    static constexpr CColor kPopupDimInk{120, 128, 140, 255};
    static constexpr CColor kPopupAccent{77, 158, 237, 255};
    static constexpr CCoord kBorder = 1;
    static constexpr CCoord kBand = 12;

    COptionMenu* owner;
    COptionMenu* shown;
    CRect anchor;
    CRect list;
    int32 rows = 1;
    int32 firstRow = 0;
    bool scrolling = false;
    int32 highlighted = -1;
};

//------------------------------------------------------------------------------------------------

void COptionMenu::setChooser(Chooser newChooser)
{
    chooser() = std::move(newChooser);
}

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                         CBitmap* clicked, int32 style)
    : CParamDisplay(size, background, style)
{
    this->listener = listener;
    this->tag = tag;
    if (clicked)
        clicked->remember();
    backgroundWhenClicked = clicked;
    setWantsFocus(false);
    vmin = 0;
    vmax = 0;
}

COptionMenu::COptionMenu() : COptionMenu(CRect(), nullptr, 0) {}

COptionMenu::COptionMenu(const COptionMenu& other)
    : CParamDisplay(other), backgroundWhenClicked(other.backgroundWhenClicked), lastResult(other.lastResult)
{
    if (backgroundWhenClicked)
        backgroundWhenClicked->remember();
    for (CMenuItem* item : other.items)
        items.push_back(new CMenuItem(*item));
}

COptionMenu::~COptionMenu()
{
    removeAllEntry();
    if (backgroundWhenClicked)
        backgroundWhenClicked->forget();
}

void COptionMenu::updateMax()
{
    vmax = float(std::max<int32>(0, getNbEntries() - 1));
}

CMenuItem* COptionMenu::addEntry(CMenuItem* item, int32 index)
{
    if (!item)
        return nullptr;
    if (index < 0 || index > getNbEntries())
        items.push_back(item);
    else
        items.insert(items.begin() + index, item);
    updateMax();
    return item;
}

CMenuItem* COptionMenu::addEntry(const char* title, int32 index, int32 itemFlags)
{
    if (title && std::strcmp(title, "-") == 0)
        return addSeparator(index);
    return addEntry(new CMenuItem(title, itemFlags), index);
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const char* title)
{
    return addEntry(new CMenuItem(title, submenu));
}

CMenuItem* COptionMenu::addSeparator(int32 index)
{
    return addEntry(new CMenuItem("", CMenuItem::kSeparator), index);
}

bool COptionMenu::removeEntry(int32 index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    items[size_t(index)]->forget();
    items.erase(items.begin() + index);
    updateMax();
    return true;
}

bool COptionMenu::removeAllEntry()
{
    for (CMenuItem* item : items)
        item->forget();
    items.clear();
    lastMenu = nullptr;
    updateMax();
    return true;
}

CMenuItem* COptionMenu::getEntry(int32 index) const
{
    if (index < 0 || index >= getNbEntries())
        return nullptr;
    return items[size_t(index)];
}

int32 COptionMenu::getCurrentIndex(bool countSeparator) const
{
    const int32 index = int32(value);
    if (countSeparator || index < 0)
        return index;
    int32 counted = 0;
    for (int32 i = 0; i < index && i < getNbEntries(); ++i)
        if (!items[size_t(i)]->isSeparator())
            ++counted;
    return counted;
}

bool COptionMenu::setCurrent(int32 index, bool countSeparator)
{
    if (!countSeparator)
        for (int32 i = 0, counted = 0; i < getNbEntries(); ++i)
            if (!items[size_t(i)]->isSeparator() && counted++ == index)
            {
                index = i;
                break;
            }
    if (index < 0 || index >= getNbEntries())
        return false;
    value = float(index);
    invalid();
    return true;
}

bool COptionMenu::checkEntry(int32 index, bool state)
{
    if (index == -1)
    {
        for (CMenuItem* each : items)
            each->setChecked(false);
        return true;
    }
    CMenuItem* item = getEntry(index);
    if (!item || item->isSeparator())
        return false;
    item->setChecked(state);
    return true;
}

bool COptionMenu::checkEntryAlone(int32 index)
{
    if (index != -1 && !getEntry(index))
        return false;
    for (int32 i = 0; i < getNbEntries(); ++i)
        items[size_t(i)]->setChecked(i == index);
    return true;
}

bool COptionMenu::isCheckEntry(int32 index) const
{
    const CMenuItem* item = getEntry(index);
    return item && item->isChecked();
}

COptionMenu* COptionMenu::getLastItemMenu(int32& index) const
{
    index = lastMenu ? lastResult : -1;
    return lastMenu;
}

bool COptionMenu::popup()
{
    if (popupOpen || items.empty())
        return false;
    if (const Chooser& choose = chooser())
    {
        popupOpen = true;
        COptionMenu* menu = nullptr;
        int32 index = -1;
        const bool chosen = choose(this, menu, index) && menu && menu->getEntry(index);
        popupOpen = false;
        endPopup(chosen ? menu : nullptr, chosen ? index : -1);
        return chosen;
    }
    if (!frame)
        return false;
    CRect anchor = size;
    CPoint origin = anchor.getTopLeft();
    if (parentView)
        parentView->localToFrame(origin);
    anchor.moveTo(origin);
    CFrame* owner = frame;
    popupOpen = true;
    chosenInPopup = false;
    popupView = new CMenuPopupView(this, owner->getViewSize(), anchor);
    owner->addView(popupView);
    owner->setModalView(popupView);
    owner->setFocusView(this);
    invalid();
    return true;
}

void COptionMenu::setPopupClosedHandler(std::function<void(bool chosen)> handler)
{
    closedHandler = std::move(handler);
}

void COptionMenu::endPopup(COptionMenu* menu, int32 index)
{
    // The choice or the handler may take the menu out of the tree. Without a choice the frame
    // is not held: it may be the one going away, and only the handler, last, may release it.
    remember();
    CFrame* owner = frame;
    const bool held = owner && menu;
    if (held)
        owner->remember();
    chosenInPopup = false;
    popupClosed(menu, index);
    // The choice's gesture gave the menu the focus; it ends with the menu.
    if (owner && owner->getFocusView() == this)
        owner->setFocusView(nullptr);
    if (auto handler = std::exchange(closedHandler, nullptr))
        handler(chosenInPopup);
    if (held)
        owner->forget();
    forget();
}

CRect COptionMenu::getPopupEntryRect(int32 index) const
{
    return popupView ? popupView->entryRect(index) : CRect();
}

int32 COptionMenu::onKeyDown(VstKeyCode& keyCode)
{
    if (popupView)
        return popupView->onKeyDown(keyCode);
    return CParamDisplay::onKeyDown(keyCode);
}

void COptionMenu::popupClosed(COptionMenu* menu, int32 index)
{
    if (CMenuPopupView* view = std::exchange(popupView, nullptr))
        if (CFrame* owner = view->getFrame())
        {
            owner->removeView(view);
            if (owner->getFocusView() == this)
                owner->setFocusView(nullptr);
        }
    popupOpen = false;
    invalid();
    if (!menu || !menu->getEntry(index))
        return;
    chosenInPopup = true;
    beginEdit();
    lastMenu = menu;
    lastResult = index;
    menu->setValue(float(index));
    if (menu != this)
        menu->invalid();
    valueChanged();
    endEdit();
}

bool COptionMenu::removed(CView* parent)
{
    if (popupView)
        endPopup(nullptr, -1);
    return CParamDisplay::removed(parent);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & (kLButton | kRButton)))
        return kMouseEventNotHandled;
    popup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COptionMenu::onWheel(const CPoint&, const float& distance, const CButtonState&)
{
    if (distance == 0 || items.empty())
        return false;
    const int32 direction = distance > 0 ? -1 : 1;
    for (int32 i = getCurrentIndex() + direction; i >= 0 && i < getNbEntries(); i += direction)
    {
        const CMenuItem* item = items[size_t(i)];
        if (item->isSeparator() || !item->isEnabled() || item->isTitle())
            continue;
        beginEdit();
        lastMenu = this;
        lastResult = i;
        setValue(float(i));
        valueChanged();
        endEdit();
        invalid();
        break;
    }
    return true;
}

void COptionMenu::draw(CDrawContext* context)
{
    CBitmap* saved = background;
    // The clicked picture stands in while the menu is open.
    if (popupOpen && backgroundWhenClicked)
        background = backgroundWhenClicked;
    drawBack(context);
    background = saved;
    if (const CMenuItem* item = getCurrent(); item && !item->isSeparator())
        drawText(context, item->getTitle());
    setDirty(false);
}
} // namespace VSTGUI
