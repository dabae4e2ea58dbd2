/*
 * Checks the data browser, drag and drop, and the tab view through a real frame fed with simulated
 * input. Rows is the data source: the browser asks it for sizes, drawing and reactions to events,
 * and it logs what it was asked, so the tests can compare cells and order. A point in the frame
 * becomes a row by taking off the browser's position and border and adding the scroll offset.
 * Objects are reference counted, and the live object count must return to its starting value.
 */
#include "printers.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::harness;

// Ten thousand rows of two columns (60 and 40 wide), 10 pixels high; logs what it is asked.
class Rows : public CBaseObject, public IDataBrowser
{
public:
    int32 dbGetNumRows(CDataBrowser*) override { return rows; }
    int32 dbGetNumColumns(CDataBrowser*) override { return 2; }
    // The two columns fill the 100 pixels of width, so an x from 60 up is column 1.
    CCoord dbGetCurrentColumnWidth(int32 index, CDataBrowser*) override { return index == 0 ? 60 : 40; }
    CCoord dbGetRowHeight(CDataBrowser*) override { return 10; }
    void dbDrawHeader(CDrawContext*, const CRect&, int32, int32, CDataBrowser*) override {}
    void dbDrawCell(CDrawContext* context, const CRect& size, int32 row, int32, int32 flags,
                    CDataBrowser*) override
    {
        // Called once for each cell; the set keeps one entry per row whichever of its columns were
        // drawn.
        drawnRows.insert(row);
        // The fill colour makes the selection visible to the tests that read pixels.
        context->setFillColor((flags & kRowSelected) ? kRedCColor : kWhiteCColor);
        context->drawRect(size, kDrawFilled);
    }
    CMouseEventResult dbOnMouseDown(const CPoint& where, const CButtonState&, int32 row, int32 column,
                                    CDataBrowser* browser) override
    {
        log.push_back("down " + std::to_string(row) + " " + std::to_string(column) + " at " +
                      std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        // Selecting from inside the handler is what puts "selected" right after "down" in the log.
        browser->setSelectedRow(row);
        return kMouseEventHandled;
    }
    CMouseEventResult dbOnMouseMoved(const CPoint&, const CButtonState&, int32 row, int32,
                                     CDataBrowser*) override
    {
        log.push_back("moved " + std::to_string(row));
        return kMouseEventHandled;
    }
    CMouseEventResult dbOnMouseUp(const CPoint&, const CButtonState&, int32 row, int32,
                                  CDataBrowser*) override
    {
        log.push_back("up " + std::to_string(row));
        return kMouseEventHandled;
    }
    int32 dbOnKeyDown(VstKeyCode& key, CDataBrowser* browser) override
    {
        // -1 reports the key as not handled, and the frame passes that answer back to its caller.
        if (key.virt != VKEY_DOWN)
            return -1;
        // The second argument asks the browser to scroll the new row into view.
        browser->setSelectedRow(browser->getSelectedRow() + 1, true);
        return 1;
    }
    void dbSelectionChanged(CDataBrowser* browser) override
    {
        log.push_back("selected " + std::to_string(browser->getSelectedRow()));
    }
    void dbCellSetupTextEdit(int32 row, int32 column, CTextEdit* edit, CDataBrowser*) override
    {
        log.push_back("setup " + std::to_string(row) + " " + std::to_string(column));
        edit->setHoriAlign(kLeftText);
    }
    void dbCellTextChanged(int32 row, int32 column, const char* text, CDataBrowser*) override
    {
        log.push_back("text " + std::to_string(row) + " " + std::to_string(column) + " " + text);
    }
    void dbOnDragEnter(CDragContainer*, const CPoint&, int32 row, int32, CDataBrowser*) override
    {
        log.push_back("drag enter " + std::to_string(row));
    }
    void dbOnDragMove(CDragContainer*, const CPoint&, int32 row, int32, CDataBrowser*) override
    {
        log.push_back("drag move " + std::to_string(row));
    }
    bool dbOnDrop(CDragContainer* drag, const CPoint&, int32 row, int32, CDataBrowser*) override
    {
        int32 size = 0, type = 0;
        const void* data = drag->getData(0, size, type);
        log.push_back("drop " + std::to_string(row) + " " + std::to_string(type) + " " +
                      static_cast<const char*>(data));
        return true;
    }

    int32 rows = 10000;
    Log log;
    std::set<int32> drawnRows;
};

class DataBrowserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        liveObjects = CBaseObject::getLiveObjectCount();
        frame = new CFrame(CRect(0, 0, 200, 200), nullptr, nullptr);
        // Created with one reference, which the test keeps so that it can read the log; the
        // browser adds its own.
        rows = new Rows;
        // A frame of 1 around 100 by 100 pixels of rows, exactly ten of them, beside the scroll bar.
        browser = new CDataBrowser(CRect(20, 20, 138, 122), frame, rows, CScrollView::kVerticalScrollbar, 16);
        frame->addView(browser);
    }
    void TearDown() override
    {
        // The frame goes first and takes the browser and its reference to the rows with it. The
        // forget after it gives up the test's own.
        frame->forget();
        rows->forget();
        EXPECT_EQ(CBaseObject::getLiveObjectCount(), liveObjects) << "objects leaked or released twice";
    }

    CFrame* frame = nullptr;
    Rows* rows = nullptr;
    // Its 118 pixels of width are 1 + 100 + 16 + 1 and its height of 102 is 1 + 100 + 1. The first
    // row therefore starts at (21, 21) in the frame, which is where the 21 in the tests' points
    // comes from.
    CDataBrowser* browser = nullptr;
    int32 liveObjects = 0;
};

TEST_F(DataBrowserTest, OnlyTheRowsInViewAreDrawn)
{
    EXPECT_EQ(rows->getNbReference(), 2) << "the browser holds its data source";
    // 10000 rows of 10 pixels.
    EXPECT_EQ(browser->getContainerSize().getHeight(), 100000);
    frame->renderToImage();
    EXPECT_EQ(rows->drawnRows, (std::set<int32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    rows->drawnRows.clear();
    // The view now covers 55 to 155, which cuts through rows 5 and 15, so eleven rows show in a
    // space ten rows high.
    browser->setScrollOffset(CPoint(0, 55));
    frame->idle();
    EXPECT_EQ(*rows->drawnRows.begin(), 5);
    EXPECT_EQ(*rows->drawnRows.rbegin(), 15);
    EXPECT_LE(rows->drawnRows.size(), 11u);
}

TEST_F(DataBrowserTest, MouseEventsReachTheDataSourceWithTheirCellInScrolledCoordinates)
{
    browser->setScrollOffset(CPoint(0, 100));
    // The press is at (65, 5) in the view, which with the offset of 100 is (65, 105): row 10,
    // column 1. The release at 25 + 100 = 125 falls in row 12.
    drag(frame, CPoint(21 + 65, 21 + 5), CPoint(21 + 5, 21 + 25), kLButton, 1);
    EXPECT_EQ(rows->log, (Log{"down 10 1 at 65,105", "selected 10", "moved 12", "up 12"}));
    EXPECT_EQ(browser->getSelectedRow(), 10);
    EXPECT_EQ(frame->getFocusView(), browser);
    // Pixel row 25 is 25 - 21 + 100 = 104 in the content, inside row 10.
    EXPECT_EQ(pixelAfterIdle(frame, 30, 25), kRedCColor) << "the selected row draws selected";
}

TEST_F(DataBrowserTest, KeysGoToTheDataSourceAndTheSelectionIsScrolledIntoView)
{
    frame->setFocusView(browser);
    browser->setSelectedRow(9);
    EXPECT_EQ(key(frame, VKEY_DOWN), 1);
    EXPECT_EQ(browser->getSelectedRow(), 10);
    // Row 10 spans 100 to 110 and the view ended at 100, so scrolling by 10 is just enough to show
    // it.
    EXPECT_EQ(browser->getScrollOffset(), CPoint(0, 10));
    EXPECT_EQ(key(frame, VKEY_UP), -1);
    browser->setSelectedRow(20000);
    EXPECT_EQ(browser->getSelectedRow(), -1) << "a row that does not exist clears the selection";
}

TEST_F(DataBrowserTest, WheelAndScrollBarScrollAndStayInTheExtent)
{
    wheel(frame, CPoint(50, 50), -2);
    EXPECT_EQ(browser->getScrollOffset(), CPoint(0, 2 * CScrollView::kWheelStep));
    // Far more than the two steps scrolled before, so the offset has to stop at 0.
    wheel(frame, CPoint(50, 50), 100);
    EXPECT_EQ(browser->getScrollOffset(), CPoint(0, 0));
    // The scroll bar's track runs the height of the rows; its lower end is the last row.
    CScrollbar* bar = browser->getVerticalScrollbar();
    ASSERT_NE(bar, nullptr);
    const CRect track = bar->getViewSize();
    // The track is given in the browser's coordinates, so 20 is added for its position in the
    // frame. The press is mid-bar and 3 pixels below the top, where the handle rests at offset 0.
    // The release at 500 lies far outside the frame, so the drag must go on there and stop at the
    // end.
    drag(frame, CPoint(20 + track.left + 8, 20 + track.top + 3), CPoint(20 + track.left + 8, 500), kLButton,
         2);
    // The largest offset is the content less one view height, 99900, which leaves the last row at
    // the bottom.
    EXPECT_EQ(browser->getScrollOffset(), CPoint(0, 100000 - 100));
}

TEST_F(DataBrowserTest, TheInPlaceEditReportsItsTextWhenItEnds)
{
    browser->beginTextEdit(3, 0, "Old name");
    CTextEdit* edit = browser->getTextEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(frame->getFocusView(), edit);
    EXPECT_TRUE(edit->isEditing());
    EXPECT_EQ(rows->log, (Log{"setup 3 0"}));
    // The result is "New" alone, so typing replaces the text the edit was opened with.
    typeText(frame, "New");
    key(frame, VKEY_RETURN);
    EXPECT_EQ(browser->getTextEdit(), nullptr);
    EXPECT_EQ(rows->log.back(), "text 3 0 New");
    EXPECT_EQ(frame->getFocusView(), browser) << "the focus returns to the list";

    // A click inside the open edit keeps it open; a click elsewhere ends it with its text.
    browser->beginTextEdit(0, 1, "Cell");
    // This is (65, 5) in the view, inside the cell of row 0, column 1 being edited.
    click(frame, CPoint(21 + 65, 21 + 5));
    ASSERT_NE(browser->getTextEdit(), nullptr);
    // Beyond the browser, which ends at (138, 122), but still inside the frame.
    click(frame, CPoint(180, 180));
    EXPECT_EQ(browser->getTextEdit(), nullptr);
    EXPECT_EQ(rows->log.back(), "text 0 1 Cell");
}

TEST_F(DataBrowserTest, DragsReachTheDataSourceWithTheRowUnderThePointer)
{
    auto* source = new CDropSource("/tmp/a.fxp", 10, CDropSource::kFile);
    // 35 pixels below the first row's top is row 3. One drop gives the source an enter, a move and
    // the drop itself; the 0 in the last line is the type reported for the file.
    EXPECT_TRUE(frame->dropInto(source, CPoint(21 + 5, 21 + 35)));
    source->forget();
    EXPECT_EQ(rows->log, (Log{"drag enter 3", "drag move 3", "drop 3 0 /tmp/a.fxp"}));
}

TEST(DragTest, DoDragGoesThroughTheInstalledHandler)
{
    auto* frame = new CFrame(CRect(0, 0, 10, 10), nullptr, nullptr);
    auto* source = new CDropSource;
    // No handler is installed yet either, so this answer shows that an empty source is noticed
    // first.
    EXPECT_EQ(frame->doDrag(source), kDragError) << "nothing to drag";
    EXPECT_TRUE(source->add("text", 4, CDropSource::kText));
    EXPECT_FALSE(source->add(nullptr, 3, CDropSource::kText));
    EXPECT_EQ(frame->doDrag(source), kDragRefused) << "no handler";
    // Static, so that the lambda can write to it without a capture.
    static CDropSource* seen = nullptr;
    CFrame::setDragHandler(
        [](CFrame*, CDropSource* dragged, const CPoint&, CBitmap*)
        {
            seen = dragged;
            return kDragCopied;
        });
    EXPECT_EQ(frame->doDrag(source, CPoint(-3, -4)), kDragCopied);
    EXPECT_EQ(seen, source);
    // The handler is shared by the frames, so leaving it installed would carry over into later
    // tests.
    CFrame::setDragHandler(nullptr);
    const void* buffer = nullptr;
    // Starts as a type other than the expected one, so the check below proves that getEntry wrote
    // it.
    CDropSource::Type type = CDropSource::kBinary;
    EXPECT_EQ(source->getEntry(0, buffer, type), 4);
    EXPECT_EQ(type, CDropSource::kText);
    // The null entry refused above was not added, so there is no second one.
    EXPECT_EQ(source->getEntry(1, buffer, type), -1);
    source->forget();
    frame->forget();
}

TEST(TabViewTest, ShowsOneTabAtATime)
{
    const int32 live = CBaseObject::getLiveObjectCount();
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* tabs = new CTabView(CRect(0, 0, 100, 100), frame, nullptr, nullptr, CTabView::kPositionTop);
    frame->addView(tabs);
    // The size given here does not matter: the tab view stretches the page to its own area, as
    // checked below.
    auto* first = new CViewContainer(CRect(0, 0, 1, 1));
    first->setBackgroundColor(kRedCColor);
    auto* second = new CViewContainer(CRect(0, 0, 1, 1));
    second->setBackgroundColor(kBlueCColor);
    tabs->addTab(first, "one");
    tabs->addTab(second, "two");
    // The first tab added is selected without being asked for, and adding a second does not change
    // that.
    EXPECT_EQ(tabs->getCurrentSelectedTabIndex(), 0);
    EXPECT_EQ(first->getViewSize(), CRect(0, 0, 100, 100)) << "without a tab picture the tabs take no room";
    EXPECT_EQ(pixelAfterIdle(frame, 50, 50), kRedCColor);
    EXPECT_TRUE(tabs->selectTab(1));
    // With two tabs the last index is 1. The refused call leaves the second tab showing, as the
    // blue pixel confirms.
    EXPECT_FALSE(tabs->selectTab(2));
    EXPECT_EQ(pixelAfterIdle(frame, 50, 50), kBlueCColor);
    EXPECT_FALSE(first->isAttached());
    EXPECT_TRUE(tabs->removeTab(second));
    // Removing the tab on show falls back to the one that remains.
    EXPECT_EQ(tabs->getCurrentSelectedTabIndex(), 0);
    frame->forget();
    // The test never forgets the tabs or their pages, so a matching count proves that the frame
    // released them.
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), live);
}
} // namespace
