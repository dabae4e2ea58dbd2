// The file browser's file commands and its drags, out and in.
#include "cfilebrowsercontroller.h"

#include "cdragcontainer.h"
#include "cdrawcontext.h"
#include "cdropsource.h"
#include "cfile.h"
#include "cfilebrowserfiltermenu.h"
#include "cfoldernode.h"
#include "cframe.h"
#include "cindexedmenu.h"
#include "ctextedit.h"
#include "editorservices.h"
#include "folderscanthread.h"
#include "internalparameterindex.h"

#include <mutex>
#include <set>

using VSTGUI::CDataBrowser;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::int32;

namespace
{
// Whether `path` is `folder` itself or lies inside it.
bool isWithin(const std::string& path, const std::string& folder)
{
    // The character after the prefix decides: for the folder "/lib/Pads", "/lib/Pads/a.wav" lies
    // inside and "/lib/Pads2" does not, though both begin alike. An empty folder contains nothing.
    if (folder.empty() || path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

// A drop copies with Alt held and moves otherwise; the cursor says which.
VSTGUI::CCursorType dropCursor(const VSTGUI::CButtonState& buttons)
{
    return (buttons.getModifierState() & VSTGUI::kAlt) ? VSTGUI::kCursorCopy : VSTGUI::kCursorDefault;
}

// Cuts at the last slash: "/lib/Pads/a.wav" gives "/lib/Pads". A path with no slash, or with a
// leading one only, gives the empty string.
std::string parentPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A selected node inside another selected node goes with that one; a library folder itself
// never goes, so it takes nothing along.
bool hasSelectedAncestor(CFileBrowserNode* node)
{
    // The walk starts at the parent and ends above level 2, so a selected library folder does not
    // count. With a folder at level 2 and a file in it both selected, the file gives true and the
    // folder false.
    for (CFileBrowserNode* walk = node->getParentNode(); walk && walk->getLevel() >= 2;
         walk = walk->getParentNode())
        if (walk->isSelected())
            return true;
    return false;
}
} // namespace

void CFileBrowserController::showInFileManager(const std::vector<CFileBrowserNode*>& nodes)
{
    // Files and folders alike.
    for (CFileBrowserNode* node : nodes)
        if (node && !node->getPath().empty())
        {
            CFile file(node->getPath(), kFileFind);
            file.revealInFileManager();
        }
}

void CFileBrowserController::renameOnDisk(CFileBrowserNode* node, const std::string& name, CDataBrowser* browser)
{
    // Files and folders alike; not a library folder itself, nor what lies on no disk.
    if (!node || !node->canBeRenamed() || node->getPath().empty() || !folderScan)
        return;
    // Taken before the rename, since the kept open paths still begin with the old name.
    const std::string before = node->getFullName();
    std::string after;
    {
        // Held over both the rename and the reading of the new path, so no other holder of the
        // mutex changes the item in between. It is let go before the refresh is asked for.
        const std::lock_guard<std::recursive_mutex> lock(folderScan->getTreeMutex());
        // The mirror keeps the library node alive until it is rebuilt.
        auto* item = dynamic_cast<CFile*>(node->getLibraryNode());
        // A folder's name has no extension to keep: "Pads.old" renamed "Keys" is "Keys".
        if (!item || item->rename(name, !item->isFolder(), true) != 0)
            return;
        after = item->getFullPath();
    }
    refreshNodesAsync(node->getParentNode(), browser);
    // What was open below a renamed folder opens again under its new name; the renamed row
    // is the selection.
    std::set<std::string> expanded;
    // Only the front of a path is exchanged: with "/lib/Pads" renamed to "/lib/Keys",
    // "/lib/Pads/Soft" becomes "/lib/Keys/Soft", while "/lib/Pads2" is kept as it is. The result
    // goes to a second set because the elements of a set cannot be changed in place.
    for (const std::string& path : kept.expanded)
        expanded.insert(isWithin(path, before) ? after + path.substr(before.size()) : path);
    kept.expanded = std::move(expanded);
    kept.selected = {after};
    // The selection now stands in kept.selected as a path. The nodes are cleared, and the count is
    // set by hand to agree with them.
    libraryRoot.deselectAllDescendants();
    selectedCount = 0;
}

// Makes the folder on disk first and then lists the target again, so the returned node comes from
// the refreshed tree. Null means there was no folder on disk to put it in, the creation failed, or
// the new listing does not hold it.
CFileBrowserNode* CFileBrowserController::createFolder(CFileBrowserNode* node)
{
    CFileBrowserNode* target = getThisOrParentFolder(node);
    if (!target || !target->isFolder() || target->getPath().empty())
        return nullptr;
    const std::string folderPath = target->getPath();
    const std::string name = CFile::createUniqueName(folderPath, "New Folder");
    CFile parentFolder(folderPath, kFileFind);
    CFile made;
    if (made.create(&parentFolder, name, kFileFindOrCreateFolder, kFileReadWrite) != 0)
        return nullptr;
    const std::string madePath = made.getFullPath();
    refreshNodesSync(target, nullptr);
    // The refresh replaces nodes, so the earlier target pointer must not be used any more; the
    // folder is found again by its path.
    target = libraryRoot.getDescendant(folderPath);
    if (!target)
        return nullptr;
    expand(target, true);
    return target->getDescendant(madePath);
}

void CFileBrowserController::import(CFileBrowserNode* node, int32_t row, int32_t column,
                                    CDataBrowser* browser)
{
    EditorServices* editor = EditorServices::of(view(browser));
    if (!editor || !folderScan)
        return;
    std::vector<CFileType> types;
    folderScan->getAllFileTypes(0, types);
    // The answer comes later, when the rows may have been built anew: the target goes by path.
    const std::string target = node ? node->getFullName() : std::string();
    editor->simpleFileDialog(2, "Add Files to Library", types, editor->getDialogFolder(),
                             [this, target, row, column, browser](const std::vector<std::string>& chosen)
                             {
                                 // False when the target has left the tree while the dialog was
                                 // open; nothing is copied then.
                                 CFileBrowserNode* into = libraryRoot.getDescendant(target);
                                 if (!into)
                                     return false;
                                 // The last argument asks for copies, so the chosen files also
                                 // stay where they were.
                                 copyOrMoveFiles(into, row, column, browser, chosen, true);
                                 return true;
                             });
}

void CFileBrowserController::duplicate(const std::vector<CFileBrowserNode*>& nodes)
{
    // Many copies, or copies into a large folder, are listed again on the scan's thread;
    // otherwise each copy's own folder is, at once.
    constexpr size_t kMostNodesListedAtOnce = 4;
    constexpr int64_t kMostDescendantsListedAtOnce = 256;
    // Either limit is enough on its own: five nodes, or a single target folder with 257
    // descendants, send the listing to the scan's thread. Four nodes into folders of 256 or fewer
    // are listed here.
    bool many = nodes.size() > kMostNodesListedAtOnce;
    // Paths first: a refresh replaces the nodes.
    std::vector<std::pair<std::string, std::string>> copies; // item, its folder
    CFileBrowserNode* common = nullptr;
    for (CFileBrowserNode* node : nodes)
    {
        // Files and folders alike, a folder with all it holds; a library folder itself lies
        // in no library folder and is passed over.
        if (!node || (!node->isFile() && !node->isFolder()) || node->getPath().empty())
            continue;
        // The lookup starts at the parent, so the copy of a folder is put beside it and not inside
        // it.
        CFileBrowserNode* folder = getThisOrParentFolder(node->getParentNode());
        if (!folder || !folder->isFolder() || folder->getPath().empty())
            continue;
        copies.emplace_back(node->getPath(), folder->getPath());
        common = common ? common->getCommonParent(folder) : folder;
        many = many || folder->getAllDescendantsCount(true) > kMostDescendantsListedAtOnce;
    }
    const std::string commonPath = common ? common->getPath() : std::string();
    // Holds only the folders where a copy succeeded, each once: three copies into one folder cost
    // one refresh, and a failed copy costs none.
    std::set<std::string> copiedInto;
    for (const auto& [path, folder] : copies)
    {
        // The unique name is made just before each copy, not for all of them beforehand, so a name
        // taken by an earlier copy in this loop is already on disk.
        CFile source(path, kFileFind);
        if (source.exists() &&
            source.copyTo(folder, CFile::createUniqueName(folder, source.getName(true))) != nullptr)
            copiedInto.insert(folder);
    }
    if (copiedInto.empty())
        return;
    if (many)
    {
        // A null node asks for the whole library, as Refresh All does; it stands in when the
        // target folders have no common path.
        refreshNodesAsync(commonPath.empty() ? nullptr : libraryRoot.getDescendant(commonPath), nullptr);
        return;
    }
    // Each folder is looked up only when its turn comes, because the refresh before it may have
    // replaced its node. One that is no longer in the tree is passed over.
    for (const std::string& folder : copiedInto)
        if (CFileBrowserNode* node = libraryRoot.getDescendant(folder))
            refreshNodesSync(node, nullptr);
}

void CFileBrowserController::moveToTrash(const std::vector<CFileBrowserNode*>& nodes)
{
    // Paths and their folders are gathered before anything is moved, as the refreshes at the end
    // replace the nodes.
    std::vector<std::string> paths;
    std::set<std::string> folders;
    for (CFileBrowserNode* node : nodes)
    {
        // A library folder itself never goes, nor a file twice (with its selected folder).
        if (!node || node->getLevel() < 2 || node->getPath().empty() || hasSelectedAncestor(node))
            continue;
        // With the folder "/lib/Pads" and its file "/lib/Pads/a.wav" both selected, only
        // "/lib/Pads" goes to the trash and only "/lib" is listed again.
        paths.push_back(node->getPath());
        folders.insert(parentPath(node->getPath()));
    }
    bool any = false;
    for (const std::string& path : paths)
    {
        CFile item(path, kFileFind);
        // The move stands to the left of the "or" so that it runs for each path. The other way
        // round, the first success would keep the remaining items from being moved.
        any = (item.exists() && item.moveToTrash() == 0) || any;
    }
    if (!any)
        return;
    // The set names each parent folder once, however many of its items went.
    for (const std::string& folder : folders)
        if (CFileBrowserNode* node = libraryRoot.getDescendant(folder))
            refreshNodesSync(node, nullptr);
}

void CFileBrowserController::addScanFolder(CDataBrowser* browser)
{
    EditorServices* editor = EditorServices::of(view(browser));
    if (!editor || !folderScan)
        return;
    std::vector<CFileType> types;
    folderScan->getAllFileTypes(0, types);
    editor->simpleFileDialog(3, "Select Scan Folder", types, editor->getDialogFolder(),
                             [this, browser](const std::vector<std::string>& chosen)
                             {
                                 bool added = false;
                                 for (const std::string& path : chosen)
                                 {
                                     CFile item(path, kFileFind);
                                     // A chosen path that does not exist, is no folder or gives no
                                     // file reference is passed over; the rest of the choice is
                                     // still added.
                                     if (!item.exists() || !item.isFolder() || !item.getFileRef())
                                         continue;
                                     // The call comes before "added" for the same reason as in
                                     // moveToTrash: one folder added must not keep the next from
                                     // being tried.
                                     added = folderScan->addScanFolder(item.getFileRef(), item.getName(true),
                                                                       false, true) ||
                                             added;
                                 }
                                 // A folder just added has no node that could be refreshed, so the
                                 // whole library is asked for.
                                 if (added)
                                     refreshNodesAsync(nullptr, browser);
                                 return added;
                             });
}

void CFileBrowserController::removeScanFolder(CFileBrowserNode* node)
{
    if (!folderScan || !node || !node->canBeRemoved())
        return;
    bool removed = false;
    {
        // One lock covers finding the library folder and removing it, so the pointer stays good
        // between the two. It ends with the block, before the refresh.
        const std::lock_guard<std::recursive_mutex> lock(folderScan->getTreeMutex());
        if (CFolderNode* folder = libraryFolder(node))
            removed = folderScan->removeScanFolder(folder);
    }
    if (removed)
        refreshNodesAsync(nullptr, nullptr);
}

// --- drags -----------------------------------------------------------------------------------

void CFileBrowserController::drag(VSTGUI::CDrawContext*, const CPoint& where, int32_t, int32_t,
                                  const VSTGUI::CButtonState&, CDataBrowser* browser)
{
    CDataBrowser* target = view(browser);
    VSTGUI::CFrame* frame = target ? target->getFrame() : nullptr;
    if (!frame)
        return;
    EditorServices* editor = EditorServices::of(target);
    auto* source = new VSTGUI::CDropSource();
    // The drag image is as large as the view, so a selected row can be painted at the bounds its
    // cell has on screen.
    const CRect size = target->getViewSize();
    VSTGUI::COffscreenContext* image =
        VSTGUI::COffscreenContext::create(frame, size.getWidth(), size.getHeight());
    if (!image)
    {
        // The drop source has been made by now, so its one reference is given back before leaving.
        source->forget();
        return;
    }
    collectRows();
    // A copy, so the loop keeps its own list even if the rows are collected anew while cells are
    // drawn.
    const std::vector<CFileBrowserNode*> visible = rows;
    bool any = false;
    for (size_t row = 0; row < visible.size(); ++row)
    {
        CFileBrowserNode* node = visible[row];
        if (!node->isSelected())
            continue;
        // A library folder itself, or a search result: no drag.
        if (node->getLevel() < 2)
        {
            any = false;
            break;
        }
        // Only what exists on disk is offered: a name that is no path means nothing elsewhere.
        if (node->getPath().empty())
            continue;
        // The length leaves out the terminating zero; onDropFiles builds its strings from pointer
        // and length, so none is needed.
        source->add(node->getPath().c_str(), uint32_t(node->getPath().size()),
                    VSTGUI::CDropSource::kFilePath);
        // Files only: a folder is offered through the drop source alone.
        if (editor && node->isFile())
            editor->AddDragPathInternal(node->getPath().c_str(), false);
        dbDrawCell(image, target->getCellBounds(int32(row), 0), int32(row), 0, 0, target);
        any = true;
    }
    // The offset is the grabbed point with its signs turned, so the image hangs from the spot
    // where it was taken: grabbed at (40, 30), it is shifted by (-40, -30). With no row added
    // there is no drag.
    if (any)
        frame->doDrag(source, CPoint(-where.x, -where.y), image->getBitmap());
    // Both objects were created here, and each gives back its reference after the drag, whether or
    // not one took place.
    image->forget();
    source->forget();
}

bool CFileBrowserController::onDropFiles(VSTGUI::CDragContainer* drag, const CPoint&, int32_t row,
                                         int32_t column, CDataBrowser* browser)
{
    CFileBrowserNode* node = getNodeAtRow(row);
    if (!node || !drag)
        return false;
    std::vector<std::string> paths;
    int32 size = 0;
    int32 type = 0;
    // Items that are no files, and empty ones, are skipped. A drag left with no path is refused
    // below.
    for (const void* item = drag->first(size, type); item; item = drag->next(size, type))
        if (type == VSTGUI::CDragContainer::kFile && size > 0)
            paths.emplace_back(static_cast<const char*>(item), size_t(size));
    if (paths.empty())
        return false;
    VSTGUI::CFrame* frame = view(browser) ? view(browser)->getFrame() : nullptr;
    // The modifier is read at the moment of the drop and goes through the same dropCursor as the
    // pointer, so what the cursor shows and what is done follow one rule. Without a frame the drop
    // is a move.
    const bool copy = frame && dropCursor(frame->getCurrentMouseButtons()) == VSTGUI::kCursorCopy;
    copyOrMoveFiles(node, row, column, browser, paths, copy);
    return true;
}

void CFileBrowserController::copyOrMoveFiles(CFileBrowserNode* node, int32_t, int32_t, CDataBrowser*,
                                             const std::vector<std::string>& paths, bool copy)
{
    CFileBrowserNode* target = getThisOrParentFolder(node);
    if (!target || !target->isFolder() || target->getPath().empty())
        return;
    const std::string folder = target->getPath();
    // Used for the refresh when ownDrag is set, where a move changes the folder a file leaves as
    // well as the one it enters. It starts at the target's parent and is fitted to each moved
    // source: for the target "/lib/Drums/Kicks" it starts as "/lib/Drums", and a file from
    // "/lib/Pads" takes it up to "/lib".
    std::string common = parentPath(folder);
    for (const std::string& path : paths)
    {
        CFile source(path, kFileFind);
        // A folder never goes into itself or below itself.
        if (isWithin(folder, path))
            continue;
        const std::string name = CFile::createUniqueName(folder, source.getName(true));
        // A copy into the item's own folder is allowed and gets a new name. A move there would do
        // no more than rename the item, so it is left out.
        if (copy && source.exists())
            source.copyTo(folder, name);
        else if (source.exists() && parentPath(path) != folder)
        {
            if (ownDrag)
                common = source.getCommonPath(common);
            source.moveTo(folder, name);
        }
    }
    // Without ownDrag only the target folder is listed again. Either way the node is looked up by
    // path after the files have gone.
    if (!ownDrag)
        refreshNodesSync(libraryRoot.getDescendant(folder), nullptr);
    else
        refreshNodesSync(common.empty() ? nullptr : libraryRoot.getDescendant(common), nullptr);
}

void CFileBrowserController::dbOnDragEnter(VSTGUI::CDragContainer* drag, const CPoint&, int32, int32,
                                           CDataBrowser* browser)
{
    VSTGUI::CFrame* frame = view(browser) ? view(browser)->getFrame() : nullptr;
    if (!frame)
        return;
    // Remembered so that dbOnDragMove sets the cursor only when buttons or modifiers have changed,
    // such as Alt being pressed on the way.
    dragEnterButtons = frame->getCurrentMouseButtons();
    // The first item speaks for the whole drag here and in dbOnDragMove; onDropFiles looks at each
    // item.
    const bool files = drag && drag->getType(0) == VSTGUI::CDragContainer::kFile;
    frame->setCursor(files ? dropCursor(frame->getCurrentMouseButtons()) : VSTGUI::kCursorDefault);
}

void CFileBrowserController::dbOnDragMove(VSTGUI::CDragContainer* drag, const CPoint&, int32 row, int32,
                                          CDataBrowser* browser)
{
    CDataBrowser* target = view(browser);
    VSTGUI::CFrame* frame = target ? target->getFrame() : nullptr;
    if (!frame || !drag || drag->getType(0) != VSTGUI::CDragContainer::kFile)
        return;
    if (int32_t(frame->getCurrentMouseButtons()) != dragEnterButtons)
    {
        dragEnterButtons = frame->getCurrentMouseButtons();
        frame->setCursor(dropCursor(frame->getCurrentMouseButtons()));
    }
    CFileBrowserNode* node = getNodeAtRow(row);
    if (!node)
        return;
    // The same lookup as in copyOrMoveFiles, so the row shown as selected is the folder the files
    // would land in.
    selectEntry(getThisOrParentFolder(node), false);
    invalidateDirtyRows(target);
}

void CFileBrowserController::dbOnDragLeave(VSTGUI::CDragContainer*, const CPoint&, int32, int32,
                                           CDataBrowser* browser)
{
    CDataBrowser* target = view(browser);
    if (!target)
        return;
    target->setSelectedRow(-1);
    if (VSTGUI::CFrame* frame = target->getFrame())
        frame->setCursor(VSTGUI::kCursorNotAllowed);
}

// --- the context menu ------------------------------------------------------------------------

namespace
{
// One row of the menu table. The table ends at a null text and not at an id, since 0 is a command
// of its own.
struct BrowserMenuRow
{
    int32_t id;
    const char* text;
};

// The values travel as the float value of a menu entry and are cast back in valueChanged. -1 is
// kept free: it marks separators in the table and no choice in menuChoice.
enum BrowserCommand : int32_t
{
    kOpen = 0,
    kReveal = 1,
    kNewFolder = 2,
    kAdd = 3,
    kDuplicate = 4,
    kRename = 5,
    kTrash = 6,
    kRefresh = 7,
    kRefreshAll = 8,
    kAddScanFolder = 9,
    kRemoveScanFolder = 10,
};

// The browser's context menu; "-" rows are separators. No row has a key.
constexpr BrowserMenuRow kBrowserMenu[] = {
    {kOpen, "Open"},
    {-1, "-"},
    {kNewFolder, "New Folder..."},
    {kAdd, "Add..."},
    {-1, "-"},
    {kRename, "Rename..."},
    {kDuplicate, "Duplicate"},
    {-1, "-"},
    {kTrash, "Move To Trash"},
    {-1, "-"},
    {kReveal, "Reveal in Finder"},
    {-1, "-"},
    {kAddScanFolder, "Add Scan Folder..."},
    {kRemoveScanFolder, "Remove Scan Folder"},
    {-1, "-"},
    {kRefresh, "Refresh"},
    {kRefreshAll, "Refresh All"},
    {0, nullptr},
};

// The node must not be null, which showMenu checks before it builds the rows. Commands not named
// here are enabled whatever the node is.
bool disabled(int32_t id, const CFileBrowserNode* node)
{
    switch (id)
    {
    case kRename:
        return !node->canBeRenamed();
    case kTrash:
        return node->getLevel() < 2;
    case kRemoveScanFolder:
        return !node->canBeRemoved();
    default:
        return false;
    }
}
} // namespace

void CFileBrowserController::showMenu(CFileBrowserNode* node, const CPoint& where,
                                      const VSTGUI::CButtonState&, int32_t row, int32_t column,
                                      CDataBrowser* browser)
{
    CDataBrowser* target = view(browser);
    if (!node || !target || !target->getFrame())
        return;
    // A click on a selected row keeps the whole selection, so Duplicate or Move To Trash can act
    // on several rows. A click elsewhere makes that row the selection first.
    if (!node->isSelected())
    {
        selectEntry(node, false);
        invalidateDirtyRows(target);
    }
    const CRect at(where.x, where.y, where.x, where.y);
    // The menu is made once and kept between clicks, so its entries, place and attributes have to
    // be set anew each time.
    if (!contextMenu)
    {
        contextMenu = new CIndexedMenu(at, this, -1);
        contextMenu->setWheelChoosing(false);
    }
    contextMenu->removeAllEntry();
    contextMenu->setViewSize(at);
    contextMenu->setMouseableArea(at);
    // Widened to 64 bits because menuClosed and valueChanged read them back as int64_t with that
    // size. The node goes along so that both can tell whether the row still shows it.
    const int64_t clickedRowValue = row;
    const int64_t clickedColumn = column;
    contextMenu->setAttribute(kRowAttribute, sizeof clickedRowValue, &clickedRowValue);
    contextMenu->setAttribute(kColumnAttribute, sizeof clickedColumn, &clickedColumn);
    contextMenu->setAttribute(kNodeAttribute, sizeof node, &node);
    // Separators are counted too, which keeps the index in step with the menu's own entries. Index
    // and command therefore differ: Duplicate sits at index 6 and carries the value 4.
    for (long index = 0; kBrowserMenu[index].text; ++index)
    {
        const BrowserMenuRow& entry = kBrowserMenu[index];
        contextMenu->addIndex(index, float(entry.id), entry.text);
        VSTGUI::CMenuItem* item =
            std::string(entry.text) == "-" ? contextMenu->addSeparator() : contextMenu->addEntry(entry.text);
        if (item && entry.id >= 0)
            item->setEnabled(!disabled(entry.id, node));
    }
    // What the choice asks for once the menu is closed; nothing when it is dismissed.
    menuChoice = -1;
    // Taking the menu out of the view gives up one reference. This one is added beforehand, so the
    // menu outlives its closing and can be shown again.
    contextMenu->remember();
    target->addView(contextMenu);
    // Set before the click below, so it is in place however soon the popup closes.
    contextMenu->setPopupClosedHandler([this, target](bool) { menuClosed(target); });
    CPoint point = where;
    // A left click handed to the menu by the code itself, at the clicked point, is what opens the
    // popup.
    contextMenu->onMouseDown(point, VSTGUI::CButtonState(VSTGUI::kLButton));
    contextMenu->setMouseEnabled(false);
    // A menu that never opened is taken away here.
    if (!contextMenu->isPopupOpen() && contextMenu->getParentView())
    {
        // Reached only while the menu still has a parent, that is, when menuClosed has not taken
        // it out yet. The handler is dropped first so that it cannot run the same clean-up again.
        contextMenu->setPopupClosedHandler(nullptr);
        menuClosed(target);
    }
}

// Finishes what has to wait until the popup is out of the view. valueChanged has already carried
// out the command and left its id in menuChoice; only New Folder and Rename have a second half,
// the naming of the row.
void CFileBrowserController::menuClosed(CDataBrowser* target)
{
    if (auto* parentView = dynamic_cast<VSTGUI::CViewContainer*>(contextMenu->getParentView()))
        parentView->removeView(contextMenu, true);
    if (menuChoice == kNewFolder || menuChoice == kRename)
    {
        int64_t renameRow = -1;
        int64_t renameColumn = 0;
        CFileBrowserNode* renameNode = nullptr;
        int32 size = 0;
        // After New Folder these are the made folder and its row, which valueChanged has written
        // over the clicked ones. The starting values make a missing attribute end in no rename.
        contextMenu->getAttribute(kRowAttribute, sizeof renameRow, &renameRow, size);
        contextMenu->getAttribute(kColumnAttribute, sizeof renameColumn, &renameColumn, size);
        contextMenu->getAttribute(kNodeAttribute, sizeof renameNode, &renameNode, size);
        // The stored pointer is only compared, not followed, until it proves to be the node at
        // that row: a rebuild in the meantime may have replaced it.
        if (renameNode && renameNode == getNodeAtRow(renameRow))
            rename(renameNode, int32_t(renameRow), int32_t(renameColumn), target);
    }
    menuChoice = -1;
}

// Serves the context menu, the filter menus and the search field, told apart in that order by
// pointer, by type and by tag. A context menu command is carried out here, except for the naming
// that menuClosed does afterwards.
void CFileBrowserController::valueChanged(VSTGUI::CControl* control)
{
    if (!control)
        return;
    if (control == contextMenu)
    {
        int64_t row = -1;
        int64_t column = 0;
        CFileBrowserNode* node = nullptr;
        int32 size = 0;
        contextMenu->getAttribute(kRowAttribute, sizeof row, &row, size);
        contextMenu->getAttribute(kColumnAttribute, sizeof column, &column, size);
        contextMenu->getAttribute(kNodeAttribute, sizeof node, &node, size);
        // Stops the command when the row shows another node by now. Two nulls count as equal and
        // pass, which is why cases below test the node again.
        if (node != getNodeAtRow(row))
            return;
        // Reveal, Duplicate and Move To Trash act on the whole selection; the other commands use
        // the clicked node or none.
        const std::vector<CFileBrowserNode*> selected = getSelectedNodes();
        const auto id = int32_t(contextMenu->getIndexedValue());
        menuChoice = id;
        switch (id)
        {
        case kOpen:
            // What can have children is expanded in place; only the rest goes to open().
            if (node && !node->canHaveChildren())
                open(node, int32_t(row), int32_t(column), dataBrowser);
            else if (node)
            {
                expand(node, true);
                relayout(dataBrowser);
            }
            break;
        case kReveal:
            showInFileManager(selected);
            break;
        case kNewFolder:
            if (node)
            {
                // Expanded before the folder is made; createFolder refreshes the target, so the
                // clicked node is not used after it.
                expand(node, true);
                if (CFileBrowserNode* made = createFolder(node))
                {
                    relayout(dataBrowser);
                    // The row is asked for after the new layout, when the made folder has its
                    // place in the list. Node, row and column then replace the clicked ones, so
                    // menuClosed names the new folder. When none was made, the choice is cleared
                    // and no naming follows.
                    const int64_t madeRow = getRowOfNode(made);
                    const int64_t zero = 0;
                    contextMenu->setAttribute(kNodeAttribute, sizeof made, &made);
                    contextMenu->setAttribute(kRowAttribute, sizeof madeRow, &madeRow);
                    contextMenu->setAttribute(kColumnAttribute, sizeof zero, &zero);
                    if (dataBrowser && madeRow >= 0)
                        dataBrowser->makeRowVisible(int32(madeRow));
                }
                else
                    menuChoice = -1;
            }
            break;
        case kAdd:
            import(node, int32_t(row), int32_t(column), dataBrowser);
            break;
        case kDuplicate:
            duplicate(selected);
            break;
        case kRename:
            if (node)
            {
                // Naming takes place in the first column, whichever one was clicked. The row is
                // brought into view here, and menuClosed starts the rename.
                const int64_t zero = 0;
                contextMenu->setAttribute(kColumnAttribute, sizeof zero, &zero);
                if (dataBrowser)
                    dataBrowser->makeRowVisible(int32(row));
            }
            break;
        case kTrash:
            moveToTrash(selected);
            break;
        case kRefresh:
            // The clicked node alone is refreshed here, while Refresh All passes null for the
            // whole library.
            refreshNodesAsync(node, dataBrowser);
            break;
        case kRefreshAll:
            refreshNodesAsync(nullptr, dataBrowser);
            break;
        case kAddScanFolder:
            addScanFolder(dataBrowser);
            break;
        case kRemoveScanFolder:
            removeScanFolder(node);
            break;
        default:
            break;
        }
        return;
    }
    if (auto* filterMenu = dynamic_cast<CFileBrowserFilterMenu*>(control))
    {
        // The choice has to reach the folder scan before the rows are rebuilt, or they would still
        // follow the previous filter.
        filterMenu->applyFilter(folderScan);
        rebuildNodes();
        filterMenu->invalid();
        return;
    }
    // The search field ends in the same filter() that CFileBrowser::listen calls for a search
    // message.
    if (control->getTag() == kInternalSearchEdit)
        if (auto* edit = dynamic_cast<VSTGUI::CTextEdit*>(control))
            filter(edit->getText());
}
