/*
 * Builds a tree of menus from titles with slashes and addresses its entries by one number. The top
 * menu's value is a leaf number, counted depth first over the tree; a submenu's own value is a
 * position among its entries. searchTopToBottom turns a leaf number into a path and check marks,
 * and searchBottomToTop turns a position back into a leaf number. A choice in the pop-up goes up
 * through the second and then, by setValue on the top menu, down through the first.
 */
#include "cmenu.h"

#include "cbitmap.h"
#include "cdrawcontext.h"
#include "cframe.h"
#include "stringutilities.h"
#include "textface.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace VSTGUI;

namespace
{
// Null for a null item, a plain entry or a submenu of another class; the searches count such an
// entry as one leaf. The type test must come before the cast.
CMenu* menuOf(const CMenuItem* item)
{
    COptionMenu* submenu = item ? item->getSubmenu() : nullptr;
    return submenu && submenu->isTypeOf("CMenu") ? static_cast<CMenu*>(submenu) : nullptr;
}

// A path's parts: "/" divides them; quotes and the backslash keep one literally.
std::vector<std::string> pathParts(const char* title)
{
    std::vector<std::string> parts;
    tokenize(title ? title : "", parts, "/", "", "\"", "\\");
    return parts;
}

std::string joinPath(const std::vector<std::string>& parts, size_t from)
{
    // Parts A, B and C joined from 1 give "B/C"; a start past the end gives an empty string.
    std::string joined;
    for (size_t i = from; i < parts.size(); ++i)
        joined += (i > from ? "/" : "") + parts[i];
    return joined;
}

// Leaf numbers come from outside as floats; anything unrepresentable addresses no leaf.
long leafNumber(float value)
{
    // Rounds to the nearest leaf, so 2.6 addresses leaf 3. The bound is tested first because
    // lround has no defined result for a value outside the range of long.
    return std::isfinite(value) && std::fabs(value) < 1e9f ? std::lround(value) : -1;
}
} // namespace

CMenu::CMenu(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background, CBitmap* clicked,
             int32 style)
    : COptionMenu(size, listener, tag, background, clicked, style)
{
}

CMenu* CMenu::getTopMenu()
{
    CMenu* top = this;
    while (top->parentMenu)
        top = top->parentMenu;
    return top;
}

CMenuItem* CMenu::addPlainEntry(const char* title, int32 index, int32 itemFlags)
{
    // A lone dash becomes a separator and its flags are dropped. Separators still take a leaf
    // number.
    if (title && std::strcmp(title, "-") == 0)
        return COptionMenu::addEntry(new CMenuItem("", CMenuItem::kSeparator), index);
    return COptionMenu::addEntry(new CMenuItem(title, itemFlags), index);
}

CMenu* CMenu::subMenuFor(const std::string& title)
{
    // Only the first entry with this title counts: if it has no CMenu below it, a new entry with
    // the same title is appended.
    for (CMenuItem* item : items)
        if (item->getTitle() == title)
        {
            if (CMenu* found = menuOf(item))
                return found;
            break;
        }
    auto* submenu = new CMenu(size, listener, tag, getBackground(), backgroundWhenClicked, style);
    submenu->setParentMenu(this);
    // The qualified call skips this class's addEntry, which would split the title again.
    COptionMenu::addEntry(new CMenuItem(title.c_str(), submenu), -1);
    // The entry holds the sub-menu.
    submenu->forget();
    return submenu;
}

CMenuItem* CMenu::addEntry(const char* title, int32 index, int32 itemFlags)
{
    if (!hierarchic)
        return addPlainEntry(title, index, itemFlags);
    const std::vector<std::string> parts = pathParts(title);
    if (parts.empty())
        return nullptr;
    if (parts.size() == 1)
        return addPlainEntry(parts[0].c_str(), -1, itemFlags);
    // Only the first part makes a submenu: "A/B/C" puts an entry titled "B/C" into submenu A, and
    // "A/-" puts a separator there.
    return subMenuFor(parts[0])->addPlainEntry(joinPath(parts, 1).c_str(), index, itemFlags);
}

CMenuItem* CMenu::addEntry(CMenuItem* item, int32 index)
{
    if (!item || !hierarchic)
        return COptionMenu::addEntry(item, index);
    const std::vector<std::string> parts = pathParts(item->getTitle());
    if (parts.size() < 2)
        return COptionMenu::addEntry(item, index);
    // Retitled before it is added, so the submenu shows the path without its first part.
    item->setTitle(joinPath(parts, 1).c_str());
    CMenu* submenu = subMenuFor(parts[0]);
    return submenu->COptionMenu::addEntry(item, index);
}

void CMenu::uncheckAll()
{
    checkEntry(-1, false);
    for (CMenuItem* item : items)
        if (CMenu* submenu = menuOf(item))
            submenu->uncheckAll();
}

bool CMenu::searchTopToBottom(std::string& path, long leaf, bool check)
{
    path.clear();
    CMenu* top = getTopMenu();
    // Marks are cleared before the search, so without the multiple-check style a number that
    // matches no leaf sets no new mark.
    if (check && !(top->getStyle() & kMultipleCheckStyle))
        top->uncheckAll();
    long counter = 0;
    return top->searchTopToBottomRecursively(path, leaf, check, counter);
}

bool CMenu::searchTopToBottomRecursively(std::string& path, long leaf, bool check, long& counter)
{
    // The counter is shared by reference, so numbering runs on through the submenus. With entries
    // A, B holding x and y, and C, the leaves are A 0, B/x 1, B/y 2 and C 3; leaf 2 returns "B/y".
    for (int32 position = 0; position < getNbEntries(); ++position)
    {
        CMenuItem* item = items[size_t(position)];
        if (CMenu* submenu = menuOf(item))
        {
            std::string inner;
            if (submenu->searchTopToBottomRecursively(inner, leaf, check, counter))
            {
                path = std::string(item->getTitle()) + "/" + inner;
                return true;
            }
            continue;
        }
        if (counter != leaf)
        {
            ++counter;
            continue;
        }
        path = item->getTitle();
        // Overwrites the value with a position even when check is false, so callers on the top
        // menu must put their number back.
        value = float(position);
        if (check)
        {
            if (style & kMultipleCheckStyle)
            {
                // With multiple checks only a choice from the pop-up toggles a mark; a plain
                // setValue or a redraw leaves the marks alone.
                if (getTopMenu()->choosing)
                    checkEntry(position, !item->isChecked());
            }
            else if (style & kCheckStyle)
                checkEntry(position, true);
        }
        return true;
    }
    return false;
}

long CMenu::getLeafCount() const
{
    long count = 0;
    // A submenu counts as its leaves and not as an entry of its own, so an empty one adds 0.
    for (const CMenuItem* item : items)
        count += menuOf(item) ? menuOf(item)->getLeafCount() : 1;
    return count;
}

long CMenu::searchBottomToTop(std::string& path)
{
    // The value must be a position in this menu at this point. For y in the example of A, B and C
    // it starts at 1, and the entry A before B raises it to 2.
    long leaf = leafNumber(value);
    const CMenuItem* current = getEntry(int32(leaf));
    path = current ? current->getTitle() : "";
    searchBottomToTopRecursively(path, leaf);
    return leaf;
}

void CMenu::searchBottomToTopRecursively(std::string& path, long& leaf)
{
    if (!parentMenu)
        return;
    for (const CMenuItem* item : parentMenu->items)
    {
        const CMenu* submenu = menuOf(item);
        if (submenu == this)
        {
            path = std::string(item->getTitle()) + "/" + path;
            parentMenu->searchBottomToTopRecursively(path, leaf);
            return;
        }
        // Adds the leaves that stand before this submenu in its parent; the recursion then does
        // the same one level up.
        leaf += submenu ? submenu->getLeafCount() : 1;
    }
}

void CMenu::setValue(float newValue)
{
    value = newValue;
    // A submenu just stores its position; searching from here would mark a leaf by the wrong
    // number.
    if (parentMenu)
        return;
    std::string path;
    searchTopToBottom(path, leafNumber(newValue), true);
    // The search leaves the top menu at the position of the leaf; its value stays the number.
    value = newValue;
}

float CMenu::getValue() const
{
    if (hierarchic && parentMenu)
        return parentMenu->getValue();
    return value;
}

bool CMenu::isPressed() const
{
    return popupOpen || (getFrame() && getFrame()->getFocusView() == this);
}

void CMenu::draw(CDrawContext* context)
{
    std::string path;
    if (!parentMenu)
    {
        // The search may replace the value with a position, so the leaf number is saved and
        // restored around it.
        const float number = value;
        searchTopToBottom(path, leafNumber(number), false);
        value = number;
    }
    drawText(context, path.c_str(), isPressed() ? backgroundWhenClicked : nullptr);
}

void CMenu::drawText(CDrawContext* context, const char* text, CBitmap* bitmap)
{
    CPoint offset = backOffset;
    // Without a picture of its own the pressed look is the lower half of the background.
    if (isPressed() && !bitmap && offset.x == 0 && offset.y == 0)
        offset.y += size.getHeight();
    if (!bitmap)
        bitmap = getBackground();
    // Cleared before the early return, so a menu that draws nothing does not stay dirty.
    setDirty(false);
    if (style & kNoDrawStyle)
        return;
    TextFace face;
    face.style = style;
    face.fontColour = fontColor;
    face.backColour = backColor;
    face.frameColour = frameColor;
    face.shadowColour = shadowColor;
    face.font = fontID;
    face.bitmapFont = bitmapFont;
    face.inset = inset;
    face.horizontal = horiTxtAlign;
    face.vertical = verticalAlign;
    if (bitmap)
        bitmap->draw(context, size, offset);
    else if (!getTransparency())
        drawTextPlate(context, size, face);
    drawTextFace(context, size, face, text);
}

bool CMenu::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    if (!getMouseEnabled() || !wheelChoosing)
        return false;
    const float previous = value;
    // The fraction stays in the value, so small steps add up: with Shift, an increment of 1 and
    // unit turns, the leaf changes after about five turns.
    float next = value + distance * wheelInc * ((buttons & kShift) ? 0.1f : 1.f);
    // The leaves, not the top entries: a hierarchic menu's later leaves stay reachable.
    const long leaves = getLeafCount();
    // The upper limit must come first: an empty menu gives -1 here, which the next test raises to
    // 0.
    if (next >= float(leaves))
        next = float(leaves - 1);
    if (next < 0)
        next = 0;
    setValue(next);
    if (value != previous)
    {
        beginEdit();
        valueChanged();
        endEdit();
        if (CFrame* owner = getFrame())
            owner->setFocusView(nullptr);
        invalid();
    }
    return true;
}

void CMenu::popupClosed(COptionMenu* menu, int32 index)
{
    // A pop-up closed without a valid entry, or a menu of another class, is left to the base
    // class.
    if (!menu || !menu->getEntry(index) || !menu->isTypeOf("CMenu"))
    {
        COptionMenu::popupClosed(menu, index);
        return;
    }
    // Closes the pop-up; the choice is applied here.
    COptionMenu::popupClosed(nullptr, -1);
    // Keeps this menu alive until the closing forget, even if a listener called in between drops
    // its own reference.
    remember();
    auto* chosen = static_cast<CMenu*>(menu);
    chosenInPopup = true;
    beginEdit();
    lastMenu = menu;
    lastResult = index;
    // searchBottomToTop starts from the value, so the chosen position has to be stored first.
    chosen->value = float(index);
    std::string path;
    const long leaf = chosen->searchBottomToTop(path);
    CMenu* top = getTopMenu();
    // Set only around setValue, so that this one search toggles the mark in a multiple-check menu.
    top->choosing = true;
    top->setValue(float(leaf));
    top->choosing = false;
    if (menu != this)
        menu->invalid();
    valueChanged();
    endEdit();
    // isPressed is also true while the menu has the focus, so keeping it would leave the pressed
    // look after the choice.
    if (CFrame* owner = getFrame(); owner && owner->getFocusView() == this)
        owner->setFocusView(nullptr);
    invalid();
    forget();
}
