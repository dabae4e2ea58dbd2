#include "coptionmenu.h"

#include "cbitmap.h"
#include "cdrawcontext.h"
#include "cframe.h"

#include <algorithm>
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

// The open menu, drawn over the whole frame so a click anywhere ends it: on an entry it
// chooses, elsewhere it closes the menu without a choice. A menu taller than the frame opens
// in columns; columns wider than the frame scroll sideways with the wheel.
class CMenuPopupView : public CView
{
public:
    CMenuPopupView(COptionMenu* owner, const CRect& frameSize, const CRect& anchor)
        : CView(frameSize), owner(owner), shown(owner), anchor(anchor)
    {
        layout();
    }

    void layout()
    {
        COffscreenContext measure(1, 1);
        measure.setFont(owner->getFont());
        const int32 count = std::max<int32>(1, shown->getNbEntries());
        rowsPerColumn = std::clamp<int32>(int32(size.getHeight() / kRowHeight), 1, count);
        columns = (count + rowsPerColumn - 1) / rowsPerColumn;
        columnWidth = columns == 1 ? anchor.getWidth() : 0;
        for (CMenuItem* item : shown->getItems())
        {
            const std::string key = item->getKeyText();
            const CCoord keyWidth = key.empty() ? 0 : measure.getStringWidth(key.c_str()) + 16;
            columnWidth = std::max(columnWidth, measure.getStringWidth(item->getTitle()) + 24 + keyWidth);
        }
        const CCoord width = columnWidth * columns;
        const CCoord height = kRowHeight * rowsPerColumn;
        list = CRect(anchor.left, anchor.bottom, anchor.left + width, anchor.bottom + height);
        if (list.bottom > size.bottom && anchor.top - height >= size.top)
            list.moveTo(anchor.left, anchor.top - height);
        if (list.right > size.right)
            list.offset(std::max(size.left - list.left, size.right - list.right), 0);
        if (list.bottom > size.bottom)
            list.offset(0, std::max(size.top - list.top, size.bottom - list.bottom));
        scroll = 0;
        highlighted = -1;
        invalid();
    }

    // The shown part of the list: the list within the frame.
    CRect visibleList() const
    {
        CRect r = list;
        return r.bound(size);
    }

    CRect entryRect(int32 index) const
    {
        if (index < 0 || index >= shown->getNbEntries())
            return CRect();
        const CCoord left = list.left - scroll + (index / rowsPerColumn) * columnWidth;
        const CCoord top = list.top + (index % rowsPerColumn) * kRowHeight;
        return CRect(left, top, left + columnWidth, top + kRowHeight);
    }

    int32 rowAt(const CPoint& where) const
    {
        if (!visibleList().pointInside(where))
            return -1;
        const int32 column = int32((where.x - list.left + scroll) / columnWidth);
        const int32 row = std::min<int32>(rowsPerColumn - 1, int32((where.y - list.top) / kRowHeight));
        const int32 index = column * rowsPerColumn + row;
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
        owner->popupClosed(shown, row);
    }

    // Keeps the highlighted entry's column in view.
    void reveal(int32 index)
    {
        const CRect r = entryRect(index);
        const CRect shownPart = visibleList();
        if (r.left < shownPart.left)
            scroll -= shownPart.left - r.left;
        else if (r.right > shownPart.right)
            scroll += r.right - shownPart.right;
    }

    void draw(CDrawContext* context) override
    {
        const CRect shownPart = visibleList();
        context->setFillColor(kWhiteCColor);
        context->drawRect(shownPart, kDrawFilled);
        context->pushClipRect(shownPart);
        context->setFont(owner->getFont());
        for (int32 row = 0; row < shown->getNbEntries(); ++row)
        {
            CMenuItem* item = shown->getEntry(row);
            const CRect r = entryRect(row);
            if (!r.rectOverlap(shownPart))
                continue;
            if (item->isSeparator())
            {
                context->setFrameColor(kGreyCColor);
                context->drawLine(CPoint(r.left + 2, r.top + kRowHeight / 2),
                                  CPoint(r.right - 3, r.top + kRowHeight / 2));
                continue;
            }
            if (row == highlighted && choosable(row))
            {
                context->setFillColor(CColor{51, 102, 204, 255});
                context->drawRect(r, kDrawFilled);
            }
            context->setFontColor(!item->isEnabled()   ? kGreyCColor
                                  : row == highlighted ? kWhiteCColor
                                                       : kBlackCColor);
            if (item->isChecked())
            {
                context->setFillColor(context->getFontColor());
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
        context->setFrameColor(kBlackCColor);
        context->setLineWidth(1);
        context->drawRect(shownPart, kDrawStroked);
        setDirty(false);
    }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override
    {
        const int32 row = rowAt(where);
        if (row < 0)
            owner->popupClosed(nullptr, -1);
        else
            choose(row);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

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
        const CCoord hidden = list.getWidth() - visibleList().getWidth();
        if (hidden > 0)
        {
            scroll = std::clamp<CCoord>(scroll - distance * columnWidth, 0, hidden);
            invalid();
        }
        return true;
    }

    int32 onKeyDown(VstKeyCode& key) override
    {
        const int32 count = shown->getNbEntries();
        auto step = [&](int32 direction)
        {
            for (int32 row = highlighted + direction; row >= 0 && row < count; row += direction)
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
            owner->popupClosed(nullptr, -1);
            return 1;
        case VKEY_UP:
            if (highlighted < 0)
            {
                highlighted = count;
                step(-1);
                if (highlighted == count)
                    highlighted = -1;
            }
            else
                step(-1);
            reveal(highlighted);
            return 1;
        case VKEY_DOWN:
            step(1);
            reveal(highlighted);
            return 1;
        case VKEY_RETURN:
        case VKEY_ENTER:
            if (highlighted >= 0)
                choose(highlighted);
            return 1;
        default:
            return 1;
        }
    }

    CLASS_METHODS_NOCOPY(CMenuPopupView, CView)
    CBaseObject* newCopy() const override { return nullptr; }

    COptionMenu* owner;
    COptionMenu* shown;
    CRect anchor;
    CRect list;
    CCoord columnWidth = 0;
    CCoord scroll = 0;
    int32 rowsPerColumn = 1;
    int32 columns = 1;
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
        remember();
        popupClosed(chosen ? menu : nullptr, chosen ? index : -1);
        forget();
        return chosen;
    }
    if (!frame)
        return false;
    CRect anchor = size;
    CPoint origin = anchor.getTopLeft();
    if (parentView)
        parentView->localToFrame(origin);
    anchor.moveTo(origin);
    // Both stay while the menu is open, whatever the choice does to the tree.
    CFrame* owner = frame;
    remember();
    owner->remember();
    popupOpen = true;
    chosenInPopup = false;
    popupView = new CMenuPopupView(this, owner->getViewSize(), anchor);
    owner->addView(popupView);
    owner->setFocusView(this);
    invalid();
    owner->runModal([this] { return !popupOpen; });
    if (popupOpen)
        popupClosed(nullptr, -1);
    if (owner->getFocusView() == this)
        owner->setFocusView(nullptr);
    const bool chosen = chosenInPopup;
    owner->forget();
    forget();
    return chosen;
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
            owner->removeView(view);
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
        popupClosed(nullptr, -1);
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
