// The browsers of the layout.
#include "ceditor.h"

#include "cbitmapfont.h"
#include "cbrowser.h"
#include "cfilebrowser.h"
#include "cfilebrowsercontroller.h"
#include "folderscanthread.h"
#include "plugin.h"
#include "viewattributes.h"
#include "viewtypes.h"
#include "xmlhelpers.h"

#include <algorithm>
#include <vector>

namespace
{
// The scroll bars along the bottom and right edges, as thick as the layout says.
void placeScrollbars(VSTGUI::CScrollView* view, double thickness)
{
    // Bar positions are relative to the scroll view, hence the zero origin. For a view of 200 by
    // 100 and a thickness of 16, the horizontal bar is (0, 84, 200, 100) and the vertical one
    // (184, 0, 200, 100). Either bar may be absent.
    const VSTGUI::CRect size = view->getViewSize();
    const double width = size.getWidth();
    const double height = size.getHeight();
    if (VSTGUI::CScrollbar* bar = view->getHorizontalScrollbar())
        bar->setViewSize(VSTGUI::CRect(0, height - thickness, width, height));
    if (VSTGUI::CScrollbar* bar = view->getVerticalScrollbar())
        bar->setViewSize(VSTGUI::CRect(width - thickness, 0, width, height));
}

// Null for no bitmap and for one that is not a bitmap font, so the caller need not check the type.
CBitmapFont* asFont(VSTGUI::CBitmap* bitmap)
{
    return bitmap && bitmap->isTypeOf("CBitmapFont") ? static_cast<CBitmapFont*>(bitmap) : nullptr;
}
} // namespace

CEditor::CView* CEditor::createBrowserView(int64_t type, ezxml_t element, ViewAttributes& attributes,
                                           VSTGUI::CControlListener* listener)
{
    if (type == kBrowserView)
        return new CBrowser(attributes.size, listener, long(attributes.tag), attributes.background);
    // createView reports a null result as an element that was not built.
    if (type != kFileBrowserView)
        return nullptr;
    PlugIn* plugIn = getPlugIn();
    FolderScanThread* thread = plugIn ? plugIn->getFolderScanThread() : nullptr;
    // The browser's constructor needs the controller, so the controller is made first without a
    // parent and gets it through setParent once the browser exists.
    auto* controller = new CFileBrowserController(nullptr, thread);
    controller->setBackColor(attributes.backColour);
    // Falls back to the normal background, which leaves the rows alike.
    controller->setAlternateBackColor(readColour(element, "AlternateBackColor", attributes.backColour));
    controller->setFontColor(attributes.textColour);
    controller->setSelectedFrameColor(readColour(element, "SelectedFrameColor", VSTGUI::kWhiteCColor));
    controller->setSelectedFillColor(readColour(element, "SelectedFillColor", VSTGUI::kWhiteCColor));
    controller->setDragHighlightColor(readColour(element, "DragHighlightColor", VSTGUI::kWhiteCColor));
    controller->dbSetRowHeight(std::clamp<int64_t>(readNumber<int64_t>(element, "RowHeight", 16), 1, 1000));
    controller->setDisclosureNormalBitmap(XMLGetBitmapProp(element, "DisclosureNormal"));
    controller->setDisclosureClickedBitmap(XMLGetBitmapProp(element, "DisclosureClicked"));
    controller->setNormalFont(attributes.bitmapFont);
    controller->setSelectedFont(asFont(XMLGetBitmapProp(element, "SelectedFont")));

    // Columns: each Column element sets the one its Index names, else the next; what it leaves
    // out is the previous column's.
    const int64_t count = std::clamp<int64_t>(readNumber<int64_t>(element, "ColumnCount", 1), 1, 64);
    // Sized by the clamped count, so the document cannot ask for more than 64 columns or fewer
    // than one. These values stay for columns that no element describes.
    std::vector<double> widths(size_t(count), 100);
    std::vector<CAbsRect> indents(static_cast<size_t>(count));
    std::vector<int64_t> styles(size_t(count), 0);
    double width = 100;
    CAbsRect indent;
    int64_t style = 0;
    // One before the first, so that a Column without Index starts at 0.
    int64_t index = -1;
    for (ezxml_t column = ezxml_child(element, "Column"); column; column = ezxml_next(column))
    {
        // Without Index the column follows the previous one: none, 3, none gives columns 0, 3 and
        // 4.
        index = readNumber<int64_t>(column, "Index", index + 1);
        width = readNumber<double>(column, "Width", width);
        if (present(column, "Indent") && !XMLGetAbsRectProp(column, "Indent", indent))
            unreadable(column, "Indent");
        if (present(column, "String"))
            style = getStyle(readText(column, "String"));
        // Tested after the reads, so a column outside the range is not stored but still hands its
        // width, indent and style on to the next.
        if (index < 0 || index >= count)
            continue;
        widths[size_t(index)] = width >= 0 ? width : 0;
        indents[size_t(index)] = indent;
        styles[size_t(index)] = style;
    }
    // The count is set before the loop addresses columns by number.
    controller->dbSetNumColumns(int32_t(count));
    for (int32_t c = 0; c < int32_t(count); ++c)
    {
        controller->dbSetCurrentColumnWidth(c, widths[size_t(c)], nullptr);
        controller->dbSetCurrentColumnIndent(c, indents[size_t(c)]);
        controller->dbSetCurrentColumnStyle(c, styles[size_t(c)]);
    }
    controller->setLineColor(readColour(element, "FrameColor", VSTGUI::kBlackCColor));

    // The style text is read again with the browser keywords, because attributes.style holds the
    // bits of the general table.
    auto* browser = new CFileBrowser(attributes.size, frame, controller,
                                     getBrowserStyle(attributes.styleText), 16, attributes.background);
    browser->setBackgroundColor(attributes.backColour);
    controller->setParent(browser);
    if (plugIn)
        controller->addListener(plugIn);
    const double thickness = readNumber<double>(element, "ScrollbarSize", 16);
    // A thickness of zero or less is replaced by 16.
    placeScrollbars(browser, thickness > 0 ? thickness : 16);
    colourScrollbars(browser, element);
    // The browser holds the controller now.
    controller->forget();

    // The scan is started only if it is neither running nor done; otherwise the nodes are rebuilt
    // at once. Without a thread neither happens.
    if (thread)
    {
        if (thread->isRunning() || thread->hasBeenExecuted())
            controller->rebuildNodes();
        else
            thread->run();
    }
    return browser;
}
