#pragma once

#include "broadcaster.h"
#include "cabsrect.h"
#include "cbaseobject.h"
#include "ccontrol.h"
#include "cdatabrowser.h"
#include "cfilebrowsernode.h"
#include "libraryselection.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CBitmapFont;
class CFolderNode;
class CIndexedMenu;
class FolderScanThread;

namespace VSTGUI
{
class CDragContainer;
}

// The file browser's data source and delegate: a mirror of the preset library that the data
// browser shows as an expandable list, with search, selection, in-place renaming and the file
// commands. Everything runs on the editor's thread except `listen`, which the scan thread calls:
// it only marks the mirror due for a rebuild, which the view carries out when it next idles.
class CFileBrowserController : public VSTGUI::IDataBrowser,
                               public Listener,
                               public Broadcaster,
                               public VSTGUI::CControlListener,
                               public VSTGUI::CBaseObject
{
public:
    static constexpr const char* kSelectionChanged = kLibrarySelectionChanged;
    static constexpr const char* kTextChanged = "Text Changed";
    static constexpr double kMinDragDelta = 10.0;
    // The menu's attributes of the click it was opened for.
    static constexpr VSTGUI::CViewAttributeID kRowAttribute = VSTGUI::makeViewAttributeID("row ");
    static constexpr VSTGUI::CViewAttributeID kColumnAttribute = VSTGUI::makeViewAttributeID("col ");
    static constexpr VSTGUI::CViewAttributeID kNodeAttribute = VSTGUI::makeViewAttributeID("node");

    CFileBrowserController(VSTGUI::CDataBrowser* browser, FolderScanThread* thread);
    ~CFileBrowserController() override;

    virtual void setParent(VSTGUI::CDataBrowser* browser) { dataBrowser = browser; }
    virtual void setFolderScan(FolderScanThread* thread);
    virtual FolderScanThread* getFolderScan() const { return folderScan; }
    void listen(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f, void* p) override;
    virtual void refreshNodesAsync(CFileBrowserNode* node, VSTGUI::CDataBrowser* browser);
    virtual void refreshNodesSync(CFileBrowserNode* node, VSTGUI::CDataBrowser* browser);
    virtual void rebuildNodes();
    virtual void filter(const std::string& text);
    virtual void setNormalFont(CBitmapFont* font) { normalFont = font; }
    virtual void setSelectedFont(CBitmapFont* font) { selectedFont = font; }
    virtual void setFontColor(const VSTGUI::CColor& colour) { fontColour = colour; }
    virtual void setLineColor(const VSTGUI::CColor& colour) { lineColour = colour; }
    virtual void setBackColor(const VSTGUI::CColor& colour) { backColour = colour; }
    virtual void setAlternateBackColor(const VSTGUI::CColor& colour) { alternateBackColour = colour; }
    virtual void setSelectedFrameColor(const VSTGUI::CColor& colour) { selectedFrameColour = colour; }
    virtual void setSelectedFillColor(const VSTGUI::CColor& colour) { selectedFillColour = colour; }
    virtual void setDragHighlightColor(const VSTGUI::CColor& colour) { dragHighlightColour = colour; }
    virtual void setDisclosureNormalBitmap(VSTGUI::CBitmap* bitmap) { disclosureNormal = bitmap; }
    virtual void setDisclosureClickedBitmap(VSTGUI::CBitmap* bitmap) { disclosureClicked = bitmap; }
    virtual void dbSetNumColumns(int32_t count);
    virtual void dbSetCurrentColumnIndent(int32_t index, const CAbsRect& indent);
    virtual void dbSetCurrentColumnStyle(int32_t index, int64_t style);
    virtual void dbSetRowHeight(int64_t height) { rowHeight = height > 0 ? height : 16; }
    virtual bool onDropFiles(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where, int32_t row,
                             int32_t column, VSTGUI::CDataBrowser* browser);
    virtual void copyOrMoveFiles(CFileBrowserNode* node, int32_t row, int32_t column,
                                 VSTGUI::CDataBrowser* browser, const std::vector<std::string>& paths,
                                 bool copy);
    virtual void drag(VSTGUI::CDrawContext* context, const VSTGUI::CPoint& where, int32_t row, int32_t column,
                      const VSTGUI::CButtonState& buttons, VSTGUI::CDataBrowser* browser);
    virtual void showMenu(CFileBrowserNode* node, const VSTGUI::CPoint& where,
                          const VSTGUI::CButtonState& buttons, int32_t row, int32_t column,
                          VSTGUI::CDataBrowser* browser);
    // After the context menu closed: it leaves the browser, and a rename asked for begins.
    void menuClosed(VSTGUI::CDataBrowser* target);
    void valueChanged(VSTGUI::CControl* control) override;
    virtual void expand(CFileBrowserNode* node, bool flag);
    virtual void open(CFileBrowserNode* node, int32_t row, int32_t column, VSTGUI::CDataBrowser* browser);
    virtual void showInFileManager(const std::vector<CFileBrowserNode*>& nodes);
    virtual CFileBrowserNode* createFolder(CFileBrowserNode* node);
    virtual void import(CFileBrowserNode* node, int32_t row, int32_t column, VSTGUI::CDataBrowser* browser);
    virtual void duplicate(const std::vector<CFileBrowserNode*>& nodes);
    virtual void moveToTrash(const std::vector<CFileBrowserNode*>& nodes);
    virtual void selectAll() {}
    virtual void rename(CFileBrowserNode* node, int32_t row, int32_t column, VSTGUI::CDataBrowser* browser);
    virtual void addScanFolder(VSTGUI::CDataBrowser* browser);
    virtual void removeScanFolder(CFileBrowserNode* node);
    virtual void invalidateDirtyRows(VSTGUI::CDataBrowser* browser = nullptr,
                                     CFileBrowserNode* node = nullptr);
    virtual void selectEntry(CFileBrowserNode* node, bool keep);
    virtual void toggleSelectEntry(CFileBrowserNode* node);
    virtual void selectRange(int64_t first, int64_t last, bool keep);
    virtual VSTGUI::CRect getCellTextRect(const VSTGUI::CRect& cell, int32_t row, int32_t column);
    virtual std::string getCellText(int32_t row, int32_t column);
    virtual CFileBrowserNode* getThisOrParentFolder(CFileBrowserNode* node);

    // The data browser's questions.
    VSTGUI::int32 dbGetNumRows(VSTGUI::CDataBrowser* browser) override;
    VSTGUI::int32 dbGetNumColumns(VSTGUI::CDataBrowser*) override
    {
        return VSTGUI::int32(columnWidths.size());
    }
    VSTGUI::CCoord dbGetCurrentColumnWidth(VSTGUI::int32 index, VSTGUI::CDataBrowser* browser) override;
    void dbSetCurrentColumnWidth(VSTGUI::int32 index, const VSTGUI::CCoord& width,
                                 VSTGUI::CDataBrowser* browser) override;
    VSTGUI::CCoord dbGetRowHeight(VSTGUI::CDataBrowser*) override { return VSTGUI::CCoord(rowHeight); }
    bool dbGetLineWidthAndColor(VSTGUI::CCoord& width, VSTGUI::CColor& colour,
                                VSTGUI::CDataBrowser*) override;
    void dbDrawHeader(VSTGUI::CDrawContext*, const VSTGUI::CRect&, VSTGUI::int32, VSTGUI::int32,
                      VSTGUI::CDataBrowser*) override
    {
    }
    void dbDrawCell(VSTGUI::CDrawContext* context, const VSTGUI::CRect& cell, VSTGUI::int32 row,
                    VSTGUI::int32 column, VSTGUI::int32 flags, VSTGUI::CDataBrowser* browser) override;
    VSTGUI::CMouseEventResult dbOnMouseDown(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                            VSTGUI::int32 row, VSTGUI::int32 column,
                                            VSTGUI::CDataBrowser* browser) override;
    VSTGUI::CMouseEventResult dbOnMouseMoved(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                             VSTGUI::int32 row, VSTGUI::int32 column,
                                             VSTGUI::CDataBrowser* browser) override;
    VSTGUI::CMouseEventResult dbOnMouseUp(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                          VSTGUI::int32 row, VSTGUI::int32 column,
                                          VSTGUI::CDataBrowser* browser) override;
    VSTGUI::int32 dbOnKeyDown(VstKeyCode& key, VSTGUI::CDataBrowser* browser) override;
    void dbCellTextChanged(VSTGUI::int32 row, VSTGUI::int32 column, const char* text,
                           VSTGUI::CDataBrowser* browser) override;
    void dbCellSetupTextEdit(VSTGUI::int32 row, VSTGUI::int32 column, VSTGUI::CTextEdit* edit,
                             VSTGUI::CDataBrowser* browser) override;
    void dbOnDragEnter(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where, VSTGUI::int32 row,
                       VSTGUI::int32 column, VSTGUI::CDataBrowser* browser) override;
    void dbOnDragMove(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where, VSTGUI::int32 row,
                      VSTGUI::int32 column, VSTGUI::CDataBrowser* browser) override;
    void dbOnDragLeave(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where, VSTGUI::int32 row,
                       VSTGUI::int32 column, VSTGUI::CDataBrowser* browser) override;
    bool dbOnDrop(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where, VSTGUI::int32 row,
                  VSTGUI::int32 column, VSTGUI::CDataBrowser* browser) override
    {
        return onDropFiles(drag, where, row, column, browser);
    }

    // The view's idle: a rebuild the scan asked for, with the search run again. True when one ran.
    bool applyDueRebuild();
    // The view's idle: the in-place edit a click on the selected row asked for, once no double
    // click followed it. True when it opened.
    bool applyDueRename();

    // The visible rows of the current root, in order.
    CFileBrowserNode* getNodeAtRow(int64_t row);
    int64_t getRowOfNode(const CFileBrowserNode* node);
    CFileBrowserNode* getCurrentRoot() const { return currentRoot; }
    CFileBrowserNode* getLibraryRoot() { return &libraryRoot; }
    CFileBrowserNode* getSearchRoot() { return &searchRoot; }
    const std::string& getSearchText() const { return searchText; }
    int64_t getSelectedCount() const { return selectedCount; }
    std::vector<CFileBrowserNode*> getSelectedNodes();
    CIndexedMenu* getContextMenu() const { return contextMenu; }

    CLASS_METHODS_NOCOPY(CFileBrowserController, CBaseObject)

protected:
    // Rows of the current root change with the tree, the search and each expand or collapse.
    void rowsChanged() { rowsValid = false; }
    void collectRows();
    void scheduleLayout();
    void relayout(VSTGUI::CDataBrowser* browser);
    // Runs the search anew over the library; the caller holds the library's lock.
    void searchLibrary();
    VSTGUI::CDataBrowser* view(VSTGUI::CDataBrowser* browser) const
    {
        return browser ? browser : dataBrowser;
    }
    uint32_t ticks() const;
    CFolderNode* libraryFolder(CFileBrowserNode* node) const;
    // Drops the mirror of the folder about to be listed again (and the search results),
    // keeping what was expanded and selected in it; answers the scan's start folder, null for
    // the whole library.
    CFolderNode* dropForRefresh(CFileBrowserNode* node);
    // Expands and selects again, by their paths, the rows a refresh dropped, as their nodes
    // come back; forgets them once the scan is over.
    void restoreKeptRows();
    // Gives the row's file or folder the name on disk; the library is listed anew there.
    void renameOnDisk(CFileBrowserNode* node, const std::string& name, VSTGUI::CDataBrowser* browser);

    VSTGUI::CDataBrowser* dataBrowser = nullptr;
    FolderScanThread* folderScan = nullptr;
    int32_t mirror = 0;
    CFileBrowserNode libraryRoot;
    CFileBrowserNode searchRoot;
    CFileBrowserNode* currentRoot = &libraryRoot;
    std::vector<VSTGUI::CCoord> columnWidths{100};
    std::vector<CAbsRect> columnIndents{CAbsRect{}};
    std::vector<int64_t> columnStyles{0};
    int64_t rowHeight = 16;
    VSTGUI::CColor fontColour = VSTGUI::kBlackCColor;
    VSTGUI::CColor lineColour = VSTGUI::kBlackCColor;
    VSTGUI::CColor backColour = VSTGUI::kWhiteCColor;
    VSTGUI::CColor alternateBackColour = VSTGUI::kWhiteCColor;
    VSTGUI::CColor selectedFrameColour{127, 255, 255, 255};
    VSTGUI::CColor selectedFillColour{127, 255, 255, 255};
    VSTGUI::CColor dragHighlightColour{127, 255, 255, 255};
    CBitmapFont* normalFont = nullptr;
    CBitmapFont* selectedFont = nullptr;
    VSTGUI::CBitmap* disclosureNormal = nullptr;
    VSTGUI::CBitmap* disclosureClicked = nullptr;
    double disclosureWidth = 16.0;
    int64_t clickedRow = -1;
    int64_t dragHighlightRow = -1;
    int64_t lastClickedRow = 0;
    bool renamePending = false;
    int64_t selectedCount = 0;
    bool editJustEnded = false;
    VSTGUI::CPoint mouseDownPoint;
    int32_t dragEnterButtons = 0;
    CIndexedMenu* contextMenu = nullptr;
    int32_t menuChoice = -1;
    std::string searchText;
    bool ownDrag = false;
    uint32_t clickTicks = 0;
    // The row whose in-place edit opens at `renameAt` (ticks) unless a press comes first.
    int64_t renameRow = -1;
    uint32_t renameAt = 0;

    // Paths of the rows a refresh dropped that were expanded or selected.
    struct KeptRows
    {
        std::set<std::string> expanded;
        std::set<std::string> selected;
        bool active = false;
    };
    KeptRows kept;
    std::atomic<bool> rebuildDue{false};
    std::vector<CFileBrowserNode*> rows;
    bool rowsValid = false;
};
