// The file browser's file commands and its drags, out and in.
#include "cfilebrowsercontroller.h"

#include "cdragcontainer.h"
#include "cdrawcontext.h"
#include "cdropsource.h"
#include "ceditor.h"
#include "cfile.h"
#include "cfoldernode.h"
#include "cframe.h"
#include "folderscanthread.h"
#include "plugin.h"

#include <mutex>
#include <set>

using VSTGUI::CDataBrowser;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::int32;

namespace
{
PlugIn* plugInOf(CDataBrowser* browser)
{
    auto* editor = browser ? dynamic_cast<CEditor*>(browser->getEditor()) : nullptr;
    return editor ? editor->getPlugIn() : nullptr;
}

// Whether `path` is `folder` itself or lies inside it.
bool isWithin(const std::string& path, const std::string& folder)
{
    if (folder.empty() || path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string parentPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A selected node inside another selected node goes with that one; a library folder itself
// never goes, so it takes nothing along.
bool hasSelectedAncestor(CFileBrowserNode* node)
{
    for (CFileBrowserNode* walk = node->getParentNode(); walk && walk->getLevel() >= 2;
         walk = walk->getParentNode())
        if (walk->isSelected())
            return true;
    return false;
}
} // namespace

void CFileBrowserController::showInFileManager(const std::vector<CFileBrowserNode*>& nodes)
{
    for (CFileBrowserNode* node : nodes)
        if (node && node->isFile())
        {
            CFile file(node->getPath(), kFileFind);
            file.revealInFileManager();
        }
}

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
    target = libraryRoot.getDescendant(folderPath);
    if (!target)
        return nullptr;
    expand(target, true);
    return target->getDescendant(madePath);
}

void CFileBrowserController::import(CFileBrowserNode* node, int32_t row, int32_t column,
                                    CDataBrowser* browser)
{
    PlugIn* plugIn = plugInOf(view(browser));
    if (!plugIn || !folderScan)
        return;
    std::vector<CFileType> types;
    folderScan->getAllFileTypes(0, types);
    std::string folder = plugIn->getInitialPath();
    std::vector<std::string> chosen;
    if (plugIn->simpleFileDialog(2, "Add Files to Library", types, folder, chosen) != 0 || chosen.empty())
        return;
    copyOrMoveFiles(node, row, column, browser, chosen, true);
}

void CFileBrowserController::duplicate(const std::vector<CFileBrowserNode*>& nodes)
{
    // Paths first: the refresh replaces the nodes.
    std::vector<std::pair<std::string, std::string>> copies; // file, folder
    for (CFileBrowserNode* node : nodes)
    {
        if (!node || !node->isFile())
            continue;
        CFileBrowserNode* folder = getThisOrParentFolder(node->getParentNode());
        if (folder && folder->isFolder())
            copies.emplace_back(node->getPath(), folder->getPath());
    }
    std::set<std::string> folders;
    for (const auto& [path, folder] : copies)
    {
        CFile source(path, kFileFind);
        if (!source.exists())
            continue;
        source.copyTo(folder, CFile::createUniqueName(folder, source.getName(true)));
        folders.insert(folder);
    }
    for (const std::string& folder : folders)
        refreshNodesSync(libraryRoot.getDescendant(folder), nullptr);
}

void CFileBrowserController::moveToTrash(const std::vector<CFileBrowserNode*>& nodes)
{
    std::vector<std::string> paths;
    std::set<std::string> folders;
    for (CFileBrowserNode* node : nodes)
    {
        // A library folder itself never goes, nor a file twice (with its selected folder).
        if (!node || node->getLevel() < 2 || node->getPath().empty() || hasSelectedAncestor(node))
            continue;
        paths.push_back(node->getPath());
        folders.insert(parentPath(node->getPath()));
    }
    bool any = false;
    for (const std::string& path : paths)
    {
        CFile item(path, kFileFind);
        any = (item.exists() && item.moveToTrash() == 0) || any;
    }
    if (!any)
        return;
    for (const std::string& folder : folders)
        if (CFileBrowserNode* node = libraryRoot.getDescendant(folder))
            refreshNodesSync(node, nullptr);
}

void CFileBrowserController::addScanFolder(CDataBrowser* browser)
{
    PlugIn* plugIn = plugInOf(view(browser));
    if (!plugIn || !folderScan)
        return;
    std::string folder = plugIn->getInitialPath();
    std::vector<std::string> chosen;
    if (plugIn->simpleFileDialog(3, "Select Scan Folder", {}, folder, chosen) != 0)
        return;
    bool added = false;
    for (const std::string& path : chosen)
    {
        CFile item(path, kFileFind);
        if (!item.exists() || !item.isFolder() || !item.getFileRef())
            continue;
        added = folderScan->addScanFolder(item.getFileRef(), item.getName(true), false, true) || added;
    }
    if (added)
        refreshNodesAsync(nullptr, browser);
}

void CFileBrowserController::removeScanFolder(CFileBrowserNode* node)
{
    if (!folderScan || !node || !node->canBeRemoved())
        return;
    bool removed = false;
    {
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
    PlugIn* plugIn = plugInOf(target);
    auto* source = new VSTGUI::CDropSource();
    const CRect size = target->getViewSize();
    VSTGUI::COffscreenContext* image =
        VSTGUI::COffscreenContext::create(frame, size.getWidth(), size.getHeight());
    if (!image)
    {
        source->forget();
        return;
    }
    collectRows();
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
        source->add(node->getPath().c_str(), uint32_t(node->getPath().size()),
                    VSTGUI::CDropSource::kFilePath);
        if (plugIn && node->isFile())
            plugIn->AddDragPathInternal(node->getPath().c_str(), false);
        dbDrawCell(image, target->getCellBounds(int32(row), 0), int32(row), 0, 0, target);
        any = true;
    }
    if (any)
        frame->doDrag(source, CPoint(-where.x, -where.y), image->getBitmap());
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
    for (const void* item = drag->first(size, type); item; item = drag->next(size, type))
        if (type == VSTGUI::CDragContainer::kFile && size > 0)
            paths.emplace_back(static_cast<const char*>(item), size_t(size));
    if (paths.empty())
        return false;
    VSTGUI::CFrame* frame = view(browser) ? view(browser)->getFrame() : nullptr;
    const bool copy = frame && (frame->getCurrentMouseButtons().getModifierState() & VSTGUI::kAlt) != 0;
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
    std::string common = parentPath(folder);
    for (const std::string& path : paths)
    {
        CFile source(path, kFileFind);
        // A folder never goes into itself or below itself.
        if (isWithin(folder, path))
            continue;
        const std::string name = CFile::createUniqueName(folder, source.getName(true));
        if (copy && source.exists())
            source.copyTo(folder, name);
        else if (source.exists() && parentPath(path) != folder)
        {
            if (ownDrag)
                common = source.getCommonPath(common);
            source.moveTo(folder, name);
        }
    }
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
    dragEnterButtons = frame->getCurrentMouseButtons();
    const bool files = drag && drag->getType(0) == VSTGUI::CDragContainer::kFile;
    frame->setCursor(files ? VSTGUI::kCursorCopy : VSTGUI::kCursorDefault);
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
        frame->setCursor(VSTGUI::kCursorCopy);
    }
    CFileBrowserNode* node = getNodeAtRow(row);
    if (!node)
        return;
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

// The context menu comes with the indexed menus.
void CFileBrowserController::showMenu(CFileBrowserNode*, const CPoint&, const VSTGUI::CButtonState&, int32_t,
                                      int32_t, CDataBrowser*)
{
}

void CFileBrowserController::valueChanged(VSTGUI::CControl*) {}
