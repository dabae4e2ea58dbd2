// The library: the search field, the program table and the file browser side by side.
#include "layout.h"

namespace
{
// Must stay below kPanelTitle, since the field is centred in the title's band: 18 in 30 leaves 6
// pixels above and below.
constexpr int kSearchHeight = 18;
// Four of these make the table 512 wide. The browser gets what remains of the room, so widening a
// column narrows the browser by four times as much.
constexpr int kProgramColumnWidth = 128;
// The room the library panel's title keeps left of the search field, which stands in the title's band.
constexpr int kLibraryTitleWidth = 72;

} // namespace

// The search field, the program table and the file browser side by side in one container:
// the search reaches every list beside it. The lists fill the room; the search field and
// the filter stand above them, level with the panel's title.
void writeLibrary(Writer& out, int x, int y, int w, int h)
{
    const int tableWidth = 4 * kProgramColumnWidth;
    const int listsTop = y;
    const int listsHeight = kProgramRows * kProgramRowHeight;
    // y cancels out, so this compares 32 rows of 14 pixels, 448, with the height of the room. The
    // library panel reserves exactly that product, so the check holds with nothing to spare.
    check(listsTop + listsHeight <= y + h, "Program List", "has no room for its rows");
    // The title's band lies above the room, so this goes up from y: y - 30 + 6 puts the field at y
    // - 24, and it ends at y - 6.
    const int searchTop = y - kPanelTitle + (kPanelTitle - kSearchHeight) / 2;
    const int browserLeft = x + tableWidth + kRowGap;
    const int browserWidth = x + w - browserLeft;
    // The room is 754 wide on the library page: less the table's 512 and the gap of 8, the browser
    // has 234. A wider table or settings column is caught here before the browser becomes too
    // narrow.
    check(browserWidth >= 200, "Internal/Search Edit", "leaves no room for the file browser");

    const Art& recent = art("search_recent");
    const Art& clear = art("search_clear");
    // The results are dropped on purpose. These two bitmaps are named as plain strings in the
    // attributes below, and looking them up makes a missing one fail the layout.
    art("search_recent_clicked");
    art("search_field");
    constexpr int searchWidth = 320;
    // Opened as not empty, so it stays open around the menu, the edit field and the clear button
    // until the last close of this group. The rectangles of those three start from the container's
    // corner, not the panel's.
    out.open("CSearchFieldContainer",
             {{"Size", rect(x + kLibraryTitleWidth, searchTop, searchWidth, kSearchHeight)}, {"Background", "search_field"}},
             false);
    auto menu = bound("Internal/Search Recent", rect(0, 0, recent.width, recent.height));
    menu.push_back({"Background", "search_recent"});
    menu.push_back({"Clicked", "search_recent_clicked"});
    // The magnifier says what it is; the recent searches show when it opens.
    menu.push_back({"Style", "NoText"});
    out.open("CSearchRecentMenu", menu, true);
    // The field takes what the two bitmaps leave of the 320 pixels. The 4 taken off are the 2
    // between the field and the clear button and the 2 between that button and the right edge.
    auto edit = bound("Internal/Search Edit", rect(recent.width, 0, searchWidth - recent.width - clear.width - 4,
                                                    kSearchHeight));
    edit.push_back({"Align", "Left Middle"});
    out.open("CSearchEdit", edit, false);
    fontChild(out, "kNormalFontSmall", kTitleColour);
    out.close();
    // The height is that of one frame, not of the whole bitmap, both for centring the button and
    // for its size.
    auto button = bound("Internal/Search Clear", rect(searchWidth - clear.width - 2, (kSearchHeight - frameHeight("search_clear")) / 2,
                                                       clear.width, frameHeight("search_clear")));
    button.push_back({"Background", "search_clear"});
    out.open("CSearchClearButton", button, true);
    out.close();

    auto table = bound("Program List", rect(x, listsTop, tableWidth, listsHeight));
    // RowCount follows kProgramRows, which also sets the table's height, but ColCount is a literal
    // that has to agree with the factor 4 in tableWidth.
    for (const std::pair<std::string, std::string>& attribute :
         std::vector<std::pair<std::string, std::string>>{{"PostfixParameter", "Program Category List"},
                                                          {"RowCount", std::to_string(kProgramRows)},
                                                          {"ColCount", "4"},
                                                          {"FirstIndex", "0"},
                                                          {"Style", "ColLines"},
                                                          {"Transparent", "false"},
                                                          {"BackColor", "20,22,26,255"},
                                                          {"AlternateBackColor", "30,33,39,255"},
                                                          {"SelectedFrameColor", accentColour("blue", 255)},
                                                          {"SelectedFillColor", accentColour("blue", 110)},
                                                          {"DragHighlightColor", accentColour("blue", 200)},
                                                          {"ForeColor", kTitleColour},
                                                          {"PrefixWidth", "22"},
                                                          {"EntryInset", "3 0 2 0"},
                                                          {"EntryLength", "23"}})
        table.push_back(attribute);
    // This name is passed as an attribute's value and does not go through bound(), so it is looked
    // up here; otherwise a renamed parameter would leave the table pointing at nothing.
    check(bind("Program Category List").row != nullptr, "Program Category List", "is no parameter");
    out.open("CProgramTable", table, false);
    fontChild(out, "kNormalFontSmall", kTitleColour);
    out.close();

    // The filter by file kind, over the browser it binds itself to.
    constexpr int filterWidth = 120;
    // At 20 pixels the menu is 2 taller than the search field, so it starts 1 higher to share its
    // centre line. It ends at the right edge of the room.
    out.open("CFileBrowserFilterMenu",
             {{"Size", rect(x + w - filterWidth, searchTop - 1, filterWidth, kFieldHeight)},
              {"Background", "field"},
              {"Style", "MultipleCheck"},
              {"Align", "Center"}},
             false);
    fontChild(out, "kNormalFontSmall", kTitleColour);
    out.close();
    // The caption takes the browser's width less the filter and a gap of 8: 234 - 120 - 8 leaves
    // 106.
    label(out, browserLeft, searchTop + 2, x + w - filterWidth - browserLeft - 8, kCaptionHeight, "FILES", "kNormalFontSmall",
          kCaptionColour, "Left");

    art("disclosure");
    art("disclosure_clicked");
    out.open("CFileBrowser",
             {{"Size", rect(browserLeft, listsTop, browserWidth, listsHeight)},
              {"Style", "VerticalScrollbar"},
              {"BackColor", "20,22,26,255"},
              {"AlternateBackColor", "30,33,39,255"},
              {"ForeColor", kTitleColour},
              {"SelectedFrameColor", accentColour("blue", 255)},
              {"SelectedFillColor", accentColour("blue", 110)},
              {"DragHighlightColor", accentColour("blue", 200)},
              {"RowHeight", "16"},
              {"DisclosureNormal", "disclosure"},
              {"DisclosureClicked", "disclosure_clicked"},
              {"Font", "font_small"},
              {"ColumnCount", "1"},
              {"ScrollbarSize", "12"},
              {"ScrollbarLineColor", "20,22,26,255"},
              {"ScrollbarHandleColor", "90,98,110,255"},
              {"ScrollbarBackColor", "30,33,39,255"}},
             false);
    // The 12 taken off is the ScrollbarSize given above; change both together, or the column and
    // the scrollbar no longer add up to the browser's width.
    out.open("Column", {{"Index", "0"}, {"Width", std::to_string(browserWidth - 12)}, {"Indent", "2 2 2 2"}, {"String", "Left"}},
             true);
    out.close();
}
