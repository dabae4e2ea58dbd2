/*
 * Draws a grid of text entries filled column by column, and turns mouse, keyboard, menu and drag
 * input into selections, renames and editor commands. Inside, entries go by position from 0, while
 * callers and the editor use numbers that start at firstIndex. setRowColCount and setViewSize fix
 * the cell sizes that drawing and hit testing share. Input handlers change the selected flags and
 * anchorIndex, and report() passes a tag on to the listener. Results from the name edit and the
 * context menu come back through valueChanged.
 */
#include "ctable.h"

#include "cbitmap.h"
#include "cbitmapfont.h"
#include "cdrawcontext.h"
#include "cdropsource.h"
#include "cedit.h"
#include "cframe.h"
#include "coptionmenu.h"
#include "csearchfieldcontainer.h"
#include "editorservices.h"
#include "stringutilities.h"
#include "textface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using VSTGUI::CButtonState;
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

// Each row holds an id, a text and an editor command. A command of -1 never goes to the editor:
// separators do nothing and Select All is carried out by the table itself. A text with a slash,
// such as "Sort/By Name Ascending", becomes the item "By Name Ascending" in a sub-menu "Sort". The
// row with a null text ends the loop in showMenu, so it has to stay last.
const TableMenuRow kTableMenu[] = {
    {0, "Open...", 8},
    {1, "Save as Single Programs...", 10},
    {-1, "-", -1},
    {2, "Copy", 1},
    {3, "Paste", 2},
    {4, "Swap", 3},
    {5, "Init", 4},
    {6, "Select All", -1},
    {-1, "-", -1},
    {7, "Sort/By Name Ascending", 12},
    {8, "Sort/By Name Descending", 13},
    {9, "Sort/By Category Ascending", 14},
    {10, "Sort/By Category Descending", 15},
    {11, "Dump", 16},
    {12, "Request", 17},
    {-1, nullptr, -1},
};

// Assignment forgets whatever the objects array already holds, so its pointers must be null before
// this body runs.
CTableEntry::CTableEntry(const CTableEntry& other)
{
    *this = other;
}

// Each entry owns one reference to every object it points to. Copying therefore adds a reference
// for the new holder and gives up the one held before; the destructor gives up the rest.
CTableEntry& CTableEntry::operator=(const CTableEntry& other)
{
    if (this == &other)
        return *this;
    for (int i = 0; i < 3; ++i)
    {
        // The new object is remembered before the old one is forgotten. If both entries point to
        // the same object, its count never touches zero in between.
        if (other.objects[i])
            other.objects[i]->remember();
        if (objects[i])
            objects[i]->forget();
        objects[i] = other.objects[i];
    }
    prefix = other.prefix;
    entry = other.entry;
    postfix = other.postfix;
    selected = other.selected;
    matchesSearch = other.matchesSearch;
    return *this;
}

CTableEntry::~CTableEntry()
{
    for (VSTGUI::CBaseObject* object : objects)
        if (object)
            object->forget();
}

namespace
{
// A text cut to a limit in bytes, between characters; -1 keeps it whole.
std::string limited(const std::string& text, int64_t maximum)
{
    // The sign is tested first, so the cast to size_t below works on a non-negative limit. A text
    // exactly as long as the limit is returned whole.
    if (maximum < 0 || text.size() <= size_t(maximum))
        return text;
    return cutName(text, size_t(maximum));
}
} // namespace

CTable::CTable(const CRect& size, VSTGUI::CControlListener* listener, long tag, VSTGUI::CBitmap* background,
               int32_t style)
    : CMultiControl(size, listener, tag, background), style(style)
{
    setEntryFont(VSTGUI::kNormalFontSmall, 0, VSTGUI::kNormalFace, VSTGUI::kBlackCColor);
}

// The name edit, the context menu with its rows, and the drag and press state are left out of this
// list. A copy must not share popups with the original, since each table forgets its own in the
// destructor; it makes them when first needed.
CTable::CTable(const CTable& other)
    : CMultiControl(other), VSTGUI::CControlListener(other), Listener(other), style(other.style),
      selectTag(other.selectTag), postfixTag(other.postfixTag), renameTag(other.renameTag),
      dropTag(other.dropTag), anchorIndex(other.anchorIndex), currentIndex(other.currentIndex),
      rowHeight(other.rowHeight), columnWidth(other.columnWidth), entryWidth(other.entryWidth),
      prefixPixelWidth(other.prefixPixelWidth), postfixPixelWidth(other.postfixPixelWidth),
      entryInset(other.entryInset), prefixInset(other.prefixInset), postfixInset(other.postfixInset),
      maxEntryLength(other.maxEntryLength), maxPrefixLength(other.maxPrefixLength),
      maxPostfixLength(other.maxPostfixLength), entryAlign(other.entryAlign), prefixAlign(other.prefixAlign),
      postfixAlign(other.postfixAlign), entryVerticalAlign(other.entryVerticalAlign),
      prefixVerticalAlign(other.prefixVerticalAlign), postfixVerticalAlign(other.postfixVerticalAlign),
      rowCount(other.rowCount), colCount(other.colCount), firstIndex(other.firstIndex),
      entryCount(other.entryCount), normalFont(other.normalFont), selectedFont(other.selectedFont),
      dragHighlightColor(other.dragHighlightColor), selectedFrameColor(other.selectedFrameColor),
      selectedFillColor(other.selectedFillColor), backColor(other.backColor),
      alternateBackColor(other.alternateBackColor), frameColor(other.frameColor), lineColor(other.lineColor),
      frameWidth(other.frameWidth), lineWidth(other.lineWidth), entryFont(other.entryFont),
      fontSize(other.fontSize), fontFace(other.fontFace), fontColor(other.fontColor), entries(other.entries),
      matchCount(other.matchCount)
{
    // The font pointer is copied raw, so the copy takes its own reference to match the forget in
    // its destructor.
    if (entryFont)
        entryFont->remember();
}

CTable::~CTable()
{
    // Popups leave their parent first, which gives up the parent's reference. The table's own
    // references are released below.
    takeAwayPopups();
    // Either may outlive the table in its parent's hands, and must not report to it.
    if (nameEdit)
    {
        nameEdit->setListener(nullptr);
        nameEdit->forget();
    }
    if (contextMenu)
    {
        contextMenu->setListener(nullptr);
        contextMenu->forget();
    }
    if (entryFont)
        entryFont->forget();
}

void CTable::listen(Broadcaster*, const char* message, int32_t, int32_t, float, void* p)
{
    // The message carries the search text as a C string; a null pointer counts as an empty text
    // and so ends the filter.
    if (message == kExecuteSearch)
        filter(p ? static_cast<const char*>(p) : "");
}

// Marks the entries whose name or postfix contains the text; the prefix is not searched. drawEntry
// darkens the others while matchCount is above zero. An empty text, or one found nowhere, leaves
// matchCount at 0, so nothing is darkened.
void CTable::filter(const char* text)
{
    const std::string search = text ? text : "";
    matchCount = 0;
    for (CTableEntry& entry : entries)
    {
        entry.matchesSearch = !search.empty() && (stringCaseString(entry.entry, search) >= 0 ||
                                                  stringCaseString(entry.postfix, search) >= 0);
        if (entry.matchesSearch)
            ++matchCount;
    }
    lookDirty = true;
    setDirty();
    invalid();
}

// Sets the grid and resizes the entries to match. Existing entries keep their content when the
// table grows, and those past the end are dropped when it shrinks. Growing from 4 to 6 adds "Entry
// 5" and "Entry 6".
void CTable::setRowColCount(int64_t rows, int64_t columns)
{
    // A count read from a layout is bounded: no table holds more than a bank's worth of pages.
    constexpr int64_t kMostEntries = 1 << 16;
    rowCount = std::clamp<int64_t>(rows, 0, kMostEntries);
    colCount = std::clamp<int64_t>(columns, 0, kMostEntries);
    // Both factors are at most 65536, so the product fits in 64 bits. A grid over the limit is
    // emptied rather than cut: 300 by 300 gives 90000, which is above 65536, so the count becomes
    // 0.
    entryCount = rowCount * colCount > kMostEntries ? 0 : rowCount * colCount;
    // With no entries both counts go to zero as well, so the cell sizes become 0 and pointToIndex
    // finds nothing.
    if (entryCount == 0)
        rowCount = colCount = 0;
    const size_t old = entries.size();
    entries.resize(size_t(entryCount));
    for (size_t i = old; i < entries.size(); ++i)
        entries[i].entry = "Entry " + std::to_string(i + 1);
    // Setting the same size again recomputes the row height and column width for the new counts.
    setViewSize(getViewSize());
}

void CTable::setViewSize(const CRect& rect, bool invalidate)
{
    CMultiControl::setViewSize(rect, invalidate);
    const auto height = int64_t(rect.getHeight());
    const auto width = int64_t(rect.getWidth());
    // Whole-number division keeps all rows equally high, and the remainder stays unused at the
    // bottom. A height of 330 with 32 rows gives 10 pixels each and leaves 10 over. Zero rows give
    // a height of 0, which the hit tests check before they divide.
    rowHeight = rowCount > 0 ? height / rowCount : 0;
    columnWidth = colCount > 0 ? width / colCount : 0;
    entryWidth = columnWidth - prefixPixelWidth;
    lookDirty = true;
    setDirty();
}

void CTable::setNormalFont(CBitmapFont* font)
{
    normalFont = font;
    lookDirty = true;
    setDirty();
}

void CTable::setSelectedFont(CBitmapFont* font)
{
    selectedFont = font;
    lookDirty = true;
    setDirty();
}

void CTable::setEntryFont(VSTGUI::CFontDesc* font, int64_t size, VSTGUI::CTxtFace face, CColor colour)
{
    // The new font is remembered before the old one is released, so passing the font already in
    // use cannot destroy it. A null font is accepted and simply leaves none held.
    if (font)
        font->remember();
    if (entryFont)
        entryFont->forget();
    entryFont = font;
    fontSize = size;
    fontFace = face;
    fontColor = colour;
    lookDirty = true;
    setDirty();
}

// Generates the plain setters. Each stores its value and sets lookDirty along with the control's
// dirty flag; drawRect clears both once the change is on screen.
#define CTABLE_LOOK_SETTER(function, field, type)                                                                \
    void CTable::function(type value)                                                                           \
    {                                                                                                           \
        field = value;                                                                                          \
        lookDirty = true;                                                                                       \
        setDirty();                                                                                             \
    }
CTABLE_LOOK_SETTER(setBackColor, backColor, CColor)
CTABLE_LOOK_SETTER(setAlternateBackColor, alternateBackColor, CColor)
CTABLE_LOOK_SETTER(setSelectedFrameColor, selectedFrameColor, CColor)
CTABLE_LOOK_SETTER(setSelectedFillColor, selectedFillColor, CColor)
CTABLE_LOOK_SETTER(setDragHighlightColor, dragHighlightColor, CColor)
CTABLE_LOOK_SETTER(setFrameColor, frameColor, CColor)
CTABLE_LOOK_SETTER(setLineColor, lineColor, CColor)
CTABLE_LOOK_SETTER(setFrameWidth, frameWidth, double)
CTABLE_LOOK_SETTER(setLineWidth, lineWidth, double)
#undef CTABLE_LOOK_SETTER

void CTable::setEntryAlign(VSTGUI::CHoriTxtAlign horizontal, long vertical)
{
    entryAlign = horizontal;
    entryVerticalAlign = vertical;
    lookDirty = true;
    setDirty();
}

void CTable::setPrefixAlign(VSTGUI::CHoriTxtAlign horizontal, long vertical)
{
    prefixAlign = horizontal;
    prefixVerticalAlign = vertical;
    lookDirty = true;
    setDirty();
}

void CTable::setPostfixAlign(VSTGUI::CHoriTxtAlign horizontal, long vertical)
{
    postfixAlign = horizontal;
    postfixVerticalAlign = vertical;
    lookDirty = true;
    setDirty();
}

void CTable::setPrefixPixelWidth(int64_t width)
{
    prefixPixelWidth = width;
    // entryWidth depends on the prefix width, so the layout is worked out again with the size
    // unchanged.
    setViewSize(getViewSize());
}

void CTable::setPostfixPixelWidth(int64_t width)
{
    postfixPixelWidth = width;
    setViewSize(getViewSize());
}

// Takes the outside number, not the position: with firstIndex 128, index 130 is position 2.
// Numbers outside the table are ignored, so a caller may pass one for a page that is not shown.
// The listener is not told; valueChanged does that itself after a rename.
void CTable::setEntry(int64_t index, const std::string& text)
{
    const int64_t position = index - firstIndex;
    if (!isPosition(position))
        return;
    entries[size_t(position)].entry = limited(text, maxEntryLength);
    invalidateIndex(position);
}

void CTable::setPrefix(int64_t index, const std::string& text)
{
    const int64_t position = index - firstIndex;
    if (!isPosition(position))
        return;
    entries[size_t(position)].prefix = limited(text, maxPrefixLength);
    invalidateIndex(position);
}

void CTable::setPostfix(int64_t index, const std::string& text)
{
    const int64_t position = index - firstIndex;
    if (!isPosition(position))
        return;
    entries[size_t(position)].postfix = limited(text, maxPostfixLength);
    invalidateIndex(position);
}

// Empties the names and the selection. The number of entries, their prefixes and postfixes, and
// anchorIndex stay as they are.
void CTable::clear()
{
    for (CTableEntry& entry : entries)
    {
        entry.entry.clear();
        entry.selected = false;
    }
    lookDirty = true;
    setDirty();
}

std::string CTable::getEntry(int64_t index) const
{
    const int64_t position = index - firstIndex;
    return isPosition(position) ? entries[size_t(position)].entry : std::string();
}

// Positions outside the table are ignored, so callers can pass a "none" index without testing it
// first.
void CTable::invalidateIndex(int64_t position)
{
    if (!isPosition(position))
        return;
    invalidRect(getIndexRect(position, getViewSize()));
}

EditorServices* CTable::getEditorListener() const
{
    return EditorServices::ofListener(listener);
}

// Tells the listener that something happened under the given tag. The value sent along is that of
// selectTag, whatever the tag, so a rename also says which entry it concerns. It is set before
// valueChanged because the listener may read it there.
void CTable::report(int64_t tag)
{
    currentTag = tag;
    // getValue builds this from anchorIndex, so the anchor must be on the right entry before
    // report is called.
    multiValue = getValue(long(selectTag));
    beginEdit();
    valueChanged();
    endEdit();
}

std::vector<int32_t> CTable::selectedPositions() const
{
    std::vector<int32_t> positions;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].selected)
            positions.push_back(int32_t(i));
    return positions;
}

// The selection as outside numbers, in ascending order: with firstIndex 128, positions 0 and 3
// become 128 and 131. Menu commands receive this form.
std::vector<int32_t> CTable::selectedValues() const
{
    std::vector<int32_t> values = selectedPositions();
    for (int32_t& value : values)
        value = int32_t(firstIndex + value);
    return values;
}

// Moves the drop mark. Both the old and the new cell are redrawn, and kInvalidIndex takes the mark
// away.
void CTable::dragHighlightEntry(int64_t position)
{
    invalidateIndex(dragHighlightIndex);
    invalidateIndex(position);
    dragHighlightIndex = position;
}

void CTable::deselectAllEntries()
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].selected)
        {
            entries[i].selected = false;
            invalidateIndex(int64_t(i));
        }
}

// The old selection is dropped before the position is tested. A replace with a position outside
// the table thus clears the selection and leaves anchorIndex alone.
void CTable::selectEntry(int64_t position, ShouldKeepSelection mode)
{
    if (mode == kReplaceSelection)
        deselectAllEntries();
    if (!isPosition(position))
        return;
    anchorIndex = position;
    entries[size_t(position)].selected = true;
    invalidateIndex(position);
}

bool CTable::moreThanOneSelectedEntry() const
{
    int count = 0;
    // Stops at the second selected entry, as the exact count is not needed.
    for (const CTableEntry& entry : entries)
        if (entry.selected && ++count > 1)
            return true;
    return false;
}

void CTable::toggleSelectEntry(int64_t position)
{
    if (!isPosition(position))
        return;
    entries[size_t(position)].selected = !entries[size_t(position)].selected;
    // The entry becomes the anchor even when it was just deselected, so a later range or arrow key
    // starts from it.
    anchorIndex = position;
    invalidateIndex(position);
}

void CTable::selectRange(int64_t from, int64_t to, ShouldKeepSelection mode)
{
    // Without an entry selected before, the range is the one entry.
    if (!isPosition(from))
    {
        selectEntry(to, mode);
        return;
    }
    if (mode == kReplaceSelection)
        deselectAllEntries();
    // std::clamp needs its lower bound not to exceed the upper one, so an empty table must leave
    // before the bounds are computed.
    if (entryCount <= 0)
        return;
    // The ends may come in either order: from 5 to 2 selects positions 2 to 5. The anchor then
    // moves to the far end, here 2, and the next range starts there.
    const int64_t low = std::clamp<int64_t>(std::min(from, to), 0, entryCount - 1);
    const int64_t high = std::clamp<int64_t>(std::max(from, to), 0, entryCount - 1);
    for (int64_t position = low; position <= high; ++position)
    {
        entries[size_t(position)].selected = true;
        invalidateIndex(position);
    }
    anchorIndex = std::clamp<int64_t>(to, 0, entryCount - 1);
}

// Popups are placed next to the table in its own parent, so the cell rectangles can be used for
// them without conversion. The result can be null for a table that is not attached, and callers
// test for that.
VSTGUI::CViewContainer* CTable::popupParent() const
{
    if (auto* parent = dynamic_cast<VSTGUI::CViewContainer*>(getParentView()))
        return parent;
    return frame;
}

// An edit in progress loses focus before its view is removed, while anchorIndex still names the
// entry being edited. The views leave the parent but the table keeps its own references, so they
// can be shown again.
void CTable::takeAwayPopups()
{
    if (nameEdit)
    {
        if (nameEdit->isEditing())
            nameEdit->looseFocus();
        if (auto* parent = dynamic_cast<VSTGUI::CViewContainer*>(nameEdit->getParentView()))
            parent->removeView(nameEdit, true);
    }
    if (contextMenu)
        if (auto* parent = dynamic_cast<VSTGUI::CViewContainer*>(contextMenu->getParentView()))
            parent->removeView(contextMenu, true);
}

// Opens the name edit over the cell under the pointer and makes that cell the only selected one.
// valueChanged stores the typed name at anchorIndex, so the anchor is set here first.
void CTable::editName(const CPoint& where, const CButtonState&)
{
    if (!canEditName())
        return;
    const int64_t position = pointToIndex(where, getViewSize());
    if (!isPosition(position))
        return;
    for (CTableEntry& entry : entries)
        entry.selected = false;
    entries[size_t(position)].selected = true;
    anchorIndex = position;
    invalid();
    VSTGUI::CViewContainer* parent = popupParent();
    if (!parent)
        return;
    const CRect cell = getIndexRect(position, getViewSize());
    if (!nameEdit)
        nameEdit = new CEdit(cell, this, -1, "", nullptr, VSTGUI::kNoDrawStyle);
    // An edit that is still in a parent is taken out before it is added again, since a view can be
    // in one container at a time.
    if (nameEdit->getParentView())
        static_cast<VSTGUI::CViewContainer*>(nameEdit->getParentView())->removeView(nameEdit, true);
    nameEdit->setViewSize(cell);
    nameEdit->setMouseableArea(cell);
    nameEdit->setMouseEnabled(true);
    nameEdit->setFont(VSTGUI::kNormalFontSmall);
    nameEdit->setText(entries[size_t(position)].entry.c_str());
    nameEdit->setHoriAlign(VSTGUI::kLeftText);
    nameEdit->setFontColor(VSTGUI::kBlackCColor);
    nameEdit->setBackColor(VSTGUI::kWhiteCColor);
    // The container takes over one reference and gives it up in removeView. This extra one keeps
    // the table's own reference intact, so the edit outlives its removal.
    nameEdit->remember();
    parent->addView(nameEdit);
    CPoint at = where;
    // The press that led here is handed on so the edit starts at once, without a second click. The
    // mouse is enabled just for this call and turned off again afterwards.
    nameEdit->onMouseDown(at, CButtonState(VSTGUI::kLButton));
    nameEdit->setMouseEnabled(false);
}

// A press on an unselected entry selects it first, so the commands act on what is under the
// pointer. A press on a selected entry keeps the whole selection.
void CTable::showMenu(const CPoint& where, const CButtonState&)
{
    const int64_t position = pointToIndex(where, getViewSize());
    if (isPosition(position) && !entries[size_t(position)].selected)
        selectEntry(position, kReplaceSelection);
    VSTGUI::CViewContainer* parent = popupParent();
    if (!parent)
        return;
    const CRect at(where.x, where.y, where.x, where.y);
    if (!contextMenu)
        contextMenu = new VSTGUI::COptionMenu(at, this, -1);
    // The menu object is reused but filled anew each time, as the rows depend on the editor and
    // the selection. menuRows holds pointers to the items, so it must be emptied together with
    // them.
    contextMenu->removeAllEntry();
    menuRows.clear();
    EditorServices* editor = getEditorListener();
    const std::vector<int32_t> selected = selectedValues();
    for (int32_t row = 0; kTableMenu[row].text; ++row)
    {
        const TableMenuRow& entry = kTableMenu[row];
        bool enabled = true;
        if (editor && entry.command >= 0)
        {
            // A command the editor does not offer is left out, while one that cannot run at the
            // moment is shown disabled. Without an editor, or for rows with a negative command,
            // neither test is made and the row stays enabled.
            if (!editor->isEditAvailable(this, selectTag, entry.command))
                continue;
            enabled = editor->canExecuteEdit(this, selectTag, selected, entry.command);
        }
        VSTGUI::CMenuItem* item = nullptr;
        const char* slash = std::strchr(entry.text, '/');
        if (std::strcmp(entry.text, "-") == 0)
            item = contextMenu->addSeparator();
        else if (slash)
        {
            // Rows sharing the text before their slash go into one sub-menu of that name.
            const std::string name(entry.text, slash);
            VSTGUI::COptionMenu* submenu = nullptr;
            for (VSTGUI::CMenuItem* existing : contextMenu->getItems())
                if (existing->getSubmenu() && name == existing->getTitle())
                    submenu = existing->getSubmenu();
            if (!submenu)
            {
                submenu = new VSTGUI::COptionMenu(at, nullptr, -1);
                contextMenu->addEntry(submenu, name.c_str());
                // The menu item now holds the sub-menu, so the reference from new is given up.
                submenu->forget();
            }
            item = submenu->addEntry(slash + 1);
        }
        else
            item = contextMenu->addEntry(entry.text);
        if (item)
        {
            item->setEnabled(enabled && !item->isSeparator());
            // Items are tied to their table row by pointer. Left-out rows and sub-menus shift the
            // item indexes, so an index could not be used to find the row again.
            menuRows.emplace_back(item, row);
        }
    }
    contextMenu->setViewSize(at);
    contextMenu->setMouseableArea(at);
    // As with the name edit, this reference is for the container, which gives it up when the menu
    // is removed.
    contextMenu->remember();
    parent->addView(contextMenu);
    // The choice is reported when the menu closes; it leaves the tree then.
    VSTGUI::COptionMenu* menu = contextMenu;
    contextMenu->setPopupClosedHandler(
        [menu](bool)
        {
            if (auto* menuParent = dynamic_cast<VSTGUI::CViewContainer*>(menu->getParentView()))
                menuParent->removeView(menu, true);
        });
    CPoint point = where;
    contextMenu->onMouseDown(point, CButtonState(VSTGUI::kLButton));
    // A menu that never opened is taken away here.
    if (!contextMenu->isPopupOpen())
        if (auto* menuParent = dynamic_cast<VSTGUI::CViewContainer*>(contextMenu->getParentView()))
            menuParent->removeView(contextMenu, true);
}

// Receives the results of the table's own two popups. The name edit leads to a rename of the entry
// at anchorIndex, and the context menu to Select All or an editor command.
void CTable::valueChanged(VSTGUI::CControl* control)
{
    if (control && control == nameEdit)
    {
        if (!isPosition(anchorIndex))
            return;
        const std::string text = nameEdit->getText();
        // An empty name keeps the old one; a longer one than an entry holds is cut to fit.
        if (text.empty())
        {
            invalidateIndex(anchorIndex);
            return;
        }
        setEntry(firstIndex + anchorIndex, text);
        // The flag is true just while the listener is called, so it can tell a typed name from
        // other changes.
        entryTextChanged = true;
        report(renameTag);
        entryTextChanged = false;
        return;
    }
    if (control && control == contextMenu)
    {
        VSTGUI::int32 index = -1;
        // The choice may lie in a sub-menu, so the index counts within the menu returned here and
        // not within contextMenu.
        VSTGUI::COptionMenu* menu = contextMenu->getLastItemMenu(index);
        VSTGUI::CMenuItem* item = menu ? menu->getEntry(index) : nullptr;
        auto found = std::find_if(menuRows.begin(), menuRows.end(), [&](const auto& row) { return row.first == item; });
        if (!item || found == menuRows.end())
            return;
        const TableMenuRow& row = kTableMenu[found->second];
        if (row.id == kSelectAllId)
        {
            // Every entry is added with the selection kept, so the anchor ends on the last one.
            // The listener is not told.
            for (int64_t position = 0; position < entryCount; ++position)
                selectEntry(position, kKeepSelection);
            return;
        }
        if (row.command == -1)
            return;
        std::vector<int32_t> selected = selectedValues();
        if (EditorServices* editor = getEditorListener())
            editor->executeEdit(this, selectTag, selected, row.command);
    }
}

// Points outside the rectangle count as the nearest row. With 32 rows of 10 pixels, a point 25
// below the top is in row 2, and one 900 below is in row 31.
int64_t CTable::pointToRow(const CPoint& where, const CRect& rect) const
{
    if (rowHeight <= 0 || rowCount <= 0)
        return 0;
    const double row = std::trunc((where.y - rect.top) / double(rowHeight));
    // The value is first limited as a double to a range just outside the rows, because converting
    // a huge double to an integer is undefined. A value that is not finite gives row 0.
    return std::isfinite(row) ? std::clamp<int64_t>(int64_t(std::clamp(row, -1.0, double(rowCount))), 0, rowCount - 1)
                              : 0;
}

int64_t CTable::pointToCol(const CPoint& where, const CRect& rect) const
{
    if (columnWidth <= 0 || colCount <= 0)
        return 0;
    const double column = std::trunc((where.x - rect.left) / double(columnWidth));
    return std::isfinite(column)
               ? std::clamp<int64_t>(int64_t(std::clamp(column, -1.0, double(colCount))), 0, colCount - 1)
               : 0;
}

// Entries run down a column before the next one starts. With 32 rows, row 3 of column 2 is 3 + 2 *
// 32 = 67; indexToCol and indexToRow undo this, as 67 / 32 is 2 and 67 % 32 is 3.
int64_t CTable::rowColToIndex(int64_t row, int64_t column) const
{
    return row + column * rowCount;
}

// Gives kNoSelection just when there is no usable grid. Otherwise a point beyond the edge still
// finds the nearest entry, because row and column are limited to the table.
int64_t CTable::pointToIndex(const CPoint& where, const CRect& rect) const
{
    if (entryCount <= 0 || rowHeight <= 0 || columnWidth <= 0)
        return kNoSelection;
    return rowColToIndex(pointToRow(where, rect), pointToCol(where, rect));
}

int64_t CTable::indexToCol(int64_t position) const
{
    return rowCount > 0 ? position / rowCount : 0;
}

int64_t CTable::indexToRow(int64_t position) const
{
    return rowCount > 0 ? position % rowCount : 0;
}

CRect CTable::getIndexRect(int64_t position, const CRect& rect) const
{
    const double width = double(columnWidth) - ((style & kColumnLines) ? lineWidth : 0);
    const double height = double(rowHeight) - ((style & kRowLines) ? lineWidth : 0);
    CRect cell(0, 0, width, height);
    double left = rect.left + double(indexToCol(position) * columnWidth);
    double top = rect.top + double(indexToRow(position) * rowHeight);
    if (style & kFrameOffset)
    {
        left += frameWidth;
        top += frameWidth;
    }
    cell.offset(left, top);
    return cell;
}

void CTable::placeText(VSTGUI::CDrawContext* context, CBitmapFont* font, const std::string& text, const CRect& box,
                       VSTGUI::CHoriTxtAlign align, long vertical)
{
    if (text.empty())
        return;
    // A name too long for its box ends with an ellipsis rather than in the middle of a glyph.
    const std::string shown = fittedText(context, font, text, box.getWidth());
    if (font)
    {
        // drawString gets a copy, as box is const.
        CRect place = box;
        font->drawString(context, place, shown.c_str(), align, vertical, 255);
    }
    else
        context->drawString(shown.c_str(), box, align, true);
}

// Draws one cell in layers: fill, frame of the current entry, texts, then the search shade. The
// later layers cover the earlier ones, so the order matters. Callers drawing many cells set the
// font once and pass false for setFont.
void CTable::drawEntry(VSTGUI::CDrawContext* context, int64_t position, const CRect& cell, bool setFont)
{
    if (!isPosition(position))
        return;
    const CTableEntry& entry = entries[size_t(position)];
    if (setFont)
    {
        context->setFont(entryFont, VSTGUI::CCoord(fontSize), fontFace);
        context->setFontColor(fontColor);
    }
    CBitmapFont* font = normalFont;
    // The drag mark wins over the selection in the fill colour, but both use the selected font
    // when there is one.
    if (position == dragHighlightIndex || entry.selected)
    {
        context->setFillColor(position == dragHighlightIndex ? dragHighlightColor : selectedFillColor);
        context->drawRect(cell, VSTGUI::kDrawFilled);
        if (selectedFont)
            font = selectedFont;
    }
    else if (!getTransparency())
    {
        // Stripes follow the row rather than the position, so they line up across columns even
        // when the number of rows is odd.
        context->setFillColor(indexToRow(position) % 2 == 0 ? backColor : alternateBackColor);
        context->drawRect(cell, VSTGUI::kDrawFilled);
    }
    if (position == currentIndex)
    {
        context->setFrameColor(selectedFrameColor);
        context->setLineWidth(1);
        context->drawRect(cell, VSTGUI::kDrawStroked);
    }
    // The prefix and postfix take fixed widths at the two ends and the name gets what is between.
    // In a cell from 0 to 100 with widths 20 and 30 and no insets, the boxes are 0 to 20, 20 to 70
    // and 70 to 100.
    const CRect prefixBox(cell.left + prefixInset.left, cell.top + prefixInset.top,
                          cell.left + double(prefixPixelWidth) - prefixInset.right, cell.bottom - prefixInset.bottom);
    const CRect entryBox(cell.left + double(prefixPixelWidth) + entryInset.left, cell.top + entryInset.top,
                         cell.right - double(postfixPixelWidth) - entryInset.right, cell.bottom - entryInset.bottom);
    const CRect postfixBox(cell.right - double(postfixPixelWidth) + postfixInset.left, cell.top + postfixInset.top,
                           cell.right - postfixInset.right, cell.bottom - postfixInset.bottom);
    placeText(context, font, entry.prefix, prefixBox, prefixAlign, prefixVerticalAlign);
    if (postfixPixelWidth > 0)
        placeText(context, font, entry.postfix, postfixBox, postfixAlign, postfixVerticalAlign);
    placeText(context, font, entry.entry, entryBox, entryAlign, entryVerticalAlign);
    if (matchCount > 0 && !entry.matchesSearch)
    {
        // Black at about half strength is laid over the finished cell, so text and fill darken
        // alike.
        context->setFillColor(CColor{0, 0, 0, 128});
        context->drawRect(cell, VSTGUI::kDrawFilled);
    }
}

void CTable::drawAllEntries(VSTGUI::CDrawContext* context, bool onlySelected)
{
    context->setFont(entryFont, VSTGUI::CCoord(fontSize), fontFace);
    context->setFontColor(fontColor);
    for (int64_t position = 0; position < entryCount; ++position)
        if (!onlySelected || entries[size_t(position)].selected)
            drawEntry(context, position, getIndexRect(position, getViewSize()), false);
}

// Draws the background, then just the cells that touch updateRect. The caller's drawing mode is
// put back at the end.
void CTable::drawRect(VSTGUI::CDrawContext* context, const CRect& updateRect)
{
    // The lines as the table draws them, whatever mode the view drawn before it left.
    const VSTGUI::CDrawMode mode = context->getDrawMode();
    context->setDrawMode(VSTGUI::kAntiAliasing);
    if (background)
    {
        context->pushClipRect(updateRect);
        background->draw(context, size, backOffset);
        context->popClipRect();
    }
    else if (!(getTransparency() && backColor.alpha == 255))
    {
        context->setFillColor(backColor);
        context->drawRect(size, VSTGUI::kDrawFilled);
    }
    context->setFont(entryFont, VSTGUI::CCoord(fontSize), fontFace);
    context->setFontColor(fontColor);
    for (int64_t position = 0; position < entryCount; ++position)
    {
        const CRect cell = getIndexRect(position, size);
        // The overlap test includes the strip of the separating lines, so a line is redrawn even
        // when the update touches it and not the cell.
        CRect full = cell;
        full.right += (style & kColumnLines) ? lineWidth : 0;
        full.bottom += (style & kRowLines) ? lineWidth : 0;
        if (!full.rectOverlap(updateRect))
            continue;
        drawEntry(context, position, cell, false);
        if (!(style & (kRowLines | kColumnLines)))
            continue;
        context->setLineWidth(lineWidth);
        context->setFrameColor(lineColor);
        if (style & kColumnLines)
        {
            const double x = cell.right - 1 + lineWidth / 2;
            context->drawLine(CPoint(x, cell.top), CPoint(x, cell.bottom));
        }
        if (style & kRowLines)
        {
            const double y = cell.bottom + 1 + lineWidth / 2;
            context->drawLine(CPoint(cell.left, y), CPoint(cell.right, y));
        }
    }
    context->setDrawMode(mode);
    // Containers draw it through here: drawn, it is clean until something it shows changes.
    lookDirty = false;
    setDirty(false);
}

void CTable::draw(VSTGUI::CDrawContext* context)
{
    drawRect(context, size);
}

// The tests run from the most specific press to the plain one, and Shift is looked at before
// Control. A single click selects without a report; a double click does report.
VSTGUI::CMouseEventResult CTable::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Popups close before the selection changes, as a rename stores its text at anchorIndex.
    takeAwayPopups();
    if (frame)
        frame->setFocusView(this);
    renamePending = false;
    mouseDownPoint = where;
    if (!(buttons & (VSTGUI::kLButton | VSTGUI::kRButton)))
        return VSTGUI::kMouseEventHandled;
    const int64_t position = pointToIndex(where, getViewSize());
    if (!isPosition(position))
        return VSTGUI::kMouseEventHandled;
    const int32_t modifiers = buttons.getModifierState();
    if (buttons.isDoubleClick())
    {
        selectEntry(position, kReplaceSelection);
        report(selectTag);
    }
    else if (buttons.isRightButton() || (buttons & VSTGUI::kApple))
        showMenu(where, buttons);
    else if (modifiers == 0 && entries[size_t(position)].selected)
        renamePending = true;
    else if (buttons & VSTGUI::kShift)
        selectRange(anchorIndex, position, kKeepSelection);
    else if (buttons & VSTGUI::kControl)
        toggleSelectEntry(position);
    else
        selectEntry(position, kReplaceSelection);
    return VSTGUI::kMouseEventHandled;
}

VSTGUI::CMouseEventResult CTable::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton() || dragging)
        return VSTGUI::kMouseEventHandled;
    // A drag starts once the pointer has moved more than kMinDragDelta along either axis. Clearing
    // renamePending keeps the release from opening the name edit.
    if (std::abs(where.x - mouseDownPoint.x) > kMinDragDelta || std::abs(where.y - mouseDownPoint.y) > kMinDragDelta)
    {
        renamePending = false;
        drag(where, CButtonState(buttons.getButtonState()));
    }
    return VSTGUI::kMouseEventHandled;
}

VSTGUI::CMouseEventResult CTable::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!renamePending)
        return VSTGUI::kMouseEventHandled;
    renamePending = false;
    const int64_t position = pointToIndex(where, getViewSize());
    // With one entry selected, the second click on it renames it. With several, the click reduces
    // the selection to the entry under the pointer.
    if (!moreThanOneSelectedEntry())
        editName(where, buttons);
    else
        selectEntry(position, kReplaceSelection);
    return VSTGUI::kMouseEventHandled;
}

// Moves from anchorIndex; left and right step by a whole column. With 32 rows, right from position
// 40 goes to 72 and left goes to 8. It returns 1 for a key it used and -1 otherwise.
VSTGUI::int32 CTable::onKeyDown(VstKeyCode& keyCode)
{
    if (entryCount <= 0)
        return -1;
    int64_t target = anchorIndex;
    switch (keyCode.virt)
    {
    case VKEY_END:
        target = entryCount - 1;
        break;
    case VKEY_HOME:
        target = 0;
        break;
    case VKEY_LEFT:
        target = anchorIndex - rowCount;
        break;
    case VKEY_UP:
        target = anchorIndex - 1;
        break;
    case VKEY_RIGHT:
        target = anchorIndex + rowCount;
        break;
    case VKEY_DOWN:
        target = anchorIndex + 1;
        break;
    default:
        // Typing elsewhere never selects a program.
        return -1;
    }
    // Steps past either end stop at the first or last entry: left from 8 with 32 rows gives -24,
    // which becomes 0.
    target = std::clamp<int64_t>(target, 0, entryCount - 1);
    // Shift and Control add to the selection silently, while a plain key replaces it and reports
    // the new entry.
    if (keyCode.modifier & MODIFIER_SHIFT)
        selectRange(anchorIndex, target, kKeepSelection);
    else if (keyCode.modifier & MODIFIER_CONTROL)
        selectEntry(target, kKeepSelection);
    else
    {
        selectEntry(target, kReplaceSelection);
        report(selectTag);
    }
    return 1;
}

void CTable::looseFocus()
{
    if (nameEdit && nameEdit->isEditing())
        nameEdit->looseFocus();
    CMultiControl::looseFocus();
}

// The popups live in the parent and not in the table, so they would stay behind if they were not
// taken away here.
bool CTable::removed(VSTGUI::CView* parent)
{
    takeAwayPopups();
    return CMultiControl::removed(parent);
}

bool CTable::hasTag(long tag) const
{
    // Unused tags hold the invalid index too, so without this test an invalid tag would match
    // them.
    if (tag == kParameterInvalidIndex)
        return false;
    return tag == selectTag || tag == renameTag || tag == dropTag || tag == postfixTag;
}

void CTable::getAllTags(std::vector<long>& tags) const
{
    for (int64_t tag : {selectTag, postfixTag, renameTag, dropTag})
        if (tag != kParameterInvalidIndex)
            tags.push_back(long(tag));
}

// Takes the outside number and moves both the framed entry and the anchor, without touching the
// selected flags or telling the listener. With firstIndex 128, a value of 130 gives position 2. A
// position outside the table is allowed: nothing is framed then.
void CTable::setValue(long tag, float value)
{
    if (tag != selectTag || !std::isfinite(value))
        return;
    invalidateIndex(currentIndex);
    // Far outside any table, yet a number lround can give.
    anchorIndex = currentIndex = std::lround(std::clamp(value, -1e9f, 1e9f)) - firstIndex;
    invalidateIndex(currentIndex);
}

float CTable::getValue(long tag) const
{
    return tag == selectTag ? float(firstIndex + anchorIndex) : 0.f;
}

// Collects the selected entries that may be dragged, asks the editor for their content and runs
// the drag. It ends quietly when nothing can be dragged or the editor declines.
void CTable::drag(const CPoint& where, const CButtonState&)
{
    if (!canDrag() || dragging || !frame)
        return;
    std::vector<int32_t> positions;
    for (int32_t position : selectedPositions())
        if (canDragEntry(position))
            positions.push_back(position);
    EditorServices* editor = getEditorListener();
    if (positions.empty() || !editor)
        return;
    // The editor gets outside numbers, while the positions are kept for drawing the picture below.
    std::vector<int32_t> programs = positions;
    for (int32_t& program : programs)
        program = int32_t(firstIndex + program);
    std::unique_ptr<char[]> files;
    std::unique_ptr<char[]> text;
    if (!editor->GetNewDragStartInfo(this, selectTag, programs.data(), int32_t(programs.size()), files, text))
        return;
    auto* source = new VSTGUI::CDropSource;
    if (text)
        source->add(text.get(), uint32_t(std::strlen(text.get())), VSTGUI::CDropSource::kText);
    editor->AddDragPathInternal(nullptr, true);
    if (files)
        for (const char* path = files.get(); *path; path += std::strlen(path) + 1)
        {
            source->add(path, uint32_t(std::strlen(path)), VSTGUI::CDropSource::kFilePath);
            editor->AddDragPathInternal(path, false);
        }
    // The picture under the pointer: the selected entries where they stand.
    VSTGUI::COffscreenContext* image = VSTGUI::COffscreenContext::create(frame, size.getWidth(), size.getHeight());
    VSTGUI::CBitmap* picture = nullptr;
    if (image)
    {
        // Entries are drawn at their place in the table, so the offset brings the table's top left
        // corner to 0, 0 of the image.
        image->setOffset(CPoint(-size.left, -size.top));
        for (int32_t position : positions)
        {
            image->setFont(entryFont, VSTGUI::CCoord(fontSize), fontFace);
            image->setFontColor(fontColor);
            drawEntry(image, position, getIndexRect(position, size), false);
        }
        picture = image->getBitmap();
        // The picture belongs to the offscreen context, so it gets its own reference for the time
        // of the drag.
        picture->remember();
    }
    dragging = true;
    // The table may be released by others while the drag runs. This reference keeps it alive for
    // the members used afterwards, so the matching forget has to be the last statement.
    remember();
    // The offset places the picture relative to the pointer so that the entries appear where they
    // stood: with the table's left at 100 and the pointer at 130, it is -30. Without an image the
    // drag runs with no picture.
    frame->doDrag(source, CPoint(size.left - where.x, size.top - where.y), picture);
    dragging = false;
    dragHighlightEntry(kInvalidIndex);
    if (picture)
        picture->forget();
    if (image)
        image->forget();
    source->forget();
    forget();
}
