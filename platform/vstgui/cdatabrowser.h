#pragma once

#include "cscrollview.h"

namespace VSTGUI
{
class CDataBrowser;
class CTextEdit;

// The data source and delegate of a data browser: it gives the rows and columns, draws the
// cells and takes the mouse, keys and drags. Points are in the rows' coordinates (the whole
// list's, not the visible part's).
class IDataBrowser
{
public:
    enum CellFlags : int32
    {
        kRowSelected = 1 << 1,
    };

    virtual ~IDataBrowser() = default;

    virtual int32 dbGetNumRows(CDataBrowser* browser) = 0;
    virtual int32 dbGetNumColumns(CDataBrowser* browser) = 0;
    virtual bool dbGetColumnDescription(int32 index, CCoord& minWidth, CCoord& maxWidth,
                                        CDataBrowser* browser)
    {
        (void)index, (void)minWidth, (void)maxWidth, (void)browser;
        return false;
    }
    virtual CCoord dbGetCurrentColumnWidth(int32 index, CDataBrowser* browser) = 0;
    virtual void dbSetCurrentColumnWidth(int32 index, const CCoord& width, CDataBrowser* browser)
    {
        (void)index, (void)width, (void)browser;
    }
    virtual CCoord dbGetRowHeight(CDataBrowser* browser) = 0;
    virtual CCoord dbGetHeaderHeight(CDataBrowser* browser) { return dbGetRowHeight(browser); }
    virtual bool dbGetLineWidthAndColor(CCoord& width, CColor& color, CDataBrowser* browser)
    {
        (void)width, (void)color, (void)browser;
        return false;
    }
    virtual void dbDrawHeader(CDrawContext* context, const CRect& size, int32 column, int32 flags,
                              CDataBrowser* browser) = 0;
    virtual void dbDrawCell(CDrawContext* context, const CRect& size, int32 row, int32 column, int32 flags,
                            CDataBrowser* browser) = 0;

    virtual CMouseEventResult dbOnMouseDown(const CPoint& where, const CButtonState& buttons, int32 row,
                                            int32 column, CDataBrowser* browser) = 0;
    virtual CMouseEventResult dbOnMouseMoved(const CPoint& where, const CButtonState& buttons, int32 row,
                                             int32 column, CDataBrowser* browser) = 0;
    virtual CMouseEventResult dbOnMouseUp(const CPoint& where, const CButtonState& buttons, int32 row,
                                          int32 column, CDataBrowser* browser) = 0;
    // 1 when the key was used, -1 otherwise.
    virtual int32 dbOnKeyDown(VstKeyCode& key, CDataBrowser* browser)
    {
        (void)key, (void)browser;
        return -1;
    }

    virtual void dbSelectionChanged(CDataBrowser* browser) { (void)browser; }
    // The text of an in-place edit as it ended, committed or not.
    virtual void dbCellTextChanged(int32 row, int32 column, const char* newText, CDataBrowser* browser)
    {
        (void)row, (void)column, (void)newText, (void)browser;
    }
    virtual void dbCellSetupTextEdit(int32 row, int32 column, CTextEdit* textEdit, CDataBrowser* browser)
    {
        (void)row, (void)column, (void)textEdit, (void)browser;
    }
    virtual void dbAttached(CDataBrowser* browser) { (void)browser; }
    virtual void dbRemoved(CDataBrowser* browser) { (void)browser; }

    // Row and column -1 where the point is on no cell.
    virtual void dbOnDragEnter(CDragContainer* drag, const CPoint& where, int32 row, int32 column,
                               CDataBrowser* browser)
    {
        (void)drag, (void)where, (void)row, (void)column, (void)browser;
    }
    virtual void dbOnDragMove(CDragContainer* drag, const CPoint& where, int32 row, int32 column,
                              CDataBrowser* browser)
    {
        (void)drag, (void)where, (void)row, (void)column, (void)browser;
    }
    virtual void dbOnDragLeave(CDragContainer* drag, const CPoint& where, int32 row, int32 column,
                               CDataBrowser* browser)
    {
        (void)drag, (void)where, (void)row, (void)column, (void)browser;
    }
    virtual bool dbOnDrop(CDragContainer* drag, const CPoint& where, int32 row, int32 column,
                          CDataBrowser* browser)
    {
        (void)drag, (void)where, (void)row, (void)column, (void)browser;
        return false;
    }
};

// A scrolling list of rows and columns laid out from its data source, which draws each cell
// and takes the events. Only the rows in view are drawn. When the data source is also a
// CBaseObject the browser holds a reference to it.
class CDataBrowser : public CScrollView
{
public:
    enum Style : int32
    {
        kDrawRowLines = 1 << 4,
        kDrawColumnLines = 1 << 5,
        kDrawHeader = 1 << 6,
    };

    CDataBrowser(const CRect& size, CFrame* frame, IDataBrowser* dataSource, int32 style = 0,
                 CCoord scrollbarWidth = 16, CBitmap* background = nullptr);
    ~CDataBrowser() override;

    IDataBrowser* getDataSource() const { return db; }
    // Reads rows, columns and heights again; the selection stays unless it no longer exists.
    virtual void recalculateLayout(bool rememberSelection = false);
    virtual void invalidateRow(int32 row);
    virtual void makeRowVisible(int32 row);
    // -1 clears the selection.
    virtual void setSelectedRow(int32 row, bool makeVisible = false);
    int32 getSelectedRow() const { return selectedRow; }
    // In the rows' coordinates; empty for a row or column that does not exist.
    CRect getCellBounds(int32 row, int32 column);
    // The row and column at a point in the rows' coordinates; false on no cell.
    bool getCell(const CPoint& where, int32& row, int32& column);
    // Opens a text edit over the cell with the text; the data source adjusts it first and
    // hears the text when it ends.
    virtual void beginTextEdit(int32 row, int32 column, const char* text);
    CTextEdit* getTextEdit() const { return textEdit; }

    int32 onKeyDown(VstKeyCode& keyCode) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;

    CLASS_METHODS_NOCOPY(CDataBrowser, CScrollView)

protected:
    friend class CDataBrowserView;
    friend class CDataBrowserHeader;
    CCoord rowsWidth();

    IDataBrowser* db;
    class CDataBrowserView* rowsView = nullptr;
    class CDataBrowserHeader* header = nullptr;
    CTextEdit* textEdit = nullptr;
    int32 selectedRow = -1;
    int32 rowCount = 0;
    int32 editRow = -1;
    int32 editColumn = -1;
};
} // namespace VSTGUI
