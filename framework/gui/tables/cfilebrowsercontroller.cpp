/*
 * Shows a mirror of the scanned library tree as rows and turns the data browser's mouse, key and
 * drawing calls into actions on its nodes. A finished scan sets a flag; at idle, `applyDueRebuild`
 * copies the tree under the scan's lock and runs any search again. `collectRows` flattens the
 * expanded part of `currentRoot` into `rows`, the list through which row numbers become nodes.
 * Those are plain pointers, so code that adds, deletes or folds nodes has to call `rowsChanged`
 * before a row is looked up again. Renaming by mouse spans several calls: press, release, a delay
 * that `applyDueRename` watches, then the edit field and `dbCellTextChanged`.
 */
#include "cfilebrowsercontroller.h"

#include "cbitmap.h"
#include "cbitmapfont.h"
#include "cdrawcontext.h"
#include "cfile.h"
#include "cfilebrowser.h"
#include "cfoldernode.h"
#include "cframe.h"
#include "cindexedmenu.h"
#include "ctextedit.h"
#include "cthread.h"
#include "folderscanthread.h"
#include "parameterhandler.h"
#include "stringutilities.h"
#include "textface.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>

using VSTGUI::CButtonState;
using VSTGUI::CCoord;
using VSTGUI::CDataBrowser;
using VSTGUI::CMouseEventResult;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::int32;

namespace
{
// Text indents of the tree column: 16 pixels per level, at least 16.
CCoord treeIndent(int64_t level)
{
    // Levels 0 and 1 both give 16 and level 3 gives 48. The minimum leaves room at the left of the
    // row for the disclosure image, which is not indented with the text.
    return 16.0 * double(std::max<int64_t>(level, 1));
}
} // namespace

CFileBrowserController::CFileBrowserController(CDataBrowser* browser, FolderScanThread* thread)
    : dataBrowser(browser)
{
    // A virtual call made during construction runs this class's own version, even when a subclass
    // overrides it. The same holds for the call in the destructor.
    setFolderScan(thread);
}

CFileBrowserController::~CFileBrowserController()
{
    if (contextMenu)
    {
        // The handler is taken off before the menu is released, so that a menu outliving this
        // reference cannot call back into a destroyed controller.
        contextMenu->setPopupClosedHandler(nullptr);
        contextMenu->forget();
    }
    setFolderScan(nullptr);
    // With no scan set, the call above returns at once without touching the nodes, so both trees
    // are emptied here as well.
    libraryRoot.deleteAllDescendants();
    searchRoot.deleteAllDescendants();
}

// Leaves the old scan completely before joining the new one: listener first, then the mirrored
// nodes, then the mirror's registration, so that registration ends after the nodes pointing into
// the tree are gone. Joining fills nothing by itself; the list stays empty until `rebuildNodes`
// runs.
void CFileBrowserController::setFolderScan(FolderScanThread* thread)
{
    if (thread == folderScan)
        return;
    if (folderScan)
    {
        // Returns only when no broadcast is still calling this controller.
        folderScan->removeListener(this);
        {
            const std::lock_guard<std::recursive_mutex> lock(folderScan->getTreeMutex());
            libraryRoot.deleteAllDescendants();
            searchRoot.deleteAllDescendants();
            libraryRoot.setLibraryNode(nullptr);
            rowsChanged();
        }
        folderScan->removeTreeMirror(mirror);
        mirror = 0;
    }
    folderScan = thread;
    if (folderScan)
    {
        mirror = folderScan->addTreeMirror();
        folderScan->addListener(this);
    }
}

void CFileBrowserController::listen(Broadcaster*, const char* message, int32_t, int32_t, float, void*)
{
    // The scan's thread: only the flag, never the view, which the editor may be closing. The
    // view's idle rebuilds the mirror on the editor's thread and lays itself out.
    if (message != CThread::kExecutionFinished)
        return;
    rebuildDue.store(true, std::memory_order_release);
}

bool CFileBrowserController::applyDueRebuild()
{
    // The flag is cleared before the rebuild, not after it. A scan that finishes while the rebuild
    // is running sets it again, and the next idle then picks up the newer tree.
    if (!rebuildDue.exchange(false, std::memory_order_acq_rel))
        return false;
    rebuildNodes();
    return true;
}

bool CFileBrowserController::applyDueRename()
{
    // The signed difference keeps the comparison right when the tick counter wraps. With
    // `renameAt` at 5 just past the wrap and the counter still 10 ticks short of it, the
    // difference is -10 and the edit waits.
    if (renameRow < 0 || int32_t(ticks() - renameAt) < 0)
        return false;
    // The request is taken out before the checks below, so one that fails them is dropped instead
    // of being tried again at each idle.
    const int64_t row = std::exchange(renameRow, -1);
    CFileBrowserNode* node = getNodeAtRow(row);
    // A press on another view since, which took the focus, lets the edit go.
    VSTGUI::CFrame* frame = dataBrowser ? dataBrowser->getFrame() : nullptr;
    if (!node || !node->isSelected() || selectedCount != 1 || !frame || frame->getFocusView() != dataBrowser)
        return false;
    rename(node, int32_t(row), 0, dataBrowser);
    return true;
}

void CFileBrowserController::scheduleLayout()
{
    // A plain `CDataBrowser` has no scheduled layout, and for one the call does nothing. Unlike
    // `relayout`, which recalculates on the spot, this leaves the work to the view.
    if (auto* browser = dynamic_cast<CFileBrowser*>(dataBrowser))
        browser->scheduleNewLayout();
}

// Copies the scan's tree into the mirror, or empties the mirror when no scan is set. The lock
// covers the copying, the restored rows and the search, because all three follow library nodes
// that the scan's thread works on.
void CFileBrowserController::rebuildNodes()
{
    if (folderScan)
    {
        const std::lock_guard<std::recursive_mutex> lock(folderScan->getTreeMutex());
        libraryRoot.createStructure(folderScan);
        restoreKeptRows();
        // Search results point into the tree too; they are made anew from it.
        if (!searchText.empty())
            searchLibrary();
        else
            searchRoot.deleteAllDescendants();
        // Reported while the lock is still held and after both trees have been renewed, so the
        // scan hears of it only when neither tree still holds nodes of the previous mirror.
        folderScan->treeMirrorRebuilt(mirror);
    }
    else
    {
        libraryRoot.deleteAllDescendants();
        searchRoot.deleteAllDescendants();
    }
    rowsChanged();
    scheduleLayout();
}

void CFileBrowserController::restoreKeptRows()
{
    if (!kept.active)
        return;
    // A path without a node is passed over but stays in the set, so a rebuild made during a
    // running scan can restore part of the rows and a later one the rest.
    for (const std::string& path : kept.expanded)
        if (CFileBrowserNode* node = libraryRoot.getDescendant(path))
            node->expand(true);
    for (const std::string& path : kept.selected)
        if (CFileBrowserNode* node = libraryRoot.getDescendant(path); node && !node->isSelected())
        {
            node->select(true);
            ++selectedCount;
        }
    // The scan's last notice comes once it has stopped: nothing more of it will come back.
    if (!folderScan || !folderScan->isRunning())
        kept = KeptRows{};
}

// Needs a scan to be set, since the walk starts at `folderScan` itself. Matches become direct
// children of `searchRoot`, so results from different folders form one flat list in library order.
void CFileBrowserController::searchLibrary()
{
    searchRoot.deleteAllDescendants();
    std::vector<CNode*> stack;
    std::vector<CNode*> found;
    // Depth first over every node of the library, leaves only.
    auto walk = [&](auto&& self, CNode* node) -> void
    {
        for (int64_t i = 0; i < node->getChildCount(); ++i)
        {
            CNode* child = node->getChild(i);
            if (!child)
                continue;
            // The test is whether a node can have children, not whether it has some, so an empty
            // folder is not taken for a leaf and does not turn up as a result.
            if (!child->canHaveChildren())
            {
                // Either text is enough: a preset whose name does not match is still found through
                // its category. A position of 0, a match at the very start, counts as well.
                if (stringCaseString(child->getName(), searchText) >= 0 ||
                    stringCaseString(child->getInfo(kCategory), searchText) >= 0)
                    searchRoot.addChild(new CFileBrowserNode(child));
            }
            else
                self(self, child);
        }
    };
    walk(walk, folderScan);
}

// Chooses which tree the rows come from. Empty text returns to the library, unchanged text shows
// the existing results again, and new text runs a search. With no scan set, the new text is still
// stored, and the first rebuild with a scan searches for it.
void CFileBrowserController::filter(const std::string& text)
{
    if (text.empty())
    {
        currentRoot = &libraryRoot;
        searchText.clear();
        searchRoot.deleteAllDescendants();
    }
    else if (text == searchText)
        currentRoot = &searchRoot;
    else
    {
        searchText = text;
        if (folderScan)
        {
            const std::lock_guard<std::recursive_mutex> lock(folderScan->getTreeMutex());
            searchLibrary();
        }
        currentRoot = &searchRoot;
    }
    rowsChanged();
    scheduleLayout();
}

CFolderNode* CFileBrowserController::dropForRefresh(CFileBrowserNode* node)
{
    // Held while the paths are read and the nodes deleted, and released on return.
    // `refreshNodesSync` therefore does not hold it while it waits for the scan.
    const std::lock_guard<std::recursive_mutex> lock(folderScan->getTreeMutex());
    CFileBrowserNode* target = node ? getThisOrParentFolder(node) : &libraryRoot;
    if (!target)
        target = &libraryRoot;
    CFolderNode* start = target == &libraryRoot ? nullptr : libraryFolder(target);
    // Paths outlast the nodes: the rows come back open and selected as they were.
    auto keep = [&](auto&& self, CFileBrowserNode* node) -> void
    {
        for (int64_t i = 0; i < node->getChildCount(); ++i)
        {
            CFileBrowserNode* child = node->getChild(i);
            // A child without a path could not be found again later, so it is skipped together
            // with everything below it.
            if (!child || child->getFullName().empty())
                continue;
            if (child->isExpanded())
                kept.expanded.insert(child->getFullName());
            if (child->isSelected())
                kept.selected.insert(child->getFullName());
            // Goes into collapsed folders too, so rows that were open or selected inside a closed
            // folder are also remembered. The sets are added to, not replaced, so a second refresh
            // before the scan ends keeps what the first one noted.
            self(self, child);
        }
    };
    keep(keep, target);
    kept.active = true;
    target->deleteAllDescendants();
    // The search results may point into the folder being listed again.
    searchRoot.deleteAllDescendants();
    // `rows` may still point at the nodes just deleted; the next lookup has to collect them anew.
    rowsChanged();
    return start;
}

// Returns with the folder's rows gone. They come back when the scan reports its end and the view's
// idle applies the rebuild.
void CFileBrowserController::refreshNodesAsync(CFileBrowserNode* node, CDataBrowser*)
{
    if (!folderScan)
        return;
    folderScan->setStartFolder(dropForRefresh(node));
    folderScan->run();
}

// Blocks the calling thread until the scan has ended, so the new nodes are in place on return. If
// `run` returns false there is no wait, but the rebuild still brings back the dropped rows from
// the tree as it stands.
void CFileBrowserController::refreshNodesSync(CFileBrowserNode* node, CDataBrowser*)
{
    if (!folderScan)
        return;
    CFolderNode* start = dropForRefresh(node);
    // One scan at a time lists the tree: this one follows any under way, and is waited for.
    folderScan->setStartFolder(start);
    if (folderScan->run())
    {
        while (folderScan->isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        folderScan->waitForTermination();
    }
    // The scan just waited for has also set this flag; left standing, it would cause a second,
    // needless rebuild at the next idle. It is cleared before the rebuild so that a later notice
    // is not lost.
    rebuildDue.store(false, std::memory_order_release);
    rebuildNodes();
}

CFolderNode* CFileBrowserController::libraryFolder(CFileBrowserNode* node) const
{
    // Gives null for a null node, for a node without a library counterpart and for one whose
    // counterpart is not a folder.
    return node ? dynamic_cast<CFolderNode*>(node->getLibraryNode()) : nullptr;
}

CFileBrowserNode* CFileBrowserController::getThisOrParentFolder(CFileBrowserNode* node)
{
    if (!node || !node->getLibraryNode())
        return node;
    // Climbs to the nearest folder, which may be the node itself. The climb also ends at a node
    // with no parent or no library counterpart, so a file at the top level yields its root.
    for (CFileBrowserNode* walk = node; walk; walk = walk->getParentNode())
        if (!walk->getParentNode() || !walk->getLibraryNode() || walk->isFolder())
            return walk;
    return node;
}

// Sizes the three column arrays together, which lets each setter check an index against its own
// array. Setters ignore indexes beyond the count, so this has to come before them. Going from 1
// column to 3 keeps the first width and gives the new ones 100; counts outside 0 to 64 are
// clamped.
void CFileBrowserController::dbSetNumColumns(int32_t count)
{
    const auto size = size_t(std::clamp(count, 0, 64));
    if (size == columnWidths.size())
        return;
    columnWidths.resize(size, 100);
    columnIndents.resize(size, CAbsRect{});
    columnStyles.resize(size, 0);
}

void CFileBrowserController::dbSetCurrentColumnIndent(int32_t index, const CAbsRect& indent)
{
    if (index >= 0 && size_t(index) < columnIndents.size())
        columnIndents[size_t(index)] = indent;
}

void CFileBrowserController::dbSetCurrentColumnStyle(int32_t index, int64_t style)
{
    if (index >= 0 && size_t(index) < columnStyles.size())
        columnStyles[size_t(index)] = style;
}

CCoord CFileBrowserController::dbGetCurrentColumnWidth(int32 index, CDataBrowser*)
{
    return index >= 0 && size_t(index) < columnWidths.size() ? columnWidths[size_t(index)] : 0;
}

void CFileBrowserController::dbSetCurrentColumnWidth(int32 index, const CCoord& width, CDataBrowser*)
{
    // A negative, infinite or NaN width is ignored and the previous one stays, so layout sums are
    // not spoiled by it.
    if (index >= 0 && size_t(index) < columnWidths.size() && std::isfinite(width) && width >= 0)
        columnWidths[size_t(index)] = width;
}

bool CFileBrowserController::dbGetLineWidthAndColor(CCoord& width, VSTGUI::CColor& colour, CDataBrowser*)
{
    width = 1;
    colour = lineColour;
    return true;
}

// --- rows ------------------------------------------------------------------------------------

void CFileBrowserController::collectRows()
{
    // Row lookups come through here, so a change to the tree costs only the cleared flag until
    // somebody asks for a row.
    if (rowsValid)
        return;
    rows.clear();
    // Each node comes before its children, and a collapsed node hides its whole subtree. An open A
    // with a1 and a2, followed by a closed B, gives A, a1, a2, B as rows 0 to 3.
    auto walk = [&](auto&& self, CFileBrowserNode* node) -> void
    {
        for (int64_t i = 0; i < node->getChildCount(); ++i)
            if (CFileBrowserNode* child = node->getChild(i))
            {
                rows.push_back(child);
                if (child->isExpanded())
                    self(self, child);
            }
    };
    if (currentRoot)
        walk(walk, currentRoot);
    rowsValid = true;
}

CFileBrowserNode* CFileBrowserController::getNodeAtRow(int64_t row)
{
    collectRows();
    return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)] : nullptr;
}

int64_t CFileBrowserController::getRowOfNode(const CFileBrowserNode* node)
{
    collectRows();
    // A linear search. Nodes inside a collapsed folder, the root itself and null have no row and
    // give -1.
    const auto it = std::find(rows.begin(), rows.end(), node);
    return it == rows.end() ? -1 : int64_t(it - rows.begin());
}

int32 CFileBrowserController::dbGetNumRows(CDataBrowser*)
{
    collectRows();
    return int32(std::min<size_t>(rows.size(), size_t(INT32_MAX)));
}

// Answers in row order and covers visible rows only: a selected node inside a collapsed folder is
// left out.
std::vector<CFileBrowserNode*> CFileBrowserController::getSelectedNodes()
{
    collectRows();
    std::vector<CFileBrowserNode*> selected;
    for (CFileBrowserNode* node : rows)
        if (node->isSelected())
            selected.push_back(node);
    return selected;
}

void CFileBrowserController::expand(CFileBrowserNode* node, bool flag)
{
    if (!node)
        return;
    node->expand(flag);
    rowsChanged();
}

void CFileBrowserController::relayout(CDataBrowser* browser)
{
    if (CDataBrowser* target = view(browser))
        target->recalculateLayout(false);
}

// --- texts and drawing -----------------------------------------------------------------------

std::string CFileBrowserController::getCellText(int32_t row, int32_t column)
{
    CFileBrowserNode* node = getNodeAtRow(row);
    if (!node)
        return {};
    switch (column)
    {
    case 0:
        return node->getName();
    case 1:
        return node->getTimeText();
    case 2:
        return node->getCategoryText();
    default:
        return {};
    }
}

// Shared with the edit field, so that it opens where the name begins: a cell starting at 0 with a
// node at level 2 gives a left edge of 32.
CRect CFileBrowserController::getCellTextRect(const CRect& cell, int32_t row, int32_t column)
{
    CRect rect = cell;
    if (column == 0)
        if (CFileBrowserNode* node = getNodeAtRow(row))
            rect.left += treeIndent(node->getLevel());
    return rect;
}

void CFileBrowserController::dbDrawCell(VSTGUI::CDrawContext* context, const CRect& cell, int32 row,
                                        int32 column, int32, CDataBrowser*)
{
    CFileBrowserNode* node = getNodeAtRow(row);
    if (!node || !context)
        return;
    CBitmapFont* font = normalFont;
    VSTGUI::CColor fill = row % 2 == 0 ? backColour : alternateBackColour;
    // The drag highlight wins over the selection colour when a row has both. Either one replaces
    // the striping and switches to the selected font, if one is set.
    if (row == dragHighlightRow || node->isSelected())
    {
        fill = row == dragHighlightRow ? dragHighlightColour : selectedFillColour;
        font = selectedFont ? selectedFont : normalFont;
    }
    context->setFillColor(fill);
    context->drawRect(cell, VSTGUI::kDrawFilled);
    const size_t c = size_t(column);
    const CAbsRect indent = c < columnIndents.size() ? columnIndents[c] : CAbsRect{};
    CRect box(cell.left + indent.left, cell.top + indent.top, cell.right - indent.right,
              cell.bottom - indent.bottom);
    if (column == 0)
    {
        if (node->canHaveChildren())
        {
            VSTGUI::CBitmap* disclosure =
                row == clickedRow && disclosureClicked ? disclosureClicked : disclosureNormal;
            if (disclosure)
            {
                // The bitmap holds two images, one above the other: collapsed on top, expanded
                // below. With a height of 32, an expanded row draws the part starting at 16.
                const CCoord half = disclosure->getHeight() / 2;
                const CRect place(box.left, box.top, box.left + disclosure->getWidth(), box.top + half);
                disclosure->draw(context, place, CPoint(0, node->isExpanded() ? half : 0));
            }
        }
        // Moved only after the disclosure has been drawn, so disclosures of all levels share one
        // column at the left, where `dbOnMouseDown` looks for them. The text is then fitted to the
        // width that remains.
        box.left += treeIndent(node->getLevel());
    }
    // A name too long for its column ends with an ellipsis rather than at the cell's edge.
    const std::string text = fittedText(context, font, getCellText(row, column), box.getWidth());
    const int64_t style = c < columnStyles.size() ? columnStyles[c] : 0;
    if (font)
        font->drawString(context, box, text.c_str(), VSTGUI::CHoriTxtAlign(style), long(style), 255);
    else
    {
        context->setFontColor(fontColour);
        context->drawString(text.c_str(), box, VSTGUI::CHoriTxtAlign(style), true);
    }
}

void CFileBrowserController::invalidateDirtyRows(CDataBrowser* browser, CFileBrowserNode* node)
{
    CDataBrowser* target = view(browser);
    (void)node;
    // Goes over all visible rows whatever node is passed. The mark is cleared even without a view
    // to repaint, while a dirty node in a collapsed folder keeps its mark until it is a row again.
    collectRows();
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row]->isDirty())
        {
            if (target)
                target->invalidateRow(int32(row));
            rows[row]->setDirty(false);
        }
}

// --- selection -------------------------------------------------------------------------------

void CFileBrowserController::selectEntry(CFileBrowserNode* node, bool keep)
{
    // With `keep` false and a null node, this simply clears the selection; the Left key uses that
    // at the top level.
    if (!keep && currentRoot)
    {
        currentRoot->deselectAllDescendants();
        selectedCount = 0;
    }
    if (node)
    {
        node->select(true);
        ++selectedCount;
    }
}

void CFileBrowserController::toggleSelectEntry(CFileBrowserNode* node)
{
    if (!node)
        return;
    node->select(!node->isSelected());
    selectedCount += node->isSelected() ? 1 : -1;
}

void CFileBrowserController::selectRange(int64_t first, int64_t last, bool keep)
{
    if (!keep && currentRoot)
    {
        currentRoot->deselectAllDescendants();
        selectedCount = 0;
    }
    collectRows();
    // The ends may come in either order and may lie outside the list: 7 and 3 in a list of 6 rows
    // select rows 3 to 5. An empty list makes `to` -1, and the loop does not run.
    const int64_t from = std::max<int64_t>(0, std::min(first, last));
    const int64_t to = std::min<int64_t>(int64_t(rows.size()) - 1, std::max(first, last));
    for (int64_t row = from; row <= to; ++row)
        if (!rows[size_t(row)]->isSelected())
        {
            rows[size_t(row)]->select(true);
            ++selectedCount;
        }
}

// --- opening and renaming --------------------------------------------------------------------

void CFileBrowserController::open(CFileBrowserNode* node, int32_t, int32_t, CDataBrowser*)
{
    if (!node)
        return;
    selectEntry(node, false);
    // Receivers get an untyped pointer and have to cast it back to exactly `LibrarySelection*`.
    // The cast here makes the address that of this base, which may differ from the node's own.
    broadcast(kSelectionChanged, 0, 0, 0, static_cast<LibrarySelection*>(node));
}

void CFileBrowserController::rename(CFileBrowserNode* node, int32_t row, int32_t column,
                                    CDataBrowser* browser)
{
    // Only opens the field. The new name arrives later in `dbCellTextChanged`, which passes it on
    // to the disk.
    if (!node || !node->canBeRenamed())
        return;
    if (CDataBrowser* target = view(browser))
        target->beginTextEdit(row, column, getCellText(row, column).c_str());
}

void CFileBrowserController::dbCellSetupTextEdit(int32 row, int32 column, VSTGUI::CTextEdit* edit,
                                                 CDataBrowser*)
{
    if (!edit)
        return;
    edit->setViewSize(getCellTextRect(edit->getViewSize(), row, column));
    edit->setHoriAlign(VSTGUI::kLeftText);
}

void CFileBrowserController::dbCellTextChanged(int32 row, int32 column, const char* text,
                                               CDataBrowser* browser)
{
    // An edit ended by a click keeps that click's release from opening it again; one ended by
    // Return leaves the next click on a selected row free to open a new one.
    VSTGUI::CFrame* frame = view(browser) ? view(browser)->getFrame() : nullptr;
    // Set before the early returns below, because an edit that ends without a new name must also
    // hold back the click that ended it. Without a frame the buttons cannot be asked, and a click
    // is assumed.
    editJustEnded = !frame || (frame->getCurrentMouseButtons() & (VSTGUI::kLButton | VSTGUI::kRButton)) != 0;
    if (column != 0 || !text || !folderScan)
        return;
    CFileBrowserNode* node = getNodeAtRow(row);
    // An unchanged or empty name leaves the file alone.
    if (!node || text == getCellText(row, column) || !*text)
        return;
    renameOnDisk(node, text, browser);
}

// --- mouse and keys --------------------------------------------------------------------------

uint32_t CFileBrowserController::ticks() const
{
    VSTGUI::CFrame* frame = dataBrowser ? dataBrowser->getFrame() : nullptr;
    return frame ? frame->getTicks() : 0;
}

CMouseEventResult CFileBrowserController::dbOnMouseDown(const CPoint& where, const CButtonState& buttons,
                                                        int32 row, int32 column, CDataBrowser* browser)
{
    CDataBrowser* target = view(browser);
    if (target && target->getFrame())
        target->getFrame()->setFocusView(target);
    // Any press, even one below the last row, cancels an in-place edit that is waiting for its
    // delay.
    renameRow = -1;
    CFileBrowserNode* node = getNodeAtRow(row);
    if (!node)
        return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    renamePending = false;
    mouseDownPoint = where;
    if (!buttons.isLeftButton() && !buttons.isRightButton())
        return VSTGUI::kMouseEventHandled;
    const int32 modifiers = buttons.getModifierState();
    // The children of a node come after it, so `row` still names the same node once the rows have
    // changed. `clickedRow` makes the disclosure draw as pressed until the release.
    auto flip = [&]
    {
        expand(node, !node->isExpanded());
        clickedRow = row;
        relayout(target);
    };
    // The order of the tests matters. A double click comes first, then the menu, and the
    // disclosure comes before the modifiers, so a Shift click there folds the node instead of
    // extending the selection. A press on a row already selected changes nothing yet; the release
    // or a drag decides.
    if (buttons.isDoubleClick())
    {
        if (!node->canHaveChildren())
            open(node, row, column, target);
        else
            flip();
    }
    else if (buttons.isRightButton() || (modifiers & VSTGUI::kApple))
        showMenu(node, where, CButtonState(buttons.getButtonState()), row, column, target);
    else if (node->canHaveChildren() && column == 0 && target &&
             where.x - target->getCellBounds(row, 0).left < disclosureWidth)
        flip();
    else if (modifiers & VSTGUI::kShift)
        selectRange(lastClickedRow, row, true);
    else if (modifiers & VSTGUI::kControl)
        toggleSelectEntry(node);
    else if (node->isSelected())
        renamePending = true;
    else
    {
        selectEntry(node, false);
        clickTicks = ticks();
    }
    invalidateDirtyRows(target);
    // A Shift click also moves the starting point. A click on 2 and Shift on 5 select 2 to 5;
    // Shift on 1 then runs from 5 to 1 and leaves 1 to 5 selected.
    lastClickedRow = row;
    if (target)
        target->setSelectedRow(row);
    return VSTGUI::kMouseEventHandled;
}

CMouseEventResult CFileBrowserController::dbOnMouseMoved(const CPoint& where, const CButtonState& buttons,
                                                         int32 row, int32 column, CDataBrowser* browser)
{
    if (!buttons.isLeftButton())
        return VSTGUI::kMouseEventHandled;
    // Either axis alone is enough, and the distance has to exceed 10: a move of exactly 10 is
    // still a click.
    if (std::fabs(where.x - mouseDownPoint.x) > kMinDragDelta ||
        std::fabs(where.y - mouseDownPoint.y) > kMinDragDelta)
    {
        // With the flag gone, the release leaves the selection as it is, so several selected rows
        // can be pressed, dragged and released together.
        renamePending = false;
        ownDrag = true;
        drag(nullptr, where, row, column, buttons, browser);
        ownDrag = false;
    }
    return VSTGUI::kMouseEventHandled;
}

CMouseEventResult CFileBrowserController::dbOnMouseUp(const CPoint&, const CButtonState& buttons, int32 row,
                                                      int32 column, CDataBrowser* browser)
{
    CDataBrowser* target = view(browser);
    // Ends the pressed look of a disclosure, whatever row the button is released over.
    if (clickedRow != -1)
    {
        clickedRow = -1;
        relayout(target);
    }
    if (!renamePending || buttons.isDoubleClick())
        return VSTGUI::kMouseEventNotHandled;
    renamePending = false;
    CFileBrowserNode* node = getNodeAtRow(row);
    // The release has to follow the previous click within 2000 ticks. For a row selected at 1000,
    // a release at 2900 asks for the edit; one at 3500 only selects the row again and starts a new
    // period that lasts until 5500.
    if (node && selectedCount == 1 && column == 0 && !editJustEnded && node->canBeRenamed() &&
        ticks() < clickTicks + 2000)
    {
        // This click may be the first of a double click, which loads: the field opens once no
        // second press has come within the double-click interval.
        renameRow = row;
        renameAt = ticks() + VSTGUI::kDoubleClickInterval;
    }
    else
    {
        selectEntry(node, false);
        lastClickedRow = row;
        invalidateDirtyRows(target);
    }
    clickTicks = ticks();
    editJustEnded = false;
    return VSTGUI::kMouseEventHandled;
}

int32 CFileBrowserController::dbOnKeyDown(VstKeyCode& key, CDataBrowser* browser)
{
    CDataBrowser* target = view(browser);
    if (!target)
        return -1;
    collectRows();
    const int64_t count = int64_t(rows.size());
    const int64_t anchor = target->getSelectedRow();
    CFileBrowserNode* node = getNodeAtRow(anchor);
    // -1 when the view's selected row no longer exists, so an outdated row number is not handed
    // back to it.
    int64_t next = node ? anchor : -1;
    bool handled = false;
    switch (key.virt)
    {
    case VKEY_RETURN:
    case VKEY_ENTER:
        if (node)
        {
            open(node, int32_t(anchor), 0, target);
            handled = true;
        }
        break;
    case VKEY_LEFT:
        if (!node)
            break;
        if (node->canHaveChildren() && node->isExpanded())
        {
            expand(node, false);
            relayout(target);
        }
        else
        {
            CFileBrowserNode* parentNode = node->getParentNode();
            // The root is not a row. From the top level, Left therefore clears the selection and
            // `next` becomes -1.
            selectEntry(parentNode == currentRoot ? nullptr : parentNode, false);
            next = parentNode ? getRowOfNode(parentNode) : -1;
        }
        handled = true;
        break;
    case VKEY_RIGHT:
        if (!node)
            break;
        if (node->canHaveChildren() && !node->isExpanded())
        {
            expand(node, true);
            relayout(target);
        }
        else if (node->isExpanded() && node->getChildCount() > 0)
        {
            selectEntry(node->getChild(0), false);
            next = getRowOfNode(node->getChild(0));
        }
        handled = true;
        break;
    case VKEY_UP:
    case VKEY_DOWN:
    case VKEY_PAGEUP:
    case VKEY_PAGEDOWN:
    {
        if (count == 0)
            break;
        // Counts whole rows and at least one: a view 200 high with rows of 16 moves by 12, and a
        // view lower than one row still moves.
        const int64_t page =
            std::max<int64_t>(1, int64_t(target->getViewSize().getHeight() / double(rowHeight)));
        int64_t step = key.virt == VKEY_UP       ? -1
                       : key.virt == VKEY_DOWN   ? 1
                       : key.virt == VKEY_PAGEUP ? -page
                                                 : page;
        // Clamping also covers an anchor outside the list. From -1, Down goes to row 0; from row 9
        // in a list shrunk to 3 rows, Up goes to row 2.
        const int64_t moved = std::clamp<int64_t>(anchor + step, 0, count - 1);
        // At either end of the list there is nowhere to go, and the key is reported as not
        // handled.
        if (moved == anchor)
            break;
        next = moved;
        lastClickedRow = moved;
        // With Shift the range is added to what is selected, so moving back over selected rows
        // does not deselect them.
        if (key.modifier & MODIFIER_SHIFT)
            selectRange(anchor, moved, true);
        else
            selectEntry(getNodeAtRow(moved), false);
        handled = true;
        break;
    }
    default:
        break;
    }
    if (!handled)
        return -1;
    invalidateDirtyRows(target);
    // This row becomes the anchor from which the next key press starts.
    target->setSelectedRow(int32(next), true);
    return 1;
}
