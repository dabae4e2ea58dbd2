/*
 * Shows a table whose contents, sizes and reactions come from an IDataBrowser. The browser owns
 * the layout and the selection, while one child view paints the cells and passes on mouse and drag
 * events, and an optional second one paints the titles. recalculateLayout caches the row count and
 * sizes the children, so it has to run again whenever the data source's rows or columns change. An
 * in-place edit starts in beginTextEdit and ends in notify, when the edit loses the focus.
 */
#include "cdatabrowser.h"

#include "cdrawcontext.h"
#include "cframe.h"
#include "ctextedit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace VSTGUI
{
// The rows of a data browser: a view as large as the whole list inside the scrolled extent.
class CDataBrowserView : public CView
{
public:
    explicit CDataBrowserView(CDataBrowser* browser) : CView(CRect()), browser(browser) {}

    void drawRect(CDrawContext* context, const CRect& updateRect) override
    {
        IDataBrowser* db = browser->db;
        const int32 rows = browser->rowCount;
        const CCoord rowHeight = db->dbGetRowHeight(browser);
        const int32 columns = db->dbGetNumColumns(browser);
        if (rowHeight > 0 && rows > 0 && columns > 0)
        {
            // last is exclusive. With rows 20 high and the view at 0, an update from 45 to 85
            // gives first 2 and last 5, so rows 2 to 4 are drawn.
            const int32 first = std::clamp(int32((updateRect.top - size.top) / rowHeight), 0, rows - 1);
            const int32 last =
                std::clamp(int32(std::ceil((updateRect.bottom - size.top) / rowHeight)), 0, rows);
            for (int32 row = first; row < last; ++row)
                for (int32 column = 0; column < columns; ++column)
                {
                    CRect cell = browser->getCellBounds(row, column);
                    // The row range limits drawing vertically only; columns outside the update are
                    // dropped here.
                    if (!cell.rectOverlap(updateRect))
                        continue;
                    const int32 flags = row == browser->selectedRow ? IDataBrowser::kRowSelected : 0;
                    // The clip keeps the data source from painting over neighbouring cells.
                    context->pushClipRect(cell);
                    db->dbDrawCell(context, cell, row, column, flags, browser);
                    context->popClipRect();
                }
            CCoord lineWidth = 1;
            CColor lineColor = kBlackCColor;
            // The data source may replace the width and colour set above; when it answers false no
            // lines are drawn, whatever the style says.
            if (db->dbGetLineWidthAndColor(lineWidth, lineColor, browser) &&
                (browser->getStyle() & (CDataBrowser::kDrawRowLines | CDataBrowser::kDrawColumnLines)))
            {
                context->setLineWidth(lineWidth);
                context->setFrameColor(lineColor);
                if (browser->getStyle() & CDataBrowser::kDrawRowLines)
                    for (int32 row = first; row < last; ++row)
                    {
                        // The line takes the last pixel inside the row: row 0 with a height of 20
                        // gets it at 19.
                        const CCoord y = size.top + (row + 1) * rowHeight - 1;
                        context->drawLine(CPoint(size.left, y), CPoint(size.right - 1, y));
                    }
                if (browser->getStyle() & CDataBrowser::kDrawColumnLines)
                {
                    CCoord x = size.left;
                    // Lines only separate columns, so the last column gets none. They run the
                    // height of the update area and so go on below the last row.
                    for (int32 column = 0; column < columns - 1; ++column)
                    {
                        x += db->dbGetCurrentColumnWidth(column, browser);
                        context->drawLine(CPoint(x - 1, updateRect.top),
                                          CPoint(x - 1, updateRect.bottom - 1));
                    }
                }
            }
        }
        setDirty(false);
    }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        int32 row = -1, column = -1;
        // A press beside the cells is left unhandled, whereas moves and releases are passed on
        // with row and column -1.
        if (!browser->getCell(where, row, column))
            return kMouseEventNotHandled;
        return browser->db->dbOnMouseDown(where, buttons, row, column, browser);
    }

    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override
    {
        int32 row = -1, column = -1;
        // The result is ignored on purpose: getCell leaves both at -1 off the cells, and the data
        // source still hears of the move, for instance when a drag leaves the list.
        browser->getCell(where, row, column);
        return browser->db->dbOnMouseMoved(where, buttons, row, column, browser);
    }

    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override
    {
        int32 row = -1, column = -1;
        browser->getCell(where, row, column);
        return browser->db->dbOnMouseUp(where, buttons, row, column, browser);
    }

    void onDragEnter(CDragContainer* drag, const CPoint& where) override
    {
        int32 row = -1, column = -1;
        browser->getCell(where, row, column);
        browser->db->dbOnDragEnter(drag, where, row, column, browser);
    }

    void onDragMove(CDragContainer* drag, const CPoint& where) override
    {
        int32 row = -1, column = -1;
        browser->getCell(where, row, column);
        browser->db->dbOnDragMove(drag, where, row, column, browser);
    }

    void onDragLeave(CDragContainer* drag, const CPoint& where) override
    {
        int32 row = -1, column = -1;
        browser->getCell(where, row, column);
        browser->db->dbOnDragLeave(drag, where, row, column, browser);
    }

    bool onDrop(CDragContainer* drag, const CPoint& where) override
    {
        int32 row = -1, column = -1;
        browser->getCell(where, row, column);
        return browser->db->dbOnDrop(drag, where, row, column, browser);
    }

    CLASS_METHODS_NOCOPY(CDataBrowserView, CView)
    CBaseObject* newCopy() const override { return nullptr; }

    // A plain back pointer without a reference, since the browser holds this view as a child and
    // counting both ways would keep the two alive for good.
    CDataBrowser* browser;
};

// The column titles above the rows, drawn by the data source; it scrolls sideways with them.
class CDataBrowserHeader : public CView
{
public:
    explicit CDataBrowserHeader(CDataBrowser* browser) : CView(CRect()), browser(browser) {}

    void drawRect(CDrawContext* context, const CRect&) override
    {
        IDataBrowser* db = browser->db;
        // The header view itself stays put and only its drawing shifts. Scrolled by 30, a first
        // column 100 wide runs from 30 left of the header's edge to 70 right of it.
        CCoord x = size.left - browser->getScrollOffset().x;
        for (int32 column = 0; column < db->dbGetNumColumns(browser); ++column)
        {
            const CCoord width = db->dbGetCurrentColumnWidth(column, browser);
            const CRect cell(x, size.top, x + width, size.bottom);
            context->pushClipRect(cell);
            db->dbDrawHeader(context, cell, column, 0, browser);
            context->popClipRect();
            x += width;
        }
        setDirty(false);
    }

    CLASS_METHODS_NOCOPY(CDataBrowserHeader, CView)
    CBaseObject* newCopy() const override { return nullptr; }

    CDataBrowser* browser;
};

//------------------------------------------------------------------------------------------------

CDataBrowser::CDataBrowser(const CRect& size, CFrame* frame, IDataBrowser* dataSource, int32 style,
                           CCoord scrollbarWidth, CBitmap* background)
    : CScrollView(size, CRect(0, 0, size.getWidth(), size.getHeight()), frame, style, scrollbarWidth,
                  background),
      db(dataSource)
{
    // IDataBrowser has no reference counting of its own, so the cast finds out whether the object
    // has; the destructor repeats the same test to balance it.
    if (auto* object = dynamic_cast<CBaseObject*>(db))
        object->remember();
    setWantsFocus(true);
    rowsView = new CDataBrowserView(this);
    container->addView(rowsView);
    if (style & kDrawHeader)
    {
        header = new CDataBrowserHeader(this);
        // The qualified call makes the header a child of the browser itself, beside the scrolled
        // container, so that it does not scroll vertically with the rows.
        CViewContainer::addView(header, nullptr);
    }
    // Has to come last, as it sizes the views created above.
    recalculateLayout();
}

CDataBrowser::~CDataBrowser()
{
    // The child views reach the data source through the browser, so they go before its reference
    // is dropped.
    CViewContainer::removeAll(true);
    if (auto* object = dynamic_cast<CBaseObject*>(db))
        object->forget();
}

bool CDataBrowser::attached(CView* parent)
{
    if (!CScrollView::attached(parent))
        return false;
    // Told only after the base class has attached, and in removed before it detaches, so the
    // browser is attached during both calls.
    if (db)
        db->dbAttached(this);
    return true;
}

bool CDataBrowser::removed(CView* parent)
{
    if (!isAttached())
        return false;
    if (db)
        db->dbRemoved(this);
    return CScrollView::removed(parent);
}

CCoord CDataBrowser::rowsWidth()
{
    CCoord width = 0;
    // A negative width counts as 0 here, and without a data source the sum stays 0.
    for (int32 column = 0; db && column < db->dbGetNumColumns(this); ++column)
        width += std::max<CCoord>(0, db->dbGetCurrentColumnWidth(column, this));
    return width;
}

void CDataBrowser::recalculateLayout(bool rememberSelection)
{
    if (!db)
        return;
    rowCount = std::max<int32>(0, db->dbGetNumRows(this));
    const CCoord rowHeight = std::max<CCoord>(0, db->dbGetRowHeight(this));
    if (header)
    {
        // The header takes the top of the view; the scrolled rows sit below it.
        const CCoord headerHeight = std::max<CCoord>(0, db->dbGetHeaderHeight(this));
        // The steps below lower the container's top by the header height. The parts are laid out
        // afresh first, or repeated calls would take that height off again each time.
        layoutParts();
        CRect visible = container->getViewSize();
        header->setViewSize(CRect(visible.left, visible.top, visible.right, visible.top + headerHeight),
                            false);
        header->setMouseableArea(header->getViewSize());
        // A header taller than the area leaves the rows an empty strip at the bottom edge instead
        // of an inverted rectangle.
        visible.top = std::min(visible.bottom, visible.top + headerHeight);
        container->setViewSize(visible, false);
        container->setMouseableArea(visible);
        if (vsb)
        {
            // The vertical scrollbar starts below the header too, level with the rows it scrolls.
            CRect r = vsb->getViewSize();
            r.top = visible.top;
            vsb->setViewSize(r, false);
            vsb->setMouseableArea(r);
        }
    }
    const CRect visible = container->getViewSize();
    // The rows view fills at least the visible area, so events below the last row still reach it:
    // 5 rows of 20 in an area 300 high make it 300 high, not 100.
    const CRect rows(0, 0, std::max(rowsWidth(), visible.getWidth()),
                     std::max(rowCount * rowHeight, visible.getHeight()));
    rowsView->setViewSize(rows, false);
    rowsView->setMouseableArea(rows);
    setContainerSize(rows, false);
    // The selection stays while its row exists, whether or not the caller asked to keep it:
    // the data source decides what a new layout means for it.
    (void)rememberSelection;
    // Cleared without a call to dbSelectionChanged, unlike a change through setSelectedRow.
    if (selectedRow >= rowCount)
        selectedRow = -1;
    invalid();
}

CRect CDataBrowser::getCellBounds(int32 row, int32 column)
{
    if (!db || row < 0 || row >= rowCount || column < 0 || column >= db->dbGetNumColumns(this))
        return CRect();
    const CCoord rowHeight = db->dbGetRowHeight(this);
    CCoord left = 0;
    for (int32 i = 0; i < column; ++i)
        left += db->dbGetCurrentColumnWidth(i, this);
    // With columns 50 and 80 wide and rows 20 high, row 2, column 1 spans 50 to 130 across and 40
    // to 60 down.
    return CRect(left, row * rowHeight, left + db->dbGetCurrentColumnWidth(column, this),
                 (row + 1) * rowHeight);
}

bool CDataBrowser::getCell(const CPoint& where, int32& row, int32& column)
{
    // Set first, so that each failing exit below leaves -1 in both.
    row = column = -1;
    const CCoord rowHeight = db ? db->dbGetRowHeight(this) : 0;
    // Negative points are refused here because the cast below rounds towards zero: -5 / 20 would
    // become row 0. A height of 0 would divide by zero.
    if (rowHeight <= 0 || where.y < 0 || where.x < 0)
        return false;
    const int32 r = int32(where.y / rowHeight);
    if (r >= rowCount)
        return false;
    CCoord left = 0;
    for (int32 c = 0; c < db->dbGetNumColumns(this); ++c)
    {
        const CCoord width = db->dbGetCurrentColumnWidth(c, this);
        // The right edge is exclusive, so with a first column 50 wide an x of 50 falls in column
        // 1. A column of width 0 is never hit.
        if (where.x < left + width)
        {
            row = r;
            column = c;
            return true;
        }
        left += width;
    }
    return false;
}

void CDataBrowser::invalidateRow(int32 row)
{
    // Row -1 ends here too, which lets setSelectedRow pass the old and new selection without
    // checking them.
    if (!db || row < 0 || row >= rowCount)
        return;
    const CCoord rowHeight = db->dbGetRowHeight(this);
    rowsView->invalidRect(CRect(0, row * rowHeight, rowsView->getWidth(), (row + 1) * rowHeight));
}

void CDataBrowser::makeRowVisible(int32 row)
{
    if (!db || row < 0 || row >= rowCount)
        return;
    const CCoord rowHeight = db->dbGetRowHeight(this);
    const CRect visible = getVisibleClientRect();
    // The rectangle takes its left and right from what is visible now, so the scroll is vertical
    // only.
    makeRectVisible(CRect(visible.left, row * rowHeight, visible.right, (row + 1) * rowHeight));
}

void CDataBrowser::setSelectedRow(int32 row, bool makeVisible)
{
    if (row < -1 || row >= rowCount)
        row = -1;
    if (row != selectedRow)
    {
        // Both rows are repainted, the old one to lose its highlight and the new one to gain it.
        // selectedRow is set before the data source is called, so getSelectedRow already answers
        // the new row there.
        invalidateRow(selectedRow);
        selectedRow = row;
        invalidateRow(selectedRow);
        if (db)
            db->dbSelectionChanged(this);
    }
    if (makeVisible)
        makeRowVisible(row);
}

void CDataBrowser::beginTextEdit(int32 row, int32 column, const char* text)
{
    // The bounds are empty for a missing cell and also without a data source, so db is not null
    // past this check.
    const CRect cell = getCellBounds(row, column);
    if (cell.isEmpty())
        return;
    // Taking the focus from an open edit ends it through notify, which reads editRow and
    // editColumn; this has to happen before they are overwritten below.
    if (textEdit)
        getFrame() ? getFrame()->setFocusView(nullptr) : textEdit->looseFocus();
    makeRectVisible(cell);
    editRow = row;
    editColumn = column;
    auto* edit = new CTextEdit(cell, nullptr, -1, text);
    edit->setBackColor(kWhiteCColor);
    edit->setFontColor(kBlackCColor);
    edit->setFrameColor(kBlackCColor);
    edit->setHoriAlign(kLeftText);
    // The data source adjusts the edit before it is added and focused, so the user first sees it
    // as adjusted.
    db->dbCellSetupTextEdit(row, column, edit, this);
    textEdit = edit;
    container->addView(edit);
    if (CFrame* owner = getFrame())
        owner->setFocusView(edit);
    else
        edit->takeFocus();
}

CMessageResult CDataBrowser::notify(CBaseObject* sender, const char* message)
{
    if (message && std::strcmp(message, CTextEdit::kMsgLooseFocus) == 0 && sender == textEdit && textEdit)
    {
        CTextEdit* edit = textEdit;
        // The fields are cleared before anything else is called. A second focus message during the
        // removal then no longer matches, and dbCellTextChanged may open a new edit without it
        // being overwritten here.
        textEdit = nullptr;
        const std::string text = edit->getText();
        const int32 row = editRow, column = editColumn;
        editRow = editColumn = -1;
        // Released after this message returns: the edit is still inside its own call.
        edit->remember();
        container->removeView(edit, true);
        if (db)
            db->dbCellTextChanged(row, column, text.c_str(), this);
        // The browser takes the focus back only if nothing else has it, such as a view the user
        // clicked or an edit opened by the data source just now.
        if (CFrame* owner = getFrame(); owner && !owner->getFocusView())
            owner->setFocusView(this);
        edit->forget();
        return kMessageNotified;
    }
    return CScrollView::notify(sender, message);
}

int32 CDataBrowser::onKeyDown(VstKeyCode& keyCode)
{
    // While an edit is open it gets the keys, and the data source sees none of them.
    if (textEdit)
        return textEdit->onKeyDown(keyCode);
    return db ? db->dbOnKeyDown(keyCode, this) : -1;
}
} // namespace VSTGUI
