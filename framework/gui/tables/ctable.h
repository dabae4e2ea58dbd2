#pragma once

#include "broadcaster.h"
#include "cabsrect.h"
#include "cfontdesc.h"
#include "cmulticontrol.h"

#include <cstdint>
#include <string>
#include <vector>

class CBitmapFont;
class CEdit;
class EditorServices;

namespace VSTGUI
{
class COptionMenu;
class CMenuItem;
} // namespace VSTGUI

// One cell of a table: a prefix (normally its number), its text and a postfix.
class CTableEntry
{
public:
    CTableEntry() = default;
    CTableEntry(const CTableEntry& other);
    CTableEntry& operator=(const CTableEntry& other);
    virtual ~CTableEntry();

    // Optional objects a subclass attaches to each text part; held with a reference.
    VSTGUI::CBaseObject* objects[3] = {nullptr, nullptr, nullptr};
    std::string prefix;
    std::string entry;
    std::string postfix;
    bool selected = false;
    bool matchesSearch = false;
};

// One row of the table's context menu; a null text ends the menu.
struct TableMenuRow
{
    int32_t id;
    const char* text;
    int32_t command;
};
extern const TableMenuRow kTableMenu[];

// A grid of named entries running down its columns. Entry k stands for value first index + k
// of the parameter behind the select tag; the editor fills the texts from that parameter's
// value texts and turns choices, renames and menu commands into the plug-in's own calls.
class CTable : public CMultiControl, public VSTGUI::CControlListener, public Listener
{
public:
    static constexpr int64_t kNoSelection = -1;
    static constexpr int64_t kInvalidIndex = -1;
    static constexpr double kMinDragDelta = 2.0;
    enum ShouldKeepSelection
    {
        kReplaceSelection = 0,
        kKeepSelection = 1,
    };
    // The style bits the table reads.
    static constexpr int32_t kRowLines = 16;
    static constexpr int32_t kColumnLines = 32;
    static constexpr int32_t kFrameOffset = 128;
    // The menu row that selects every entry.
    static constexpr int32_t kSelectAllId = 6;

    CTable(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag, VSTGUI::CBitmap* background,
           int32_t style);
    CTable(const CTable& other);
    ~CTable() override;

    // The search broadcast.
    void listen(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f, void* p) override;
    virtual void filter(const char* text);

    virtual void setSelectTag(int64_t tag) { selectTag = tag; }
    virtual int64_t getSelectTag() const { return selectTag; }
    virtual void setPostfixTag(int64_t tag) { postfixTag = tag; }
    virtual int64_t getPostfixTag() const { return postfixTag; }
    virtual void setRenameTag(int64_t tag) { renameTag = tag; }
    virtual int64_t getRenameTag() const { return renameTag; }
    virtual void setDropTag(int64_t tag) { dropTag = tag; }
    virtual int64_t getDropTag() const { return dropTag; }
    virtual void setFirstIndex(int64_t index) { firstIndex = index; }
    int64_t getFirstIndex() const { return firstIndex; }
    virtual void setRowColCount(int64_t rows, int64_t columns);
    int64_t getRowCount() const { return rowCount; }
    int64_t getColCount() const { return colCount; }
    int64_t getEntryCount() const { return entryCount; }

    // Not owned.
    virtual void setNormalFont(CBitmapFont* font);
    virtual void setSelectedFont(CBitmapFont* font);
    virtual void setEntryFont(VSTGUI::CFontDesc* font, int64_t size, VSTGUI::CTxtFace face, VSTGUI::CColor colour);
    virtual void setBackColor(VSTGUI::CColor colour);
    virtual void setAlternateBackColor(VSTGUI::CColor colour);
    virtual void setSelectedFrameColor(VSTGUI::CColor colour);
    virtual void setSelectedFillColor(VSTGUI::CColor colour);
    virtual void setDragHighlightColor(VSTGUI::CColor colour);
    virtual void setFrameColor(VSTGUI::CColor colour);
    virtual void setFrameWidth(double width);
    virtual double getFrameWidth() const { return frameWidth; }
    virtual void setLineColor(VSTGUI::CColor colour);
    virtual void setLineWidth(double width);
    virtual double getLineWidth() const { return lineWidth; }
    void setViewSize(const VSTGUI::CRect& rect, bool invalid = true) override;
    // -1: no limit.
    virtual void setMaxEntryStringLength(int64_t length) { maxEntryLength = length; }
    virtual void setMaxPrefixStringLength(int64_t length) { maxPrefixLength = length; }
    virtual void setMaxPostfixStringLength(int64_t length) { maxPostfixLength = length; }
    int64_t getMaxEntryStringLength() const { return maxEntryLength; }
    virtual void setEntryInset(CAbsRect inset) { entryInset = inset; }
    virtual void setPrefixInset(CAbsRect inset) { prefixInset = inset; }
    virtual void setPostfixInset(CAbsRect inset) { postfixInset = inset; }
    virtual void setEntryAlign(VSTGUI::CHoriTxtAlign horizontal, long vertical);
    virtual void setPrefixAlign(VSTGUI::CHoriTxtAlign horizontal, long vertical);
    virtual void setPostfixAlign(VSTGUI::CHoriTxtAlign horizontal, long vertical);
    virtual void setPrefixPixelWidth(int64_t width);
    virtual void setPostfixPixelWidth(int64_t width);
    int64_t getRowHeight() const { return rowHeight; }
    int64_t getColumnWidth() const { return columnWidth; }

    // By value (first index + position); others are ignored.
    virtual void setEntry(int64_t index, const std::string& text);
    virtual void setPrefix(int64_t index, const std::string& text);
    virtual void setPostfix(int64_t index, const std::string& text);
    virtual void clear();
    // True only while a rename is being reported.
    virtual bool getEntryTextChanged() const { return entryTextChanged; }
    // The entry text of a value; empty outside the entries.
    virtual std::string getEntry(int64_t index) const;
    const std::vector<CTableEntry>& getEntries() const { return entries; }
    int64_t getAnchorIndex() const { return anchorIndex; }
    int64_t getCurrentIndex() const { return currentIndex; }
    int64_t getDragHighlightIndex() const { return dragHighlightIndex; }
    int64_t getMatchCount() const { return matchCount; }
    bool isDraggingItself() const { return dragging; }
    CEdit* getNameEdit() const { return nameEdit; }
    VSTGUI::COptionMenu* getContextMenu() const { return contextMenu; }

    virtual void invalidateIndex(int64_t position);
    virtual bool canEditName() const { return false; }
    virtual bool canDrag() const { return false; }
    virtual bool canDragEntry(int64_t position) const
    {
        (void)position;
        return false;
    }
    virtual void drag(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    virtual void dragHighlightEntry(int64_t position);
    virtual void deselectAllEntries();
    virtual void selectEntry(int64_t position, ShouldKeepSelection mode);
    virtual bool moreThanOneSelectedEntry() const;
    virtual void toggleSelectEntry(int64_t position);
    virtual void selectRange(int64_t from, int64_t to, ShouldKeepSelection mode);
    virtual void editName(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    virtual void showMenu(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    // The inline name edit and the context menu.
    void valueChanged(VSTGUI::CControl* control) override;
    using CControl::valueChanged;

    // Geometry, with `rect` the table's size.
    virtual int64_t pointToRow(const VSTGUI::CPoint& where, const VSTGUI::CRect& rect) const;
    virtual int64_t pointToCol(const VSTGUI::CPoint& where, const VSTGUI::CRect& rect) const;
    virtual int64_t rowColToIndex(int64_t row, int64_t column) const;
    // kNoSelection for a table without cells.
    virtual int64_t pointToIndex(const VSTGUI::CPoint& where, const VSTGUI::CRect& rect) const;
    virtual int64_t indexToCol(int64_t position) const;
    virtual int64_t indexToRow(int64_t position) const;
    virtual VSTGUI::CRect getIndexRect(int64_t position, const VSTGUI::CRect& rect) const;
    virtual void drawAllEntries(VSTGUI::CDrawContext* context, bool onlySelected);
    virtual void drawEntry(VSTGUI::CDrawContext* context, int64_t position, const VSTGUI::CRect& cell, bool setFont);

    // The selected positions, in order, and the values they stand for.
    std::vector<int32_t> selectedPositions() const;
    std::vector<int32_t> selectedValues() const;

    void draw(VSTGUI::CDrawContext* context) override;
    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::int32 onKeyDown(VstKeyCode& keyCode) override;
    void looseFocus() override;
    bool removed(VSTGUI::CView* parent) override;
    void setValue(float) override {}
    float getValue() const override { return float(firstIndex + anchorIndex); }

    bool hasTag(long tag) const override;
    void getAllTags(std::vector<long>& tags) const override;
    void setValue(long tag, float value) override;
    float getValue(long tag) const override;

    CLASS_METHODS_NOCOPY(CTable, CMultiControl)
    VSTGUI::CBaseObject* newCopy() const override { return new CTable(*this); }

protected:
    // The editor when it listens to the table, else null.
    EditorServices* getEditorListener() const;
    // Reports a change of the named tag as one gesture.
    void report(int64_t tag);
    // Removes an open name edit and context menu from the tree.
    void takeAwayPopups();
    // The container the edit and the menu are placed in.
    VSTGUI::CViewContainer* popupParent() const;
    bool isPosition(int64_t position) const { return position >= 0 && position < entryCount; }
    void placeText(VSTGUI::CDrawContext* context, CBitmapFont* font, const std::string& text,
                   const VSTGUI::CRect& box, VSTGUI::CHoriTxtAlign align, long vertical);

    int32_t style;
    int64_t selectTag = 0;
    int64_t postfixTag = 0;
    int64_t renameTag = 0;
    int64_t dropTag = 0;
    bool renamePending = false;
    VSTGUI::CPoint mouseDownPoint;
    int64_t anchorIndex = kNoSelection;
    int64_t currentIndex = kNoSelection;
    int64_t dragHighlightIndex = kInvalidIndex;
    int64_t rowHeight = 1;
    int64_t columnWidth = 1;
    int64_t entryWidth = 1;
    int64_t prefixPixelWidth = 0;
    int64_t postfixPixelWidth = 0;
    CAbsRect entryInset;
    CAbsRect prefixInset;
    CAbsRect postfixInset;
    int64_t maxEntryLength = -1;
    int64_t maxPrefixLength = -1;
    int64_t maxPostfixLength = -1;
    VSTGUI::CHoriTxtAlign entryAlign = VSTGUI::kLeftText;
    VSTGUI::CHoriTxtAlign prefixAlign = VSTGUI::kRightText;
    VSTGUI::CHoriTxtAlign postfixAlign = VSTGUI::kLeftText;
    long entryVerticalAlign = 0;
    long prefixVerticalAlign = 0;
    long postfixVerticalAlign = 0;
    int64_t rowCount = 0;
    int64_t colCount = 0;
    int64_t firstIndex = 0;
    int64_t entryCount = 0;
    CEdit* nameEdit = nullptr;
    VSTGUI::COptionMenu* contextMenu = nullptr;
    // The kTableMenu row of each entry of the menu as last filled.
    std::vector<std::pair<VSTGUI::CMenuItem*, int32_t>> menuRows;
    CBitmapFont* normalFont = nullptr;
    CBitmapFont* selectedFont = nullptr;
    VSTGUI::CColor dragHighlightColor = VSTGUI::kRedCColor;
    VSTGUI::CColor selectedFrameColor = VSTGUI::kRedCColor;
    VSTGUI::CColor selectedFillColor = VSTGUI::kBlueCColor;
    VSTGUI::CColor backColor = VSTGUI::kWhiteCColor;
    VSTGUI::CColor alternateBackColor = VSTGUI::kGreyCColor;
    VSTGUI::CColor frameColor = VSTGUI::kBlackCColor;
    VSTGUI::CColor lineColor = VSTGUI::kBlackCColor;
    double frameWidth = 1;
    double lineWidth = 1;
    VSTGUI::CFontDesc* entryFont = nullptr;
    int64_t fontSize = 0;
    VSTGUI::CTxtFace fontFace = VSTGUI::kNormalFace;
    VSTGUI::CColor fontColor = VSTGUI::kBlackCColor;
    std::vector<CTableEntry> entries;
    bool entryTextChanged = false;
    bool lookDirty = false;
    bool dragging = false;
    int64_t matchCount = 0;
};
