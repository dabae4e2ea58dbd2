// The tables and the search field of the layout.
#include "ceditor.h"

#include "cbitmap.h"
#include "cbitmapfont.h"
#include "cprogramtable.h"
#include "csearchfieldcontainer.h"
#include "parametertype.h"
#include "plugin.h"
#include "viewattributes.h"
#include "viewtypes.h"
#include "xmlhelpers.h"

#include <cstdio>

namespace
{
// Builds the plain table, the program table and the search field's clear button, and returns null
// for other types. Both tables run through the same settings: first the tags, then colours and
// fonts, then the row and column layout, and last the numbered prefixes. The prefixes depend on
// the first index and the counts, so those must be set before them. A table can work with two
// tags, one for selecting and one for its postfix, and the postfix tag may replace the one in
// attributes.
CAbsRect readAbsRect(ezxml_t element, const char* name)
{
    // An absent attribute returns the rectangle as constructed, without a report; one that is
    // present but cannot be parsed is reported.
    CAbsRect rect;
    if (present(element, name) && !XMLGetAbsRectProp(element, name, rect))
        unreadable(element, name);
    return rect;
}
} // namespace

// The clear button returns at once with its constructor arguments. The table branch changes
// attributes.tag when a postfix parameter is found, so the caller must read the tag after this
// call and not before it.
CEditor::CView* CEditor::createTableView(int64_t type, ezxml_t element, ViewAttributes& attributes,
                                         VSTGUI::CControlListener* listener)
{
    switch (type)
    {
    case kTableView:
    case kProgramTableView:
    {
        // Row and column lines may also be named as a browser's are.
        const auto style = int32_t(attributes.style) |
                           (getBrowserStyle(attributes.styleText) & (CTable::kRowLines | CTable::kColumnLines));
        CTable* table =
            type == kProgramTableView
                ? new CProgramTable(attributes.size, listener, long(attributes.tag), attributes.background,
                                    style)
                : new CTable(attributes.size, listener, long(attributes.tag), attributes.background, style);
        // The tag is copied first because attributes.tag may be overwritten with the postfix tag a
        // few lines down.
        const int64_t selectTag = attributes.tag;
        table->setSelectTag(selectTag);
        // A rename is reported under the select tag, which never reaches the host as a gesture.
        table->setRenameTag(selectTag);
        table->setDropTag(selectTag);
        const int64_t postfixTag =
            present(element, "PostfixParameter")
                ? XMLGetParameter(element, long(attributes.part), "PostfixParameter")
                : kParameterInvalidIndex;
        table->setPostfixTag(postfixTag);
        // With a postfix parameter the caller goes on with that parameter's tag, while selecting,
        // renaming and dropping stay on the element's own tag.
        if (postfixTag != kParameterInvalidIndex)
            attributes.tag = postfixTag;
        table->setBackOffset(attributes.backOffset);
        table->setBackColor(attributes.backColour);
        table->setAlternateBackColor(readColour(element, "AlternateBackColor", VSTGUI::kWhiteCColor));
        table->setSelectedFrameColor(readColour(element, "SelectedFrameColor", VSTGUI::kWhiteCColor));
        table->setSelectedFillColor(readColour(element, "SelectedFillColor", VSTGUI::kWhiteCColor));
        table->setDragHighlightColor(readColour(element, "DragHighlightColor", VSTGUI::kWhiteCColor));
        // The small stock font unless the element names a font or a text colour of its own.
        const bool ownFont = XMLGetChild(element, "Font") != nullptr;
        // With a Font element its font is used; with a ForeColor alone the small font gets that
        // colour. With neither, the call is skipped and the table keeps the entry font it has.
        if (ownFont || present(element, "ForeColor"))
            table->setEntryFont(ownFont ? attributes.font : VSTGUI::kNormalFontSmall, 0, VSTGUI::kNormalFace,
                                attributes.textColour);
        table->setNormalFont(attributes.bitmapFont);
        if (std::string name = readText(element, "SelectedFont"); !name.empty())
        {
            CBitmap* font = getBitmap(name);
            // The type is checked before the cast, because the name may belong to an ordinary
            // bitmap. In that case, or when no bitmap is found, the table gets null.
            table->setSelectedFont(font && font->isTypeOf("CBitmapFont") ? static_cast<CBitmapFont*>(font)
                                                                          : nullptr);
        }
        const int64_t firstIndex = readNumber<int64_t>(element, "FirstIndex", 0);
        table->setFirstIndex(firstIndex);
        table->setRowColCount(readNumber<int64_t>(element, "RowCount", 0), readNumber<int64_t>(element, "ColCount", 0));
        table->setEntryAlign(attributes.horizontalAlign, getVerticalTextAlign(attributes.alignText));
        table->setEntryInset(readAbsRect(element, "EntryInset"));
        table->setPrefixPixelWidth(readNumber<int64_t>(element, "PrefixWidth", 15));
        table->setPrefixInset(readAbsRect(element, "PrefixInset"));
        table->setPrefixAlign(VSTGUI::kRightText, 0);
        // Three characters are enough for the labels 001 to 999 made at the end; a table with
        // higher numbers needs a larger PrefixLength.
        table->setMaxPrefixStringLength(readNumber<int64_t>(element, "PrefixLength", 3));
        // Width and length of the postfix both default to 0, so a layout that wants a postfix
        // shown has to give them.
        table->setPostfixPixelWidth(readNumber<int64_t>(element, "PostfixWidth", 0));
        table->setPostfixInset(readAbsRect(element, "PostfixInset"));
        table->setPostfixAlign(VSTGUI::kLeftText, 0);
        table->setMaxPostfixStringLength(readNumber<int64_t>(element, "PostfixLength", 0));
        // Program names are as long as the program list shows them; a longer rename is cut to
        // that length.
        table->setMaxEntryStringLength(readNumber<int64_t>(
            element, "EntryLength", type == kProgramTableView ? int64_t(kVstMaxProgNameLen - 1) : -1));
        // The count comes from the table itself, so setRowColCount must have run before this loop.
        for (int64_t i = 0; i < table->getEntryCount(); ++i)
        {
            char prefix[32];
            // Labels count from one while indexes count from firstIndex: a firstIndex of 0 starts
            // with 001, and 128 starts with 129. The width of three is a minimum, so 1000 is
            // printed in full, and 32 characters hold any 64-bit number.
            std::snprintf(prefix, sizeof prefix, "%03lld", static_cast<long long>(firstIndex + i + 1));
            // The prefix is stored under the table's own index, which is one less than the number
            // in the label.
            table->setPrefix(firstIndex + i, prefix);
        }
        return table;
    }
    case kSearchClearButtonView:
        return new CSearchClearButton(attributes.size, listener, VSTGUI::int32(attributes.tag), attributes.background,
                                      attributes.backOffset);
    default:
        return nullptr;
    }
}
